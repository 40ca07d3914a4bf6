/*
 * Reads click bindings from JSON, runs them and picks the button's tint. Each frame onFrame polls
 * the shortcuts and clicks on a fresh press unless a hold-off is running; click then checks
 * canPress once and calls the bindings in list order. Pointer and shortcut presses are kept apart
 * and joined in pressed(), so either gives the pressed look.
 */
#include "host/ui/button.h"

#include "host/input/input.h"
#include "host/scene/scene_object.h"
#include "host/scene/services.h"
#include "host/time/clock.h"
#include "host/ui/fade_group.h"
#include "host/util/log.h"

namespace host {

// Fills a local binding and moves it into `out` last, so a failed read leaves `out` as it was.
FieldError FieldCodec<ButtonBinding>::read(const nlohmann::json& j, ButtonBinding& out, const FieldContext& ctx) {
    if (!j.is_object()) return "expected {\"target\", \"call\", \"arg\"}, got " + j.dump();
    ButtonBinding binding;
    if (j.contains("target"))
        if (auto e = FieldCodec<Handle<Component>>::read(j["target"], binding.target, ctx)) return "target: " + *e;
    if (!j.contains("call") || !j["call"].is_string() || j["call"].get<std::string>().empty())
        return "expected the name of an operation in \"call\", got " + j.dump();
    binding.call = j["call"].get<std::string>();
    if (j.contains("arg")) {
        const nlohmann::json& arg = j["arg"];
        // Integers are tested first because is_number accepts them too: 3 is kept as an int, 3.0
        // as a float. A null counts as no argument.
        if (arg.is_number_integer()) binding.arg = arg.get<int>();
        else if (arg.is_number()) binding.arg = arg.get<float>();
        else if (arg.is_string()) binding.arg = arg.get<std::string>();
        else if (!arg.is_null()) return "\"arg\" must be a number or a text, got " + arg.dump();
    }
    out = std::move(binding);
    return {};
}

bool Button::canPress() const { return interactable && isActiveAndEnabled() && groupInteractable(object()); }

void Button::click() {
    if (!canPress()) return;
    // A binding may change the button's own list (or remove its object): work on a copy.
    const std::vector<ButtonBinding> bindings = onClick;
    for (const ButtonBinding& b : bindings) {
        Component* target = b.target.get();
        if (!target) {
            log("Button " + object().path() + ": \"" + b.call + "\" has no target");
            continue;
        }
        services().call(*target, b.call, b.arg);
    }
}

glm::vec4 Button::tint() const {
    // The first match wins: a button held while it cannot be pressed shows the disabled colour.
    if (!canPress()) return disabledColor;
    if (pressed()) return pressedColor;
    if (m_hovered) return hoveredColor;
    return normalColor;
}

void Button::onFrame() {
    const Input& input = services().input();
    bool down = false;
    m_shortcutHeld = false;
    for (const std::string& name : shortcuts) {
        down = down || input.buttonDown(name);
        m_shortcutHeld = m_shortcutHeld || input.button(name);
    }
    // Several shortcuts going down in one frame make one click. The hold-off is tested here
    // because click() does not look at it.
    if (down && !heldOff()) click();
}

// A later call replaces the deadline, even with an earlier one.
void Button::holdOff(float seconds) { m_heldOffUntil = services().clock().realTime() + static_cast<double>(seconds); }

bool Button::heldOff() const { return services().clock().realTime() < m_heldOffUntil; }

void Button::setPressed(bool pressed) {
    // Must compare before m_pressed is overwritten, so the input is told only of changes.
    if (pressed != m_pressed && !virtualButton.empty()) services().input().setVirtualButton(virtualButton, pressed);
    m_pressed = pressed;
}

void Button::onDisabled() {
    m_hovered = false;
    // Goes through setPressed so that a virtual button still held is released.
    setPressed(false);
    m_shortcutHeld = false;
}

void Button::describe(TypeBuilder<Button>& t) {
    t.field("interactable", &Button::interactable);
    t.field("normalColor", &Button::normalColor);
    t.field("hoveredColor", &Button::hoveredColor);
    t.field("pressedColor", &Button::pressedColor);
    t.field("disabledColor", &Button::disabledColor);
    t.field("onClick", &Button::onClick);
    t.field("shortcuts", &Button::shortcuts);
    t.field("virtualButton", &Button::virtualButton);
    t.operation("click", &Button::click);
}

}  // namespace host
