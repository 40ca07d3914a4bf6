/*
 * Keeps the game's view of its switches steady within a frame while sources write at any time.
 * Setters record what a source or on-screen control holds and queue a change of state;
 * beginFrame() then moves the switches and the pointer one change forward, and their readers look
 * at that shown state. Axes skip the queue: a written value is read at once and stays until it is
 * overwritten or reset. Pointer takers are asked on demand whether a press would land on them.
 */
#include "host/input/input.h"

#include <algorithm>

namespace host {

// ---- switches: held now, shown per frame ----

// A change is queued only when it differs from the last state queued (or shown), so
// sources that repeat their state every event queue nothing.
void Input::Switch::update() {
    // The two holders are joined, so letting go of the on-screen button while the source still
    // holds it changes nothing.
    const bool held = source || onScreen;
    const bool latest = pending.empty() ? shown : pending.back();
    // A press and release before the next frame leave true, false in the queue: one frame shows
    // the press, the following one the release.
    if (held != latest) pending.push_back(held);
}

void Input::Switch::advance() {
    // Copied even when nothing is queued, so that a down or up reads true for a single frame.
    shownBefore = shown;
    if (pending.empty()) return;
    shown = pending.front();
    pending.pop_front();
}

const Input::Switch* Input::find(const Switches& switches, std::string_view name) {
    // A lookup without insertion: a name nobody has written yet gives null, which the readers
    // treat as not held.
    const auto it = switches.find(name);
    return it == switches.end() ? nullptr : &it->second;
}

bool Input::button(std::string_view name) const {
    const Switch* s = find(m_buttons, name);
    return s && s->shown;
}
bool Input::buttonDown(std::string_view name) const {
    const Switch* s = find(m_buttons, name);
    return s && s->shown && !s->shownBefore;
}
bool Input::buttonUp(std::string_view name) const {
    const Switch* s = find(m_buttons, name);
    return s && !s->shown && s->shownBefore;
}
bool Input::key(std::string_view name) const {
    const Switch* s = find(m_keys, name);
    return s && s->shown;
}
bool Input::keyDown(std::string_view name) const {
    const Switch* s = find(m_keys, name);
    return s && s->shown && !s->shownBefore;
}
bool Input::mouseButton(int index) const {
    const auto it = m_mouse.find(index);
    return it != m_mouse.end() && it->second.shown;
}
bool Input::mouseButtonDown(int index) const {
    const auto it = m_mouse.find(index);
    return it != m_mouse.end() && it->second.shown && !it->second.shownBefore;
}

void Input::setButton(const std::string& name, bool held) {
    Switch& s = m_buttons[name];
    s.source = held;
    s.update();
}
void Input::setVirtualButton(const std::string& name, bool held) {
    Switch& s = m_buttons[name];
    s.onScreen = held;
    s.update();
}
void Input::setKey(const std::string& name, bool held) {
    Switch& s = m_keys[name];
    s.source = held;
    s.update();
}
void Input::setMouseButton(int index, bool held) {
    Switch& s = m_mouse[index];
    s.source = held;
    s.update();
}

// ---- axes ----

float Input::axis(std::string_view name) const {
    float value = 0.0f;
    // Both maps add up before the clamp: a source at 1 and a virtual stick at 0.5 read as 1, a
    // source at 1 against a virtual -1 as 0.
    if (auto it = m_axes.find(name); it != m_axes.end()) value += it->second;
    if (auto it = m_virtualAxes.find(name); it != m_virtualAxes.end()) value += it->second;
    // "Mouse X" and "Mouse Y" are per-frame deltas, not clamped.
    if (name == "Mouse X") return value * m_lookScale;
    if (name == "Mouse Y") return value * (m_lookInverted ? -m_lookScale : m_lookScale);
    return std::clamp(value, -1.0f, 1.0f);
}

void Input::setLook(float scale, bool invertY) {
    m_lookScale = scale;
    m_lookInverted = invertY;
}

void Input::setAxis(const std::string& name, float value) { m_axes[name] = value; }
void Input::setVirtualAxis(const std::string& name, float value) { m_virtualAxes[name] = value; }

void Input::resetAxes() {
    m_axes.clear();
    m_virtualAxes.clear();
}

// ---- the pointer ----

void Input::setPointer(glm::vec2 screenPixels, bool pressed) {
    m_pointer.now = screenPixels;
    // Compared with the last queued edge rather than the shown state, so a press and release
    // between two frames both get in.
    const bool latest = m_pointer.pending.empty() ? m_pointer.shown : m_pointer.pending.back().pressed;
    if (pressed != latest) m_pointer.pending.push_back({pressed, screenPixels});
}

void Input::addPointerTaker(PointerTaker& taker) {
    // Registering the same taker twice keeps one entry.
    if (std::find(m_takers.begin(), m_takers.end(), &taker) == m_takers.end()) m_takers.push_back(&taker);
}

void Input::removePointerTaker(PointerTaker& taker) { std::erase(m_takers, &taker); }

bool Input::overlayAt(glm::vec2 screenPixels) const {
    return std::any_of(m_takers.begin(), m_takers.end(),
                       [&](PointerTaker* t) { return t->isOverlay() && t->takesPointerAt(screenPixels); });
}

bool Input::pointerTakenAt(glm::vec2 screenPixels) const {
    return std::any_of(m_takers.begin(), m_takers.end(), [&](PointerTaker* t) { return t->takesPointerAt(screenPixels); });
}

// ---- the frame ----

void Input::beginFrame() {
    for (auto& [name, s] : m_buttons) s.advance();
    for (auto& [name, s] : m_keys) s.advance();
    for (auto& [index, s] : m_mouse) s.advance();
    m_pointer.shownBefore = m_pointer.shown;
    if (m_pointer.pending.empty()) {
        // With no edge to show, the position follows the latest motion and the pressed state
        // stays.
        m_pointer.shownAt = m_pointer.now;
    } else {
        // A press shows where it went down, even when the pointer has moved on since.
        m_pointer.shown = m_pointer.pending.front().pressed;
        m_pointer.shownAt = m_pointer.pending.front().at;
        m_pointer.pending.pop_front();
    }
}

}  // namespace host
