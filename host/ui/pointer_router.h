#pragma once
// Pointer routing for a canvas: once a frame the mouse or first finger goes to the topmost
// widget under it in its subtree. Buttons get hover, press and click; sliders follow a drag
// along their track; an on-screen stick gets press, drag and release. While enabled, the
// router takes the pointer from the scene wherever one of its widgets lies: a mouse press
// there presses no named button ("Fire1").

#include <optional>

#include <glm/glm.hpp>

#include "host/input/input.h"
#include "host/input/virtual_stick.h"
#include "host/reflect/type_info.h"
#include "host/scene/component.h"
#include "host/scene/handle.h"
#include "host/ui/button.h"
#include "host/ui/gui.h"
#include "host/ui/slider.h"

namespace host {

class PointerRouter : public Component, public PointerTaker {
public:
    /// What the pointer is over: the topmost widget that catches it, and whether it reacts.
    struct Hit {
        SceneObject* object = nullptr;
        ScreenRect rect;
        bool reacts = false;
    };
    /// The topmost catching widget at `screenPoint` (screen pixels) under this object.
    [[nodiscard]] std::optional<Hit> widgetAt(glm::vec2 screenPoint);

    /// Any catching widget, whether it reacts or not: a greyed-out button still covers the scene.
    [[nodiscard]] bool takesPointerAt(glm::vec2 screenPixels) override { return widgetAt(screenPixels).has_value(); }

    ~PointerRouter() override;
    void onEnabled() override;
    void onFrame() override;
    /// A canvas switched off mid-press lets go of everything it held.
    void onDisabled() override;

    static void describe(TypeBuilder<PointerRouter>&) {}

private:
    void setHovered(Button* button);
    void dragSlider(Slider& slider, glm::vec2 point);
    [[nodiscard]] glm::vec2 toReference(glm::vec2 screenPoint) const;

    Handle<Button> m_hovered;
    Handle<Button> m_pressed;
    Handle<Slider> m_slider;
    Handle<VirtualStick> m_stick;
    Input* m_takingFrom = nullptr;  // the input this router is registered with while enabled
};

}  // namespace host
