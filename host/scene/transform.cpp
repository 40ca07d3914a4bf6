/*
 * Derives world values by recursing through the owner's parents on each call, with nothing cached,
 * so a moved parent shows at once in its descendants. setPosition and setRotation go the other way
 * and store a world value relative to the current parent. Rotations are combined as quaternions,
 * apart from the matrices, so scale does not enter them.
 */
#include "host/scene/transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "host/scene/scene_object.h"

namespace host {

glm::quat eulerDegrees(glm::vec3 degrees) {
    const glm::vec3 r = glm::radians(degrees);
    // The rightmost factor acts on a vector first. With degrees (90, 90, 0), forward (0, 0, 1) is
    // pitched to (0, -1, 0) and the yaw then leaves it there.
    return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
           glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

void Transform::setLocalEulerDegrees(glm::vec3 degrees) { m_rotation = eulerDegrees(degrees); }

glm::mat4 Transform::localMatrix() const {
    // Translate * rotate * scale written out: the two full products cost more than the rest of
    // a character's move bookkeeping.
    const glm::mat3 r = glm::mat3_cast(m_rotation);
    return glm::mat4(glm::vec4(r[0] * m_scale.x, 0.0f), glm::vec4(r[1] * m_scale.y, 0.0f),
                     glm::vec4(r[2] * m_scale.z, 0.0f), glm::vec4(m_position, 1.0f));
}

glm::mat4 Transform::worldMatrix() const {
    const SceneObject* parent = m_owner.parent();
    return parent ? parent->transform().worldMatrix() * localMatrix() : localMatrix();
}

glm::vec3 Transform::position() const {
    const SceneObject* parent = m_owner.parent();
    return parent ? glm::vec3(parent->transform().worldMatrix() * glm::vec4(m_position, 1.0f)) : m_position;
}

glm::quat Transform::rotation() const {
    const SceneObject* parent = m_owner.parent();
    return parent ? parent->transform().rotation() * m_rotation : m_rotation;
}

void Transform::setPosition(glm::vec3 world) {
    const SceneObject* parent = m_owner.parent();
    // The inverse exists only if no scale up the chain is zero. Under an unrotated parent at (10,
    // 0, 0) with scale 2, world (14, 0, 0) is stored as (2, 0, 0).
    m_position = parent ? glm::vec3(glm::inverse(parent->transform().worldMatrix()) * glm::vec4(world, 1.0f)) : world;
}

void Transform::setRotation(glm::quat world) {
    const SceneObject* parent = m_owner.parent();
    m_rotation = glm::normalize(parent ? glm::inverse(parent->transform().rotation()) * world : world);
}

}  // namespace host
