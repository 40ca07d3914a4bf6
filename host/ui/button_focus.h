#pragma once
// Keys and a gamepad for the buttons of a panel: one button under this object holds the
// focus and is drawn with a ring; the arrow keys or a stick move it to the nearest button
// that way, Tab steps through them in order, a submit key or input presses it and a cancel
// input presses the panel's cancel button. The pointer hovering a button moves the focus
// there, so the ring and the mouse never disagree.

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "host/reflect/type_info.h"
#include "host/scene/component.h"
#include "host/scene/handle.h"
#include "host/ui/button.h"

namespace host {

class ButtonFocus : public Component {
public:
    /// Focused whenever the panel opens; the first button under the panel when left empty.
    Handle<Button> first;
    /// What a cancel input presses (resume on a pause panel); nothing when left empty.
    Handle<Button> cancel;
    /// Keys and named input buttons that press the focused button.
    std::vector<std::string> submitKeys{"return", "keypad enter"};
    std::vector<std::string> submitButtons;
    /// Keys and named input buttons that press `cancel`.
    std::vector<std::string> cancelKeys;
    std::vector<std::string> cancelButtons;
    /// Axes that move the focus once they pass half way (the arrow keys and a stick feed them).
    std::string horizontalAxis = "Horizontal";
    std::string verticalAxis = "Vertical";
    /// Real seconds after the panel opens in which nothing presses a button (keys, taps and
    /// shortcuts), so the fire key or button a player is still hammering when the panel
    /// appears does not press it.
    float armSeconds = 0.4f;
    glm::vec4 ringColor{1.0f, 0.86f, 0.45f, 1.0f};
    /// Ring thickness, reference pixels.
    float ringWidth = 4.0f;

    /// The buttons that can take the focus: active, pressable and bound to something, in
    /// tree order.
    [[nodiscard]] std::vector<Button*> buttons() const;
    /// The focused button; null while nothing under the panel can be pressed.
    [[nodiscard]] Button* focused() const { return m_focus.get(); }
    /// Moves the focus to `button` (ignored unless it is one of buttons()).
    void focus(Button* button);

    void onEnabled() override;
    void onFrame() override;
    void onGui(Gui& gui) override;

    static void describe(TypeBuilder<ButtonFocus>& t);

private:
    /// The focus after one step in screen direction `dir` (y downward); unchanged when no
    /// button lies that way.
    [[nodiscard]] Button* neighbour(const std::vector<Button*>& all, glm::vec2 dir) const;
    [[nodiscard]] bool anyDown(const std::vector<std::string>& keys, const std::vector<std::string>& names) const;
    /// This frame's direction from the axes, once per push past half way.
    [[nodiscard]] glm::vec2 stepFromAxes();

    Handle<Button> m_focus;
    Handle<Button> m_lastHovered;
    double m_openedAt = 0.0;
    std::uint64_t m_openedFrame = 0;
    bool m_axisHeld = false;
};

}  // namespace host
