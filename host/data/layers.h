#pragma once
// Layer names (0 to 31) shared by scene files and physics masks.

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

namespace host {

class LayerTable {
public:
    static constexpr int kCount = 32;

    /// Reads config/layers.json ({"layers": ["Default", ...]}, index = layer number).
    /// A missing or bad file leaves only "Default" (0) and logs.
    void load(const std::filesystem::path& file);
    /// The layer number of `name`, or -1.
    [[nodiscard]] int find(std::string_view name) const;
    [[nodiscard]] const std::string& name(int layer) const { return m_names.at(static_cast<std::size_t>(layer)); }

private:
    std::array<std::string, kCount> m_names{"Default"};
};

}  // namespace host
