#include "creatures/crosshair_simple.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "host/reflect/type_info.h"

namespace game {

void CrosshairSimple::describe(host::TypeBuilder<CrosshairSimple>& t) {
    t.field("crosshair", &CrosshairSimple::crosshair);
}

host::ScreenRect CrosshairSimple::rectOn(int screenWidth, int screenHeight, const host::Texture& picture) {
    const int w = picture.width;
    const int h = picture.height;
    const float cx = static_cast<float>(screenWidth / 2);
    const float cy = static_cast<float>(screenHeight / 2);
    // Dividing by 5.4 and 5.2, not 4, leaves the half-size picture's middle a little right of
    // and below the exact centre, where the game has always drawn it.
    const float left = cx + static_cast<float>(w) / -5.4f;
    const float top = cy + static_cast<float>(h) / -5.2f;
    return host::ScreenRect{left, top, static_cast<float>(w / 2), static_cast<float>(h / 2)};
}

glm::vec2 CrosshairSimple::aimPoint(int screenWidth, int screenHeight) const {
    if (!crosshair.valid()) return {static_cast<float>(screenWidth) * 0.5f, static_cast<float>(screenHeight) * 0.5f};
    const host::ScreenRect r = rectOn(screenWidth, screenHeight, crosshair);
    return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
}

void CrosshairSimple::onGui(host::Gui& gui) {
    // A texture that was never set or could not be read has no pixels to draw.
    if (!crosshair.valid()) return;
    gui.drawTexture(rectOn(gui.screenWidth(), gui.screenHeight(), crosshair), crosshair);
}

host::Texture CrosshairSimple::drawnPicture(int size) {
    size = std::max(size, 8);
    std::vector<unsigned char> rgba(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4, 0);
    const float c = static_cast<float>(size - 1) * 0.5f;
    const float ring = c * 0.8f;
    const float line = std::max(2.0f, static_cast<float>(size) / 16.0f);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float dx = static_cast<float>(x) - c, dy = static_cast<float>(y) - c;
            const float r = std::sqrt(dx * dx + dy * dy);
            // A white ring and a dot, each with a dark rim, readable on sea and sky alike:
            // `ink` is the distance to the nearer of the two.
            const float ink = std::min(std::abs(r - ring), r);
            const float edge = line * 0.5f;
            const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x)) * 4;
            if (ink <= edge) {
                rgba[i] = rgba[i + 1] = rgba[i + 2] = 255;
                rgba[i + 3] = 235;
            } else if (ink <= edge + 1.5f) {
                rgba[i] = rgba[i + 1] = rgba[i + 2] = 20;
                rgba[i + 3] = 160;
            }
        }
    }
    return host::Texture::fromPixels("crosshair (drawn)", size, size, std::move(rgba));
}

}  // namespace game
