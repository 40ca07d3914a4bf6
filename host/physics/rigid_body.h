#pragma once
// A body that physics moves (dynamic) or that the game moves by its transform (kinematic).
// The solid colliders on its object and below it (down to another body) are its shape.

#include <memory>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "host/reflect/type_info.h"
#include "host/scene/component.h"

namespace host {

namespace detail {
struct BodyState;
}

enum class ForceMode {
    Force,           ///< newtons, applied over the step (continuous: apply every step)
    Acceleration,    ///< metres per second², ignoring mass, over the step
    Impulse,         ///< newton-seconds, at once
    VelocityChange,  ///< metres per second, at once, ignoring mass
};

class RigidBody final : public Component {
public:
    RigidBody();
    ~RigidBody() override;

    // Designer values at creation; change them while running with the setters below.
    /// Kilograms, shared among the colliders by volume.
    float mass = 1.0f;
    /// Per second: each step scales the velocity by 1 / (1 + drag × step).
    float drag = 0.0f;
    float angularDrag = 0.05f;
    bool isKinematic = false;
    bool useGravity = true;
    /// No rotation from contacts or torques.
    bool freezeRotation = false;

    void setMass(float kilograms);
    /// A kinematic body follows its transform; switching to dynamic hands it to physics
    /// (it keeps the velocity it had from its kinematic motion).
    void setKinematic(bool kinematic);
    [[nodiscard]] bool kinematic() const { return isKinematic; }
    void setUseGravity(bool on);
    void setFreezeRotation(bool frozen);
    void setDrag(float drag);

    [[nodiscard]] glm::vec3 velocity() const;
    /// Ignored while kinematic (the motion of its transform sets the velocity then).
    void setVelocity(glm::vec3 metresPerSecond);
    [[nodiscard]] glm::vec3 angularVelocity() const;
    /// Ignored while kinematic, as is any force.
    void setAngularVelocity(glm::vec3 radiansPerSecond);
    /// A world-frame force.
    void addForce(glm::vec3 force, ForceMode mode = ForceMode::Force);
    /// A force in the body's own frame.
    void addRelativeForce(glm::vec3 localForce, ForceMode mode = ForceMode::Force);
    void addForceAtPosition(glm::vec3 force, glm::vec3 worldPoint, ForceMode mode = ForceMode::Force);
    void addTorque(glm::vec3 torque, ForceMode mode = ForceMode::Force);
    /// The volume-weighted centre of its colliders, in the world.
    [[nodiscard]] glm::vec3 worldCenterOfMass() const;
    /// Velocity of the body at a world point.
    [[nodiscard]] glm::vec3 pointVelocity(glm::vec3 worldPoint) const;

    void onEnabled() override;
    void onDisabled() override;

    static void describe(TypeBuilder<RigidBody>& t);

private:
    friend class PhysicsWorld;
    std::unique_ptr<detail::BodyState> m_state;
};

}  // namespace host
