/*
 * Turns a press point and the drag points after it into a vector no longer than 1, and hands it to
 * the Input's virtual axes after each change. A press must come first: drag and release do nothing
 * while m_held is false. Reading goes back through the Input, so value can differ from what the
 * drag wrote.
 */
#include "host/input/virtual_stick.h"

#include <algorithm>

#include "host/input/input.h"
#include "host/scene/scene_object.h"
#include "host/scene/services.h"

namespace host {

void VirtualStick::press(glm::vec2 point) {
    m_held = true;
    m_origin = point;
    m_value = glm::vec2(0.0f);
    write();
}

void VirtualStick::drag(glm::vec2 point) {
    if (!m_held) return;
    // Screen y grows downward; pushing the stick up is a positive vertical axis.
    glm::vec2 v = (point - m_origin) / std::max(radius, 1.0f);
    v.y = -v.y;
    const float length = glm::length(v);
    // Shorter drags keep their strength and longer ones are cut to length 1. With radius 80, a
    // drag of (40, 0) gives (0.5, 0); one of (120, -160) gives (1.5, 2), then (0.6, 0.8).
    m_value = length > 1.0f ? v / length : v;
    write();
}

void VirtualStick::release() {
    if (!m_held) return;
    m_held = false;
    m_value = glm::vec2(0.0f);
    write();
}

glm::vec2 VirtualStick::value() const {
    if (!isActiveAndEnabled()) return m_value;
    const Input& input = services().input();
    const glm::vec2 v{horizontalAxis.empty() ? m_value.x : input.axis(horizontalAxis),
                      verticalAxis.empty() ? m_value.y : input.axis(verticalAxis)};
    const float length = glm::length(v);
    return length > 1.0f ? v / length : v;
}

void VirtualStick::write() {
    Input& input = services().input();
    if (!horizontalAxis.empty()) input.setVirtualAxis(horizontalAxis, m_value.x);
    if (!verticalAxis.empty()) input.setVirtualAxis(verticalAxis, m_value.y);
}

void VirtualStick::describe(TypeBuilder<VirtualStick>& t) {
    t.field("horizontalAxis", &VirtualStick::horizontalAxis);
    t.field("verticalAxis", &VirtualStick::verticalAxis);
    t.field("radius", &VirtualStick::radius);
    t.operation("release", &VirtualStick::release);
}

}  // namespace host
