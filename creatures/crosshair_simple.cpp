#include "creatures/crosshair_simple.h"

#include "host/reflect/type_info.h"

namespace game {

void CrosshairSimple::describe(host::TypeBuilder<CrosshairSimple>& t) {
    t.field("crosshair", &CrosshairSimple::crosshair);
}

void CrosshairSimple::onGui(host::Gui& gui) {
    // A texture that was never set or could not be read has no pixels to draw.
    if (!crosshair.valid()) return;
    const int w = crosshair.width;
    const int h = crosshair.height;
    const float cx = static_cast<float>(gui.screenWidth() / 2);
    const float cy = static_cast<float>(gui.screenHeight() / 2);
    // Dividing by 5.4 and 5.2, not 4, leaves the half-size picture's middle a little right of
    // and below the exact centre, where the game has always drawn it.
    const float left = cx + static_cast<float>(w) / -5.4f;
    const float top = cy + static_cast<float>(h) / -5.2f;
    gui.drawTexture(host::ScreenRect{left, top, static_cast<float>(w / 2), static_cast<float>(h / 2)}, crosshair);
}

}  // namespace game
