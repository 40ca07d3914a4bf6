#include "boat/wheel_mover.h"

#include <glm/gtc/quaternion.hpp>

#include "host/reflect/type_info.h"
#include "host/scene/scene_object.h"

namespace game {

void WheelMover::describe(host::TypeBuilder<WheelMover>& t) {
    t.field("turnSpeed", &WheelMover::turnSpeed);
    t.field("X", &WheelMover::X);
    t.field("Y", &WheelMover::Y);
    t.field("Z", &WheelMover::Z);
    t.field("direction", &WheelMover::direction);
}

// Each turn goes on top of the current rotation, in the node's own axes: x, then y, then z.
void WheelMover::onFrame() {
    const float step = glm::radians(turnSpeed * direction);
    host::Transform& t = object().transform();
    if (X) t.setLocalRotation(t.localRotation() * glm::angleAxis(step, glm::vec3(1.0f, 0.0f, 0.0f)));
    if (Y) t.setLocalRotation(t.localRotation() * glm::angleAxis(step, glm::vec3(0.0f, 1.0f, 0.0f)));
    if (Z) t.setLocalRotation(t.localRotation() * glm::angleAxis(step, glm::vec3(0.0f, 0.0f, 1.0f)));
}

}  // namespace game
