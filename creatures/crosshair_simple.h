#pragma once
// The aiming crosshair: its texture drawn at half size just off the middle of the screen,
// every time the GUI is drawn.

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

    static void describe(host::TypeBuilder<CrosshairSimple>& t);
};

}  // namespace game
