/*
 * Looks up single pixels of a frame and saves it as a PNG, both taking the bytes as four per pixel
 * in unpadded rows.
 */
#include "host/render/frame_image.h"

#include <stb/stb_image_write.h>

#include "host/util/log.h"

namespace host {

glm::u8vec4 FrameImage::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return glm::u8vec4(0);
    // In a frame 100 wide, pixel (3, 2) starts at byte (2 * 100 + 3) * 4 = 812.
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

bool FrameImage::writePng(const std::filesystem::path& file) const {
    std::error_code ec;
    // An error here isn't checked: without the folder the write below fails, and that is logged.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (width <= 0 || !stbi_write_png(file.c_str(), width, height, 4, rgba.data(), width * 4)) {
        log("Screenshot " + file.string() + " could not be written");
        return false;
    }
    return true;
}

}  // namespace host
