#pragma once
// Turns the window's keyboard, mouse and gamepad events into the game's named axes and
// buttons, through the bindings of content/config/input.json. A locked cursor feeds its
// relative motion to the look axes ("Mouse X", "Mouse Y"). The left button and the first
// finger also drive the pointer; a mouse press on a widget is the widget's alone. Presses,
// touches and pushed sticks tell the Input which device the player uses last.

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <SDL.h>
#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

namespace host {

class Input;

struct InputMapping {
    struct PadAxis {
        SDL_GameControllerAxis axis;
        float scale = 1.0f;
    };
    struct Axis {
        std::string name;
        std::vector<std::string> positiveKeys, negativeKeys;
        std::vector<PadAxis> gamepad;
        /// 'x', 'y' or 0: which mouse motion feeds it (upward motion is positive y).
        char mouse = 0;
        float mouseScale = 0.1f;
    };
    struct Button {
        std::string name;
        std::vector<std::string> keys;
        /// 0 left, 1 right, 2 middle; a press counts only where it lands on the scene, never on
        /// a widget that takes the pointer (see PointerTaker), nor while a finger touches.
        std::vector<int> mouse;
        /// Mouse buttons that press it once on a click: a short press on the scene released
        /// without dragging. So one button can look while held and dragged, and toggle when clicked.
        std::vector<int> mouseClicks;
        std::vector<SDL_GameControllerButton> gamepad;
    };

    std::vector<Axis> axes;
    std::vector<Button> buttons;
    /// Stick and trigger values nearer zero than this read as zero.
    float deadZone = 0.2f;

    /// The controls the game ships with (what input.json holds unless a player edits it).
    static InputMapping defaults();
    /// Null with `error` set when the document is not a valid mapping.
    static std::optional<InputMapping> fromJson(const nlohmann::json& document, std::string* error);
    /// Reads `contentDir`/config/input.json; a missing or bad file is one log line and the
    /// defaults.
    static InputMapping load(const std::filesystem::path& contentDir);
};

/// Keys by the names Input::key uses: SDL's key name in lower case ("space", "left shift").
[[nodiscard]] std::string keyName(SDL_Keycode key);

class SdlInputMapper {
public:
    explicit SdlInputMapper(InputMapping mapping = InputMapping::defaults());
    ~SdlInputMapper();
    SdlInputMapper(const SdlInputMapper&) = delete;
    SdlInputMapper& operator=(const SdlInputMapper&) = delete;

    /// Before each frame's events: the mouse axes are per-frame deltas, so they restart at 0.
    void beginEvents(Input& input);
    void handle(const SDL_Event& event, Input& input);

    /// A locked cursor is hidden, held in the window and moves the look axes; an unlocked
    /// one moves them only while the right button is held.
    void setCursorLocked(bool locked);
    [[nodiscard]] bool cursorLocked() const { return m_cursorLocked; }

    [[nodiscard]] const InputMapping& mapping() const { return m_mapping; }

private:
    std::optional<SDL_FingerID> m_pointerFinger;  // the first finger down drives the pointer until it lifts
    struct Pad {
        SDL_GameController* controller = nullptr;  // null for events of a pad we did not open
        std::map<SDL_GameControllerAxis, float> axes;
        std::set<SDL_GameControllerButton> buttons;
    };

    void movePointer(Input& input, glm::vec2 at, bool pressed);
    void releaseAll(Input& input);
    void write(Input& input);
    [[nodiscard]] float padAxis(SDL_GameControllerAxis axis) const;
    [[nodiscard]] bool padButton(SDL_GameControllerButton button) const;

    InputMapping m_mapping;
    std::set<std::string, std::less<>> m_keys;
    std::set<int> m_mouseButtons;
    std::set<int> m_sceneMouseButtons;  // held, and pressed where no widget takes the pointer
    /// A scene press being watched for a click: when it began and how far the mouse has moved.
    struct MousePress {
        Uint32 at = 0;
        float moved = 0.0f;
    };
    std::map<int, MousePress> m_scenePresses;
    std::set<int> m_clicks;  // clicked since the last write
    glm::vec2 m_pointerAt{0.0f};
    bool m_pointerPressed = false;
    std::map<SDL_JoystickID, Pad> m_pads;
    float m_mouseDx = 0.0f, m_mouseDy = 0.0f;
    bool m_cursorLocked = false;
};

}  // namespace host
