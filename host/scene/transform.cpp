#include "host/scene/transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "host/scene/scene_object.h"

namespace host {

glm::quat eulerDegrees(glm::vec3 degrees) {
    const glm::vec3 r = glm::radians(degrees);
    return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
           glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

void Transform::setLocalEulerDegrees(glm::vec3 degrees) { m_rotation = eulerDegrees(degrees); }

glm::mat4 Transform::localMatrix() const {
    return glm::translate(glm::mat4(1.0f), m_position) * glm::mat4_cast(m_rotation) *
           glm::scale(glm::mat4(1.0f), m_scale);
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
    m_position = parent ? glm::vec3(glm::inverse(parent->transform().worldMatrix()) * glm::vec4(world, 1.0f)) : world;
}

void Transform::setRotation(glm::quat world) {
    const SceneObject* parent = m_owner.parent();
    m_rotation = glm::normalize(parent ? glm::inverse(parent->transform().rotation()) * world : world);
}

}  // namespace host
