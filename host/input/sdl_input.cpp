/*
 * Turns SDL events into the named axes and buttons that Input serves, following a mapping read
 * from JSON or, when that fails, from the built-in text. Per frame, beginEvents() comes first and
 * then handle() for each event: it updates the held keys, mouse buttons, clicks and pad state, and
 * write() recomputes the named values from them. Raw keys, raw mouse buttons and the pointer go to
 * Input directly. Mouse presses are kept twice, as held and as aimed at the scene, so that a press
 * on a widget does not fire a named button.
 */
#include "host/input/sdl_input.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

#include "host/data/json_file.h"
#include "host/input/input.h"
#include "host/util/log.h"

namespace host {

namespace {

// The same controls as content/config/input.json, for when that file cannot be used.
// A click: released within this long and this many pixels of mouse travel after its press.
constexpr Uint32 kClickMilliseconds = 350;
// Travel adds up over the motion events instead of measuring the distance from the press: 3 pixels
// right and 4 back left count as 7, too far for a click.
constexpr float kClickSlop = 6.0f;

// Goes through the same reader as the file, so one unknown key or pad name in here would leave the
// player with an empty mapping. The left stick's vertical axis has scale -1 because SDL reports up
// as negative.
constexpr const char* kDefaultMapping = R"({
  "deadZone": 0.2,
  "axes": [
    { "name": "Horizontal", "positive": ["d", "right"], "negative": ["a", "left"],
      "gamepad": [{ "axis": "leftx" }] },
    { "name": "Vertical", "positive": ["w", "up"], "negative": ["s", "down"],
      "gamepad": [{ "axis": "lefty", "scale": -1 }, { "axis": "righttrigger" },
                  { "axis": "lefttrigger", "scale": -1 }] },
    { "name": "Mouse X", "mouse": "x", "scale": 0.1, "gamepad": [{ "axis": "rightx", "scale": 1.5 }] },
    { "name": "Mouse Y", "mouse": "y", "scale": 0.1, "gamepad": [{ "axis": "righty", "scale": -1.5 }] }
  ],
  "buttons": [
    { "name": "Fire1", "keys": ["f"], "mouse": [0], "gamepad": ["a"] },
    { "name": "Zoom", "keys": ["z"], "mouseClicks": [1], "gamepad": ["b"] },
    { "name": "Camera", "keys": ["c"], "gamepad": ["y"] },
    { "name": "Pause", "keys": ["escape"], "gamepad": ["start"] },
    { "name": "Back", "keys": ["escape"], "gamepad": ["b"] },
    { "name": "Submit", "keys": ["return", "keypad enter"], "gamepad": ["a"] },
    { "name": "Jump", "keys": ["space"], "gamepad": ["leftshoulder"] },
    { "name": "Run", "keys": ["left shift", "right shift"], "gamepad": ["leftstick"] },
    { "name": "Crouch", "keys": ["left ctrl", "right ctrl"], "gamepad": ["rightshoulder"] },
    { "name": "PickUp", "keys": ["e"], "gamepad": ["x"] }
  ]
})";

// The lambda takes an unsigned char because std::tolower is undefined for negative values, which a
// plain char can hold for non-ASCII bytes.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string inQuotes(const std::string& s) { return "\"" + s + "\""; }

// Reads a mapping, stopping at its first problem: one bad binding and the whole file gives
// way to the defaults, so a player never plays with half of their controls.
class MappingReader {
public:
    /// "file:line:column: what" of the first problem (without a file: "what").
    std::string error;

    // Fills `mapping` as it goes, so after a false return it may hold part of the document;
    // readMapping() throws that part away.
    bool read(const JsonView& document, InputMapping& mapping) {
        if (!document.isObject()) return fail(document, "not an object");
        float deadZone = mapping.deadZone;
        if (!number(document["deadZone"], "deadZone", "", deadZone)) return false;
        // The upper bound keeps a fully pushed stick, which reads 1, outside the dead zone
        // whatever the file says: 1.5 becomes 0.95.
        mapping.deadZone = std::clamp(deadZone, 0.0f, 0.95f);
        const JsonView axes = document["axes"];
        const JsonView buttons = document["buttons"];
        // Both lists are checked before an entry of either is read, so a wrong type is reported
        // ahead of any bad binding.
        if (!list(axes, "axes", "") || !list(buttons, "buttons", "")) return false;
        for (const JsonView& a : axes.items()) {
            InputMapping::Axis axis;
            if (!readAxis(a, axis)) return false;
            mapping.axes.push_back(std::move(axis));
        }
        for (const JsonView& b : buttons.items()) {
            InputMapping::Button button;
            if (!readButton(b, button)) return false;
            mapping.buttons.push_back(std::move(button));
        }
        return true;
    }

private:
    bool fail(const JsonView& at, const std::string& what) {
        // The first message wins. Returning false lets callers report and leave in one statement.
        if (error.empty()) error = at.where().empty() ? what : at.where() + ": " + what;
        return false;
    }
    static std::string in(const std::string& where) { return where.empty() ? "" : where + ": "; }

    // A missing list reads as empty.
    bool list(const JsonView& v, const char* field, const std::string& where) {
        return !v.exists() || v.isList() || fail(v, in(where) + field + " is not a list");
    }

    // Leaves `out` alone when the field is missing, so whatever the caller put there is the
    // default.
    bool number(const JsonView& v, const char* field, const std::string& where, float& out) {
        if (!v.exists()) return true;
        const double d = v.json().is_number() ? v.json().get<double>() : 0.0;
        // Tested after narrowing to float: 1e300 is a finite double but too large for a float, and
        // is refused.
        if (!v.json().is_number() || !std::isfinite(static_cast<float>(d)))
            return fail(v, in(where) + field + " is not a number");
        out = static_cast<float>(d);
        return true;
    }

    bool name(const JsonView& entry, const char* kind, std::string& out) {
        const nlohmann::json& n = entry["name"].json();
        if (!entry.isObject() || !n.is_string()) return fail(entry, std::string(kind) + " without a name");
        out = n.get<std::string>();
        return true;
    }

    bool keys(const JsonView& owner, const char* field, const std::string& where, std::vector<std::string>& out) {
        const JsonView list = owner[field];
        // The local variable hides the method of the same name, hence this->.
        if (!this->list(list, field, where)) return false;
        for (const JsonView& k : list.items()) {
            if (!k.json().is_string()) return fail(k, where + ": " + field + " holds a non-text key");
            const std::string key = lower(k.json().get<std::string>());
            // Asking SDL here turns a misspelt key into an error at load time instead of a binding
            // that silently does nothing.
            if (SDL_GetKeyFromName(key.c_str()) == SDLK_UNKNOWN) return fail(k, where + ": unknown key " + inQuotes(key));
            out.push_back(key);
        }
        return true;
    }

    bool readAxis(const JsonView& entry, InputMapping::Axis& axis) {
        if (!name(entry, "an axis", axis.name)) return false;
        const std::string where = "axis " + inQuotes(axis.name);
        if (!keys(entry, "positive", where, axis.positiveKeys) || !keys(entry, "negative", where, axis.negativeKeys))
            return false;
        const JsonView pads = entry["gamepad"];
        if (!list(pads, "gamepad", where)) return false;
        for (const JsonView& pad : pads.items()) {
            const nlohmann::json& padAxis = pad["axis"].json();
            if (!pad.isObject() || !padAxis.is_string()) return fail(pad, where + ": a gamepad entry without an axis");
            const std::string padName = padAxis.get<std::string>();
            const SDL_GameControllerAxis a = SDL_GameControllerGetAxisFromString(padName.c_str());
            if (a == SDL_CONTROLLER_AXIS_INVALID) return fail(pad["axis"], where + ": unknown gamepad axis " + inQuotes(padName));
            // Each pad entry has its own scale, separate from the axis's own "scale" field, which
            // applies to the mouse.
            float scale = 1.0f;
            if (!number(pad["scale"], "scale", where, scale)) return false;
            axis.gamepad.push_back({a, scale});
        }
        if (const JsonView m = entry["mouse"]; m.exists()) {
            if (m.json() != "x" && m.json() != "y") return fail(m, where + ": mouse is neither \"x\" nor \"y\"");
            // The check above leaves "x" or "y", so the first character exists and is the whole
            // value.
            axis.mouse = m.json().get_ref<const std::string&>()[0];
            if (!number(entry["scale"], "scale", where, axis.mouseScale)) return false;
        }
        return true;
    }

    bool mouseButtons(const JsonView& v, const char* field, const std::string& where, std::vector<int>& out) {
        if (!list(v, field, where)) return false;
        for (const JsonView& m : v.items()) {
            const nlohmann::json& b = m.json();
            // The range is checked on 64 bits before the value is narrowed to int; otherwise a
            // huge number such as 4294967296 could turn into button 0.
            if (!b.is_number_integer() || b.get<std::int64_t>() < 0 || b.get<std::int64_t>() > 2)
                return fail(m, where + ": mouse buttons are 0, 1 or 2");
            out.push_back(b.get<int>());
        }
        return true;
    }

    bool readButton(const JsonView& entry, InputMapping::Button& button) {
        if (!name(entry, "a button", button.name)) return false;
        const std::string where = "button " + inQuotes(button.name);
        if (!keys(entry, "keys", where, button.keys)) return false;
        const JsonView pads = entry["gamepad"];
        if (!mouseButtons(entry["mouse"], "mouse", where, button.mouse) ||
            !mouseButtons(entry["mouseClicks"], "mouseClicks", where, button.mouseClicks) || !list(pads, "gamepad", where))
            return false;
        for (const JsonView& pad : pads.items()) {
            const std::string padName = pad.json().is_string() ? pad.json().get<std::string>() : std::string();
            const SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(padName.c_str());
            if (b == SDL_CONTROLLER_BUTTON_INVALID) return fail(pad, where + ": unknown gamepad button " + inQuotes(padName));
            button.gamepad.push_back(b);
        }
        return true;
    }
};

// All or nothing: a mapping comes back when every entry was read, else none, with the reason in
// `error` if the caller passed one.
std::optional<InputMapping> readMapping(const JsonView& document, std::string* error) {
    MappingReader reader;
    InputMapping mapping;
    if (reader.read(document, mapping)) return mapping;
    if (error) *error = reader.error;
    return std::nullopt;
}

}  // namespace

// Lower case like the keys stored by MappingReader, so that an event's key and a binding compare
// equal as plain strings.
std::string keyName(SDL_Keycode key) { return lower(SDL_GetKeyName(key)); }

// ---- the mapping file ----

std::optional<InputMapping> InputMapping::fromJson(const nlohmann::json& document, std::string* error) {
    // Needed to build the view; the problems found in the mapping come back through `error`
    // instead.
    JsonErrors unused;
    return readMapping(JsonView(document, "", unused), error);
}

InputMapping InputMapping::defaults() {
    const JsonFile file = parseJsonText(kDefaultMapping, "the default controls");
    if (file.value)
        if (auto mapping = fromJson(*file.value, nullptr)) return *mapping;
    return {};  // the text above always reads; kept total all the same
}

InputMapping InputMapping::load(const std::filesystem::path& contentDir) {
    const JsonFile file = readJsonFile(contentDir / "config" / "input.json", "config/input.json");
    // Starts as the reason the file could not be read or parsed; if there is a value,
    // readMapping() replaces it with the first bad binding. Either way the log line below has its
    // cause.
    std::string error = file.error;
    if (file.value) {
        JsonErrors unused;
        if (auto mapping = readMapping(JsonView(file, unused), &error)) return *mapping;
    }
    log(error + "; using the default controls");
    // Replaces the file's controls as a whole; nothing of a partly good file is merged in.
    return defaults();
}

// ---- events ----

namespace {

// Window points to drawable pixels (they differ on high-DPI screens); 1 without a window.
glm::vec2 pixelsPerPoint(Uint32 windowId) {
    SDL_Window* window = SDL_GetWindowFromID(windowId);
    if (!window) return glm::vec2(1.0f);
    int pw = 0, ph = 0, w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &pw, &ph);
    SDL_GetWindowSize(window, &w, &h);
    // A size of zero would divide by zero or squash every position to 0. Otherwise a 1600x1200
    // drawable in an 800x600 window gives 2 for both directions.
    if (pw <= 0 || ph <= 0 || w <= 0 || h <= 0) return glm::vec2(1.0f);
    return {static_cast<float>(pw) / static_cast<float>(w), static_cast<float>(ph) / static_cast<float>(h)};
}

// A finger's place is 0..1 of its window; it needs the window's drawable size.
std::optional<glm::vec2> fingerPixels(const SDL_TouchFingerEvent& finger) {
    SDL_Window* window = SDL_GetWindowFromID(finger.windowID);
    // The event's window may not resolve; the window under the mouse stands in for it, and without
    // either the caller has to supply a position.
    if (!window) window = SDL_GetMouseFocus();
    if (!window) return std::nullopt;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    if (w <= 0 || h <= 0) SDL_GetWindowSize(window, &w, &h);
    // A finger at 0.5, 0.25 on a 1000x800 drawable lands on pixel 500, 200.
    return glm::vec2(finger.x * static_cast<float>(w), finger.y * static_cast<float>(h));
}

}  // namespace

SdlInputMapper::SdlInputMapper(InputMapping mapping) : m_mapping(std::move(mapping)) {}

SdlInputMapper::~SdlInputMapper() {
    for (auto& [id, pad] : m_pads)
        if (pad.controller) SDL_GameControllerClose(pad.controller);
}

// Call once per frame before that frame's events. Mouse movement is a per-frame delta, and without
// the reset and the write a frame with no motion would go on reading the last one, turning the
// view for ever.
void SdlInputMapper::beginEvents(Input& input) {
    m_mouseDx = m_mouseDy = 0.0f;
    write(input);
}

// A case that ends in break reaches write() at the bottom and refreshes the named values; one that
// returns has changed nothing they depend on.
void SdlInputMapper::handle(const SDL_Event& event, Input& input) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // SDL resends key-down while a key is held; those repeats carry no new state.
            if (event.key.repeat) return;
            const std::string name = keyName(event.key.keysym.sym);
            const bool held = event.type == SDL_KEYDOWN;
            if (held) {
                m_keys.insert(name);
                input.setLastDevice(InputDevice::KeyboardMouse);
            } else {
                m_keys.erase(name);
            }
            // Sets the key under its own name; the named buttons bound to it follow from m_keys in
            // write().
            input.setKey(name, held);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // SDL also reports touches as a mouse; a finger is the pointer and never a mouse
            // button, so a touch never presses what the mouse buttons are bound to.
            if (event.button.which == SDL_TOUCH_MOUSEID) return;
            // SDL numbers left, middle, right from 1; the game counts left, right, middle from 0.
            int index = -1;
            if (event.button.button == SDL_BUTTON_LEFT) index = 0;
            if (event.button.button == SDL_BUTTON_RIGHT) index = 1;
            if (event.button.button == SDL_BUTTON_MIDDLE) index = 2;
            // Extra buttons, such as the side ones, have no index in the game and are dropped.
            if (index < 0) return;
            const bool held = event.type == SDL_MOUSEBUTTONDOWN;
            // Mouse events come in window points, while the pointer and its takers work in
            // drawable pixels.
            const glm::vec2 at = glm::vec2(event.button.x, event.button.y) * pixelsPerPoint(event.button.windowID);
            // A locked cursor is hidden: its clicks aim at the scene, not at the widgets.
            if (index == 0 && !m_cursorLocked) movePointer(input, at, held);
            if (held) {
                // Held wherever the press landed: the look drag and releaseAll() rely on this set,
                // the named buttons on the scene set below.
                m_mouseButtons.insert(index);
                input.setLastDevice(InputDevice::KeyboardMouse);
                // A press on a widget belongs to the widget, for as long as it is held.
                if (m_cursorLocked || !input.pointerTakenAt(at)) {
                    m_sceneMouseButtons.insert(index);
                    m_scenePresses[index] = {event.button.timestamp, 0.0f};
                }
            } else {
                m_mouseButtons.erase(index);
                m_sceneMouseButtons.erase(index);
                if (const auto press = m_scenePresses.find(index); press != m_scenePresses.end()) {
                    // A press at 1000 ms let go at 1300 after 4 pixels is a click; let go at 1400
                    // it is not. The subtraction is unsigned, so it stays right when the
                    // millisecond counter wraps. A press that began on a widget has no entry and
                    // cannot become a click.
                    if (press->second.moved <= kClickSlop && event.button.timestamp - press->second.at <= kClickMilliseconds)
                        m_clicks.insert(index);
                    m_scenePresses.erase(press);
                }
            }
            // Reported even for a press on a widget, since Input's raw mouse buttons count
            // wherever the pointer is.
            input.setMouseButton(index, held);
            break;
        }
        case SDL_MOUSEMOTION:
            // Has to come before the early return below, or travel with a free cursor and no right
            // button held would not count against a click.
            for (auto& [index, press] : m_scenePresses)
                press.moved += static_cast<float>(std::abs(event.motion.xrel) + std::abs(event.motion.yrel));
            if (event.motion.which != SDL_TOUCH_MOUSEID && !m_cursorLocked)
                movePointer(input, glm::vec2(event.motion.x, event.motion.y) * pixelsPerPoint(event.motion.windowID),
                            m_pointerPressed);
            // Motion turns the view while the cursor is locked or the right button, index 1, is
            // held. Otherwise it has moved the pointer, and no named value changes.
            if (!m_cursorLocked && !m_mouseButtons.count(1)) return;
            // Summed because several motion events can arrive in one frame: 3 and then 4 give 7,
            // which a mouse scale of 0.1 writes as 0.7.
            m_mouseDx += static_cast<float>(event.motion.xrel);
            m_mouseDy -= static_cast<float>(event.motion.yrel);  // SDL's y grows downward
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (event.type == SDL_FINGERDOWN) input.setLastDevice(InputDevice::Touch);
            // The first finger to land owns the pointer until it lifts. Others are ignored
            // meanwhile, and one still resting on the screen afterwards does not take over,
            // because a finger can claim the pointer only as it goes down.
            const bool first = event.type == SDL_FINGERDOWN && !m_pointerFinger;
            if (first) m_pointerFinger = event.tfinger.fingerId;
            if (!m_pointerFinger || *m_pointerFinger != event.tfinger.fingerId) return;
            const bool lifted = event.type == SDL_FINGERUP;
            if (lifted) m_pointerFinger.reset();
            // Without a window to measure by, the last known place is used, so that a lift still
            // releases the pointer.
            movePointer(input, fingerPixels(event.tfinger).value_or(m_pointerAt), !lifted);
            return;
        }
        case SDL_CONTROLLERDEVICEADDED: {
            if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return;
            SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which);
            if (!controller) {
                log(std::string("A gamepad could not be opened: ") + SDL_GetError());
                return;
            }
            // SDL gives a device index when a pad is added but an instance id in its later events,
            // so the map is keyed by instance id.
            m_pads[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller))].controller = controller;
            return;
        }
        case SDL_CONTROLLERDEVICEREMOVED:
            if (auto it = m_pads.find(event.cdevice.which); it != m_pads.end()) {
                if (it->second.controller) SDL_GameControllerClose(it->second.controller);
                // The pad's held buttons and stick positions go with its entry, so the write()
                // that follows lets go of whatever it alone was holding.
                m_pads.erase(it);
            }
            break;
        case SDL_CONTROLLERAXISMOTION: {
            // Sticks span -32768..32767, triggers 0..32767.
            const float value = std::clamp(static_cast<float>(event.caxis.value) / 32767.0f, -1.0f, 1.0f);
            // A stick resting a little off centre is no player using the pad.
            if (std::abs(value) >= m_mapping.deadZone) input.setLastDevice(InputDevice::Gamepad);
            // Stored even inside the dead zone, so a stick that returns to the centre replaces its
            // old value; padAxis() does the filtering.
            m_pads[event.caxis.which].axes[static_cast<SDL_GameControllerAxis>(event.caxis.axis)] = value;
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            auto& buttons = m_pads[event.cbutton.which].buttons;
            const auto button = static_cast<SDL_GameControllerButton>(event.cbutton.button);
            if (event.type == SDL_CONTROLLERBUTTONDOWN) {
                buttons.insert(button);
                input.setLastDevice(InputDevice::Gamepad);
            } else {
                buttons.erase(button);
            }
            break;
        }
        case SDL_WINDOWEVENT:
            // Keys let go while another window has the focus never send their release here.
            if (event.window.event != SDL_WINDOWEVENT_FOCUS_LOST) return;
            // Clears the held state; the named buttons and axes are let go by the write() after
            // the switch.
            releaseAll(input);
            break;
        default:
            return;
    }
    write(input);
}

// The flag also steers handle(): while locked, mouse events leave the pointer alone and presses go
// to the scene. Without SDL video, as with a scripted run, just the flag changes.
void SdlInputMapper::setCursorLocked(bool locked) {
    m_cursorLocked = locked;
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_SetRelativeMouseMode(locked ? SDL_TRUE : SDL_FALSE) != 0)
        log(std::string("The cursor could not be locked: ") + SDL_GetError());
}

// Remembers what it sends, so that a motion can repeat the pressed state and a release can repeat
// the position.
void SdlInputMapper::movePointer(Input& input, glm::vec2 at, bool pressed) {
    m_pointerAt = at;
    m_pointerPressed = pressed;
    input.setPointer(at, pressed);
}

// Raw keys and mouse buttons are released one by one because write() sets named values only. The
// caller must call write() afterwards for those.
void SdlInputMapper::releaseAll(Input& input) {
    for (const std::string& k : m_keys) input.setKey(k, false);
    for (int b : m_mouseButtons) input.setMouseButton(b, false);
    m_keys.clear();
    m_mouseButtons.clear();
    m_sceneMouseButtons.clear();
    // Dropping presses and clicks keeps a button released after the focus change from counting as
    // a click on the scene.
    m_scenePresses.clear();
    m_clicks.clear();
    // A drag cut off by the focus change would hold the stick or a button for ever.
    m_pointerFinger.reset();
    if (m_pointerPressed) movePointer(input, m_pointerAt, false);
    // The pads stay open; a button still held down counts again once it is pressed anew, a stick
    // once it moves.
    for (auto& [id, pad] : m_pads) {
        pad.axes.clear();
        pad.buttons.clear();
    }
}

// Adds up all pads, each held to the dead zone by itself: with 0.2, two sticks resting at 0.1 give
// 0, not 0.2. A value past the dead zone is used as it is, not rescaled, so 0.25 reads 0.25. The
// sum can exceed 1; Input::axis() clamps it except for the look axes.
float SdlInputMapper::padAxis(SDL_GameControllerAxis axis) const {
    float sum = 0.0f;
    for (const auto& [id, pad] : m_pads)
        if (auto it = pad.axes.find(axis); it != pad.axes.end() && std::abs(it->second) >= m_mapping.deadZone)
            sum += it->second;
    return sum;
}

bool SdlInputMapper::padButton(SDL_GameControllerButton button) const {
    return std::any_of(m_pads.begin(), m_pads.end(), [&](const auto& p) { return p.second.buttons.count(button) > 0; });
}

// Every named value is rebuilt from the held state, so two sources of one name never
// undo each other (releasing F while A is held keeps Fire1 down).
void SdlInputMapper::write(Input& input) {
    for (const InputMapping::Axis& a : m_mapping.axes) {
        const auto held = [&](const std::string& k) { return m_keys.count(k) > 0; };
        float value = 0.0f;
        // Two keys for the same direction count once: "d" and "right" together give 1, while "d"
        // and "a" cancel out to 0.
        if (std::any_of(a.positiveKeys.begin(), a.positiveKeys.end(), held)) value += 1.0f;
        if (std::any_of(a.negativeKeys.begin(), a.negativeKeys.end(), held)) value -= 1.0f;
        // Several pad axes can feed one name: with the default Vertical, a right trigger at 0.8
        // and a left one at 0.3 give 0.5.
        for (const InputMapping::PadAxis& p : a.gamepad) value += padAxis(p.axis) * p.scale;
        if (a.mouse == 'x') value += m_mouseDx * a.mouseScale;
        if (a.mouse == 'y') value += m_mouseDy * a.mouseScale;
        input.setAxis(a.name, value);
    }
    for (const InputMapping::Button& b : m_mapping.buttons) {
        bool held = false;
        for (const std::string& k : b.keys) held = held || m_keys.count(k);
        for (int m : b.mouse) held = held || m_sceneMouseButtons.count(m);
        for (SDL_GameControllerButton p : b.gamepad) held = held || padButton(p);
        // A click is a press and its release within the frame: the edge queue keeps it.
        const bool clicked = std::any_of(b.mouseClicks.begin(), b.mouseClicks.end(), [&](int m) { return m_clicks.count(m) > 0; });
        // Input queues both calls, so a click shows as down on one frame and up on a later one. If
        // the button is already held by another source, the click adds nothing.
        if (clicked && !held) input.setButton(b.name, true);
        input.setButton(b.name, held);
    }
    // Cleared after all buttons have been served, so that one click reaches each button bound to
    // it, and reaches it once.
    m_clicks.clear();
}

}  // namespace host
