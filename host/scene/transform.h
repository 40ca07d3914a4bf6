#pragma once
// Position, rotation and scale of a scene object, local to its parent.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace host {

class SceneObject;

/// Local values are stored; world values are derived through the parent chain on demand.
class Transform {
public:
    explicit Transform(SceneObject& owner) : m_owner(owner) {}

    [[nodiscard]] glm::vec3 localPosition() const { return m_position; }
    [[nodiscard]] glm::quat localRotation() const { return m_rotation; }
    [[nodiscard]] glm::vec3 localScale() const { return m_scale; }
    void setLocalPosition(glm::vec3 p) { m_position = p; }
    void setLocalRotation(glm::quat r) { m_rotation = glm::normalize(r); }
    void setLocalScale(glm::vec3 s) { m_scale = s; }
    /// Euler angles in degrees, applied yaw (y), then pitch (x), then roll (z).
    void setLocalEulerDegrees(glm::vec3 degrees);

    [[nodiscard]] glm::mat4 localMatrix() const;
    [[nodiscard]] glm::mat4 worldMatrix() const;
    [[nodiscard]] glm::vec3 position() const;
    [[nodiscard]] glm::quat rotation() const;
    void setPosition(glm::vec3 world);
    void setRotation(glm::quat world);

    [[nodiscard]] glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
    [[nodiscard]] glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
    [[nodiscard]] glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }

private:
    SceneObject& m_owner;
    glm::vec3 m_position{0.0f};
    glm::quat m_rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 m_scale{1.0f};
};

/// Rotation from Euler angles in degrees, yaw (y) first, then pitch (x), then roll (z).
[[nodiscard]] glm::quat eulerDegrees(glm::vec3 degrees);

}  // namespace host
