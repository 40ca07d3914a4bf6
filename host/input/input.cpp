#include "host/input/input.h"

#include <algorithm>

namespace host {

float Input::axis(std::string_view name) const {
    float value = 0.0f;
    if (auto it = m_axes.find(name); it != m_axes.end()) value += it->second;
    if (auto it = m_virtualAxes.find(name); it != m_virtualAxes.end()) value += it->second;
    // "Mouse X" and "Mouse Y" are per-frame deltas, not clamped.
    if (name == "Mouse X" || name == "Mouse Y") return value;
    return std::clamp(value, -1.0f, 1.0f);
}

bool Input::heldButton(std::string_view name) const {
    return m_buttons.count(name) > 0 || m_virtualButtons.count(name) > 0;
}

bool Input::button(std::string_view name) const { return heldButton(name); }
bool Input::buttonDown(std::string_view name) const { return m_buttonsNow.count(name) && !m_buttonsBefore.count(name); }
bool Input::buttonUp(std::string_view name) const { return !m_buttonsNow.count(name) && m_buttonsBefore.count(name); }
bool Input::key(std::string_view name) const { return m_keys.count(name) > 0; }
bool Input::keyDown(std::string_view name) const { return m_keysNow.count(name) && !m_keysBefore.count(name); }
bool Input::mouseButton(int index) const { return m_mouse.count(index) > 0; }
bool Input::mouseButtonDown(int index) const { return m_mouseNow.count(index) && !m_mouseBefore.count(index); }

void Input::setAxis(const std::string& name, float value) { m_axes[name] = value; }
void Input::setVirtualAxis(const std::string& name, float value) { m_virtualAxes[name] = value; }

namespace {
template <class Set, class Key>
void setHeld(Set& set, const Key& key, bool held) {
    if (held) {
        set.insert(key);
    } else {
        set.erase(key);
    }
}
}  // namespace

void Input::setButton(const std::string& name, bool held) { setHeld(m_buttons, name, held); }
void Input::setVirtualButton(const std::string& name, bool held) { setHeld(m_virtualButtons, name, held); }
void Input::setKey(const std::string& name, bool held) { setHeld(m_keys, name, held); }
void Input::setMouseButton(int index, bool held) { setHeld(m_mouse, index, held); }

void Input::setPointer(glm::vec2 screenPixels, bool pressed) {
    m_pointer = screenPixels;
    m_pointerHeld = pressed;
}

void Input::resetAxes() {
    m_axes.clear();
    m_virtualAxes.clear();
}

void Input::beginFrame() {
    m_buttonsBefore = std::exchange(m_buttonsNow, m_buttons);
    m_buttonsNow.insert(m_virtualButtons.begin(), m_virtualButtons.end());
    m_keysBefore = std::exchange(m_keysNow, m_keys);
    m_mouseBefore = std::exchange(m_mouseNow, m_mouse);
    m_pointerBefore = std::exchange(m_pointerNow, m_pointerHeld);
}

}  // namespace host
