#include "host/input/sdl_input.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

#include "host/app/log.h"
#include "host/data/json_file.h"
#include "host/input/input.h"

namespace host {

namespace {

// The same controls as content/config/input.json, for when that file cannot be used.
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
    { "name": "Fire1", "keys": ["space"], "mouse": [0], "gamepad": ["a"] },
    { "name": "Zoom", "keys": ["z"], "mouse": [1], "gamepad": ["b"] },
    { "name": "Camera", "keys": ["c"], "gamepad": ["y"] },
    { "name": "Pause", "keys": ["escape"], "gamepad": ["start"] },
    { "name": "Jump", "keys": ["space"], "gamepad": ["a"] },
    { "name": "Run", "keys": ["left shift", "right shift"], "gamepad": ["leftshoulder"] },
    { "name": "Crouch", "keys": ["left ctrl", "right ctrl"], "gamepad": ["rightshoulder"] },
    { "name": "PickUp", "keys": ["e"], "gamepad": ["x"] }
  ]
})";

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Parse failures travel as exceptions inside fromJson only; callers get an error text.
struct BadMapping {
    std::string what;
};

std::string inQuotes(const std::string& s) { return "\"" + s + "\""; }

std::vector<std::string> keyList(const nlohmann::json& owner, const char* field, const std::string& where) {
    std::vector<std::string> keys;
    if (!owner.contains(field)) return keys;
    const nlohmann::json& list = owner[field];
    if (!list.is_array()) throw BadMapping{where + ": " + field + " is not a list"};
    for (const nlohmann::json& k : list) {
        if (!k.is_string()) throw BadMapping{where + ": " + field + " holds a non-text key"};
        const std::string name = lower(k.get<std::string>());
        if (SDL_GetKeyFromName(name.c_str()) == SDLK_UNKNOWN) throw BadMapping{where + ": unknown key " + inQuotes(name)};
        keys.push_back(name);
    }
    return keys;
}

const nlohmann::json& listField(const nlohmann::json& owner, const char* field, const std::string& where) {
    static const nlohmann::json empty = nlohmann::json::array();
    if (!owner.contains(field)) return empty;
    if (!owner[field].is_array()) throw BadMapping{where + ": " + field + " is not a list"};
    return owner[field];
}

float number(const nlohmann::json& owner, const char* field, float fallback, const std::string& where) {
    if (!owner.contains(field)) return fallback;
    if (!owner[field].is_number()) throw BadMapping{where + ": " + field + " is not a number"};
    return owner[field].get<float>();
}

std::string nameOf(const nlohmann::json& entry, const char* kind) {
    if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string())
        throw BadMapping{std::string(kind) + " without a name"};
    return entry["name"].get<std::string>();
}

InputMapping::Axis readAxis(const nlohmann::json& entry) {
    InputMapping::Axis axis;
    axis.name = nameOf(entry, "an axis");
    const std::string where = "axis " + inQuotes(axis.name);
    axis.positiveKeys = keyList(entry, "positive", where);
    axis.negativeKeys = keyList(entry, "negative", where);
    for (const nlohmann::json& pad : listField(entry, "gamepad", where)) {
        if (!pad.is_object() || !pad.contains("axis") || !pad["axis"].is_string())
            throw BadMapping{where + ": a gamepad entry without an axis"};
        const std::string padName = pad["axis"].get<std::string>();
        const SDL_GameControllerAxis a = SDL_GameControllerGetAxisFromString(padName.c_str());
        if (a == SDL_CONTROLLER_AXIS_INVALID) throw BadMapping{where + ": unknown gamepad axis " + inQuotes(padName)};
        axis.gamepad.push_back({a, number(pad, "scale", 1.0f, where)});
    }
    if (entry.contains("mouse")) {
        const nlohmann::json& m = entry["mouse"];
        if (m != "x" && m != "y") throw BadMapping{where + ": mouse is neither \"x\" nor \"y\""};
        axis.mouse = m.get<std::string>()[0];
        axis.mouseScale = number(entry, "scale", axis.mouseScale, where);
    }
    return axis;
}

InputMapping::Button readButton(const nlohmann::json& entry) {
    InputMapping::Button button;
    button.name = nameOf(entry, "a button");
    const std::string where = "button " + inQuotes(button.name);
    button.keys = keyList(entry, "keys", where);
    for (const nlohmann::json& m : listField(entry, "mouse", where)) {
        if (!m.is_number_integer() || m.get<int>() < 0 || m.get<int>() > 2)
            throw BadMapping{where + ": mouse buttons are 0, 1 or 2"};
        button.mouse.push_back(m.get<int>());
    }
    for (const nlohmann::json& pad : listField(entry, "gamepad", where)) {
        const std::string padName = pad.is_string() ? pad.get<std::string>() : std::string();
        const SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(padName.c_str());
        if (b == SDL_CONTROLLER_BUTTON_INVALID) throw BadMapping{where + ": unknown gamepad button " + inQuotes(padName)};
        button.gamepad.push_back(b);
    }
    return button;
}

}  // namespace

std::string keyName(SDL_Keycode key) { return lower(SDL_GetKeyName(key)); }

// ---- the mapping file ----

std::optional<InputMapping> InputMapping::fromJson(const nlohmann::json& document, std::string* error) {
    try {
        if (!document.is_object()) throw BadMapping{"not an object"};
        InputMapping mapping;
        mapping.deadZone = std::clamp(number(document, "deadZone", mapping.deadZone, "deadZone"), 0.0f, 0.95f);
        for (const nlohmann::json& a : listField(document, "axes", "axes")) mapping.axes.push_back(readAxis(a));
        for (const nlohmann::json& b : listField(document, "buttons", "buttons")) mapping.buttons.push_back(readButton(b));
        return mapping;
    } catch (const BadMapping& bad) {
        if (error) *error = bad.what;
    } catch (const nlohmann::json::exception& e) {
        if (error) *error = e.what();
    }
    return std::nullopt;
}

InputMapping InputMapping::defaults() {
    return *fromJson(nlohmann::json::parse(kDefaultMapping), nullptr);
}

InputMapping InputMapping::load(const std::filesystem::path& contentDir) {
    const JsonFile file = readJsonFile(contentDir / "config" / "input.json", "config/input.json");
    std::string error = file.error;
    if (file.value) {
        if (auto mapping = fromJson(*file.value, &error)) return *mapping;
        error = "config/input.json: " + error;
    }
    log(error + "; using the default controls");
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
    if (pw <= 0 || ph <= 0 || w <= 0 || h <= 0) return glm::vec2(1.0f);
    return {static_cast<float>(pw) / static_cast<float>(w), static_cast<float>(ph) / static_cast<float>(h)};
}

// A finger's place is 0..1 of its window; it needs the window's drawable size.
std::optional<glm::vec2> fingerPixels(const SDL_TouchFingerEvent& finger) {
    SDL_Window* window = SDL_GetWindowFromID(finger.windowID);
    if (!window) window = SDL_GetMouseFocus();
    if (!window) return std::nullopt;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    if (w <= 0 || h <= 0) SDL_GetWindowSize(window, &w, &h);
    return glm::vec2(finger.x * static_cast<float>(w), finger.y * static_cast<float>(h));
}

}  // namespace

SdlInputMapper::SdlInputMapper(InputMapping mapping) : m_mapping(std::move(mapping)) {}

SdlInputMapper::~SdlInputMapper() {
    for (auto& [id, pad] : m_pads)
        if (pad.controller) SDL_GameControllerClose(pad.controller);
}

void SdlInputMapper::beginEvents(Input& input) {
    m_mouseDx = m_mouseDy = 0.0f;
    write(input);
}

void SdlInputMapper::handle(const SDL_Event& event, Input& input) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (event.key.repeat) return;
            const std::string name = keyName(event.key.keysym.sym);
            const bool held = event.type == SDL_KEYDOWN;
            if (held)
                m_keys.insert(name);
            else
                m_keys.erase(name);
            input.setKey(name, held);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // SDL numbers left, middle, right from 1; the game counts left, right, middle from 0.
            int index = -1;
            if (event.button.button == SDL_BUTTON_LEFT) index = 0;
            if (event.button.button == SDL_BUTTON_RIGHT) index = 1;
            if (event.button.button == SDL_BUTTON_MIDDLE) index = 2;
            if (index < 0) return;
            const bool held = event.type == SDL_MOUSEBUTTONDOWN;
            // SDL also reports touches as a mouse; the fingers move the pointer themselves.
            if (index == 0 && event.button.which != SDL_TOUCH_MOUSEID)
                input.setPointer(glm::vec2(event.button.x, event.button.y) * pixelsPerPoint(event.button.windowID),
                                 held);
            if (held)
                m_mouseButtons.insert(index);
            else
                m_mouseButtons.erase(index);
            input.setMouseButton(index, held);
            break;
        }
        case SDL_MOUSEMOTION:
            if (event.motion.which != SDL_TOUCH_MOUSEID && !m_cursorLocked)
                input.setPointer(glm::vec2(event.motion.x, event.motion.y) * pixelsPerPoint(event.motion.windowID),
                                 input.pointerHeld());
            if (!m_cursorLocked && !m_mouseButtons.count(1)) return;
            m_mouseDx += static_cast<float>(event.motion.xrel);
            m_mouseDy -= static_cast<float>(event.motion.yrel);  // SDL's y grows downward
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const bool first = event.type == SDL_FINGERDOWN && !m_pointerFinger;
            if (first) m_pointerFinger = event.tfinger.fingerId;
            if (!m_pointerFinger || *m_pointerFinger != event.tfinger.fingerId) return;
            const bool lifted = event.type == SDL_FINGERUP;
            if (lifted) m_pointerFinger.reset();
            if (const auto at = fingerPixels(event.tfinger)) input.setPointer(*at, !lifted);
            else input.setPointer(input.pointerPosition(), !lifted);
            return;
        }
        case SDL_CONTROLLERDEVICEADDED: {
            if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return;
            SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which);
            if (!controller) {
                log(std::string("A gamepad could not be opened: ") + SDL_GetError());
                return;
            }
            m_pads[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller))].controller = controller;
            return;
        }
        case SDL_CONTROLLERDEVICEREMOVED:
            if (auto it = m_pads.find(event.cdevice.which); it != m_pads.end()) {
                if (it->second.controller) SDL_GameControllerClose(it->second.controller);
                m_pads.erase(it);
            }
            break;
        case SDL_CONTROLLERAXISMOTION: {
            // Sticks span -32768..32767, triggers 0..32767.
            const float value = std::clamp(static_cast<float>(event.caxis.value) / 32767.0f, -1.0f, 1.0f);
            m_pads[event.caxis.which].axes[static_cast<SDL_GameControllerAxis>(event.caxis.axis)] = value;
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            auto& buttons = m_pads[event.cbutton.which].buttons;
            const auto button = static_cast<SDL_GameControllerButton>(event.cbutton.button);
            if (event.type == SDL_CONTROLLERBUTTONDOWN)
                buttons.insert(button);
            else
                buttons.erase(button);
            break;
        }
        case SDL_WINDOWEVENT:
            // Keys let go while another window has the focus never send their release here.
            if (event.window.event != SDL_WINDOWEVENT_FOCUS_LOST) return;
            releaseAll(input);
            break;
        default:
            return;
    }
    write(input);
}

void SdlInputMapper::setCursorLocked(bool locked) {
    m_cursorLocked = locked;
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_SetRelativeMouseMode(locked ? SDL_TRUE : SDL_FALSE) != 0)
        log(std::string("The cursor could not be locked: ") + SDL_GetError());
}

void SdlInputMapper::releaseAll(Input& input) {
    for (const std::string& k : m_keys) input.setKey(k, false);
    for (int b : m_mouseButtons) input.setMouseButton(b, false);
    m_keys.clear();
    m_mouseButtons.clear();
    for (auto& [id, pad] : m_pads) {
        pad.axes.clear();
        pad.buttons.clear();
    }
}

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
// undo each other (releasing Space while A is held keeps Fire1 down).
void SdlInputMapper::write(Input& input) {
    for (const InputMapping::Axis& a : m_mapping.axes) {
        const auto held = [&](const std::string& k) { return m_keys.count(k) > 0; };
        float value = 0.0f;
        if (std::any_of(a.positiveKeys.begin(), a.positiveKeys.end(), held)) value += 1.0f;
        if (std::any_of(a.negativeKeys.begin(), a.negativeKeys.end(), held)) value -= 1.0f;
        for (const InputMapping::PadAxis& p : a.gamepad) value += padAxis(p.axis) * p.scale;
        if (a.mouse == 'x') value += m_mouseDx * a.mouseScale;
        if (a.mouse == 'y') value += m_mouseDy * a.mouseScale;
        input.setAxis(a.name, value);
    }
    for (const InputMapping::Button& b : m_mapping.buttons) {
        bool held = false;
        for (const std::string& k : b.keys) held = held || m_keys.count(k);
        for (int m : b.mouse) held = held || m_mouseButtons.count(m);
        for (SDL_GameControllerButton p : b.gamepad) held = held || padButton(p);
        input.setButton(b.name, held);
    }
}

}  // namespace host
