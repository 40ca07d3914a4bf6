#pragma once
// A UI button: the pointer or one of its input shortcuts presses it, and a click calls the
// operations it is bound to. It tints its Image (or draws a colour of its own) by how it is
// being used: normal, hovered, pressed or disabled.

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "host/reflect/field_codec.h"
#include "host/reflect/type_info.h"
#include "host/reflect/value.h"
#include "host/scene/component.h"
#include "host/scene/handle.h"

namespace host {

/// One entry of a click: `call` on `target`, with `arg`.
struct ButtonBinding {
    Handle<Component> target;
    std::string call;
    Value arg;
};

/// {"target": "/Path#Type", "call": "btnGun", "arg": 3}; "arg" may be left out.
template <>
struct FieldCodec<ButtonBinding> {
    static FieldError read(const nlohmann::json& j, ButtonBinding& out, const FieldContext& ctx);
};

class Button : public Component {
public:
    bool interactable = true;
    glm::vec4 normalColor{1.0f};
    glm::vec4 hoveredColor{0.9f, 0.9f, 0.9f, 1.0f};
    glm::vec4 pressedColor{0.7f, 0.7f, 0.7f, 1.0f};
    glm::vec4 disabledColor{0.6f, 0.6f, 0.6f, 0.5f};
    std::vector<ButtonBinding> onClick;
    /// Input button names ("Fire1") that press it too.
    std::vector<std::string> shortcuts;
    /// An input button name ("Jump") held down while the pointer presses this button, so an
    /// on-screen control feeds the same name as a key.
    std::string virtualButton;

    /// Interactable, enabled, and no fade group above it switched off.
    [[nodiscard]] bool canPress() const;
    /// Calls every binding in order, when it can be pressed.
    void click();
    /// Taps and shortcuts press nothing for `seconds` of real time: a panel that has just
    /// opened under a finger or a key still being hammered is not pressed by them.
    void holdOff(float seconds);
    [[nodiscard]] bool heldOff() const;

    /// Set by the pointer routing.
    void setHovered(bool hovered) { m_hovered = hovered; }
    void setPressed(bool pressed);
    [[nodiscard]] bool hovered() const { return m_hovered; }
    [[nodiscard]] bool pressed() const { return m_pressed || m_shortcutHeld; }

    /// The colour of the current look.
    [[nodiscard]] glm::vec4 tint() const;

    /// Shortcuts click on the frame they go down.
    void onFrame() override;
    void onDisabled() override;

    static void describe(TypeBuilder<Button>& t);

private:
    bool m_hovered = false;
    bool m_pressed = false;
    bool m_shortcutHeld = false;
    double m_heldOffUntil = 0.0;
};

}  // namespace host
