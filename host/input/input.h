#pragma once
// Named axes and buttons, keys and mouse buttons, as the game reads them. Sources (the
// keyboard and gamepad mapping, a scripted source in tests) write raw values; on-screen
// controls write virtual axes and buttons under the same names.
//
// Buttons, keys, mouse buttons and the pointer are read as this frame shows them. Their
// changes are queued as they arrive and shown one per frame, so a press and release that
// both land between two frames still reads as a press (held, down) and then a release.

#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace host {

/// Something drawn over the scene that takes the pointer where it lies (a canvas's widgets,
/// an ad): a mouse press there belongs to it, not to the mouse bindings of named buttons.
class PointerTaker {
public:
    /// Whether a press at `screenPixels` (origin top left) lands on this.
    [[nodiscard]] virtual bool takesPointerAt(glm::vec2 screenPixels) = 0;
    /// An overlay (an ad drawn over the game) lies above every widget: what it takes
    /// reaches no widget beneath it.
    [[nodiscard]] virtual bool isOverlay() const { return false; }

protected:
    ~PointerTaker() = default;
};

/// The kinds of device a player plays with.
enum class InputDevice { KeyboardMouse, Gamepad, Touch };

class Input {
public:
    /// The named axis, source and virtual values added, clamped to [-1, 1]; the look axes are
    /// per-frame deltas, not clamped, and follow setLook().
    [[nodiscard]] float axis(std::string_view name) const;
    /// Held this frame (by a source or an on-screen control).
    [[nodiscard]] bool button(std::string_view name) const;
    /// Went down this frame.
    [[nodiscard]] bool buttonDown(std::string_view name) const;
    [[nodiscard]] bool buttonUp(std::string_view name) const;
    /// Keys by name ("space", "escape", "c", "left shift").
    [[nodiscard]] bool key(std::string_view name) const;
    [[nodiscard]] bool keyDown(std::string_view name) const;
    /// 0 left, 1 right, 2 middle; wherever the pointer is.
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
    /// Where the pointer is this frame: where it went down or up on a frame that shows a
    /// press or release, else where it is now.
    [[nodiscard]] glm::vec2 pointerPosition() const { return m_pointer.shownAt; }
    [[nodiscard]] bool pointerHeld() const { return m_pointer.shown; }
    [[nodiscard]] bool pointerDown() const { return m_pointer.shown && !m_pointer.shownBefore; }
    [[nodiscard]] bool pointerUp() const { return !m_pointer.shown && m_pointer.shownBefore; }
    /// The device of the player's latest deliberate input (a press, a touch, a stick pushed
    /// past the dead zone), so that the game can word its hints for it; KeyboardMouse until a
    /// source reports another.
    [[nodiscard]] InputDevice lastDevice() const { return m_lastDevice; }
    void setLastDevice(InputDevice device) { m_lastDevice = device; }
    /// Cursor lock as the game asks for it; the window applies it.
    void setCursorLocked(bool locked) { m_cursorLocked = locked; }
    [[nodiscard]] bool cursorLocked() const { return m_cursorLocked; }

    /// The player's look settings, for every source of the look axes ("Mouse X", "Mouse Y") at
    /// once (the mouse, a pad's stick, a touch drag): both read `scale` times what the sources
    /// wrote, and with `invertY` an upward look input looks down. 1 and false: as written.
    void setLook(float scale, bool invertY);
    [[nodiscard]] float lookScale() const { return m_lookScale; }
    [[nodiscard]] bool lookInverted() const { return m_lookInverted; }

    /// On-screen controls: added to the source's values.
    void setVirtualAxis(const std::string& name, float value);
    void setVirtualButton(const std::string& name, bool held);
    /// Every axis back to neutral (sources and virtual).
    void resetAxes();

    /// A taker stays registered until removed; it must be removed before it goes.
    void addPointerTaker(PointerTaker& taker);
    void removePointerTaker(PointerTaker& taker);
    /// Whether an overlay takes a press at `screenPixels`.
    [[nodiscard]] bool overlayAt(glm::vec2 screenPixels) const;
    /// Whether any registered taker takes a press at `screenPixels`.
    [[nodiscard]] bool pointerTakenAt(glm::vec2 screenPixels) const;

    /// Frame step 2: the next queued change of every button, key and the pointer is shown.
    void beginFrame();

private:
    // One button, key or mouse button: what its sources hold now, what the frame shows, and
    // the changes still to be shown.
    struct Switch {
        bool source = false, onScreen = false;
        bool shown = false, shownBefore = false;
        std::deque<bool> pending;

        void update();
        void advance();
    };
    struct Pointer {
        struct Edge {
            bool pressed;
            glm::vec2 at;
        };
        glm::vec2 now{0.0f}, shownAt{0.0f};
        bool shown = false, shownBefore = false;
        std::deque<Edge> pending;
    };
    using Switches = std::map<std::string, Switch, std::less<>>;
    [[nodiscard]] static const Switch* find(const Switches& switches, std::string_view name);

    std::map<std::string, float, std::less<>> m_axes;
    std::map<std::string, float, std::less<>> m_virtualAxes;
    Switches m_buttons, m_keys;
    std::map<int, Switch> m_mouse;
    Pointer m_pointer;
    std::vector<PointerTaker*> m_takers;
    bool m_cursorLocked = false;
    float m_lookScale = 1.0f;
    bool m_lookInverted = false;
    InputDevice m_lastDevice = InputDevice::KeyboardMouse;
};

}  // namespace host
