#pragma once
// Which layers collide with which: all pairs, less the "ignore" list of config/layers.json.

#include <array>
#include <cstdint>
#include <filesystem>

namespace host {
class LayerTable;
}

namespace host::detail {

class LayerMatrix {
public:
    static constexpr int kLayers = 32;

    LayerMatrix() { m_rows.fill(0xffffffffu); }

    /// Reads the optional `"ignore": [["Arrow", "Arrow"], ...]` list; a bad entry is a log
    /// line and is skipped.
    void loadIgnoreList(const std::filesystem::path& file, const LayerTable& names);
    void ignore(int a, int b);
    [[nodiscard]] bool collide(int a, int b) const;
    /// The layers that `layer` collides with, as a Bullet filter mask.
    [[nodiscard]] std::uint32_t row(int layer) const;

private:
    std::array<std::uint32_t, kLayers> m_rows{};
};

/// Bullet filter values of a layer (bit 31 shows as a negative int, which Bullet accepts).
inline int groupOf(int layer) { return layer >= 0 && layer < 32 ? static_cast<int>(1u << layer) : 1; }
inline int maskFrom(std::uint32_t bits) { return static_cast<int>(bits); }

}  // namespace host::detail
