#pragma once
// The aiming crosshair: its texture drawn at half size just off the middle of the screen,
// every time the GUI is drawn.

#include <glm/glm.hpp>

#include "host/scene/component.h"
#include "host/ui/gui.h"
#include "host/ui/texture.h"

namespace host {
template <class T>
class TypeBuilder;
}

namespace game {

class CrosshairSimple : public host::Component {
public:
    host::Texture crosshair;

    void onGui(host::Gui& gui) override;

    /// Where the crosshair is drawn on a screen of the given size.
    [[nodiscard]] static host::ScreenRect rectOn(int screenWidth, int screenHeight, const host::Texture& picture);
    /// The middle of the drawn crosshair, the point that shots go through; the screen's
    /// centre without a picture.
    [[nodiscard]] glm::vec2 aimPoint(int screenWidth, int screenHeight) const;
    /// A ring with a dot, drawn in memory, `size` pixels square: the picture for a scene
    /// that names none.
    [[nodiscard]] static host::Texture drawnPicture(int size);

    static void describe(host::TypeBuilder<CrosshairSimple>& t);
};

}  // namespace game
