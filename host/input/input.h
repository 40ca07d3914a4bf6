#pragma once
// Named axes and buttons, keys and mouse buttons, as the game reads them. Sources (the
// keyboard and gamepad mapping, a scripted source in tests) write raw values; on-screen
// controls write virtual axes and buttons under the same names.

#include <map>
#include <set>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

namespace host {

class Input {
public:
    /// The named axis, source and virtual values added, clamped to [-1, 1].
    [[nodiscard]] float axis(std::string_view name) const;
    /// Held this frame (by a source or an on-screen control).
    [[nodiscard]] bool button(std::string_view name) const;
    /// Went down this frame.
    [[nodiscard]] bool buttonDown(std::string_view name) const;
    [[nodiscard]] bool buttonUp(std::string_view name) const;
    /// Keys by name ("space", "escape", "c", "left shift").
    [[nodiscard]] bool key(std::string_view name) const;
    [[nodiscard]] bool keyDown(std::string_view name) const;
    /// 0 left, 1 right, 2 middle.
    [[nodiscard]] bool mouseButton(int index) const;
    [[nodiscard]] bool mouseButtonDown(int index) const;

    // ---- writers ----
    /// A source's value of an axis ("Mouse X" is a per-frame delta).
    void setAxis(const std::string& name, float value);
    void setButton(const std::string& name, bool held);
    void setKey(const std::string& name, bool held);
    void setMouseButton(int index, bool held);
    /// The pointer (mouse, or the first finger on a touch screen) in screen pixels, origin
    /// at the top left, and whether it is pressed.
    void setPointer(glm::vec2 screenPixels, bool pressed);
    [[nodiscard]] glm::vec2 pointerPosition() const { return m_pointer; }
    [[nodiscard]] bool pointerHeld() const { return m_pointerHeld; }
    [[nodiscard]] bool pointerDown() const { return m_pointerNow && !m_pointerBefore; }
    [[nodiscard]] bool pointerUp() const { return !m_pointerNow && m_pointerBefore; }
    /// Cursor lock as the game asks for it; the window applies it.
    void setCursorLocked(bool locked) { m_cursorLocked = locked; }
    [[nodiscard]] bool cursorLocked() const { return m_cursorLocked; }

    /// On-screen controls: added to the source's values.
    void setVirtualAxis(const std::string& name, float value);
    void setVirtualButton(const std::string& name, bool held);
    /// Every axis back to neutral (sources and virtual).
    void resetAxes();

    /// Frame step 2: what went down or up is measured against the previous frame.
    void beginFrame();

private:
    using Names = std::set<std::string, std::less<>>;
    [[nodiscard]] bool heldButton(std::string_view name) const;

    std::map<std::string, float, std::less<>> m_axes;
    std::map<std::string, float, std::less<>> m_virtualAxes;
    Names m_buttons, m_virtualButtons, m_keys;
    std::set<int> m_mouse;
    // What was held at this frame's start and at the previous one's: down and up edges.
    Names m_buttonsNow, m_buttonsBefore, m_keysNow, m_keysBefore;
    std::set<int> m_mouseNow, m_mouseBefore;
    glm::vec2 m_pointer{0.0f};
    bool m_pointerHeld = false, m_pointerNow = false, m_pointerBefore = false;
    bool m_cursorLocked = false;
};

}  // namespace host
