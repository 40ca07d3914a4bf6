#pragma once
// A frame read back from the GPU, and its PNG file (screenshots).

#include <cstdint>
#include <filesystem>
#include <vector>

#include <glm/glm.hpp>

namespace host {

/// A frame read back from the GPU: RGBA bytes, top row first.
struct FrameImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    [[nodiscard]] glm::u8vec4 at(int x, int y) const;
    /// Writes a PNG; false (and a log line) when the file cannot be written.
    bool writePng(const std::filesystem::path& file) const;
};

}  // namespace host
