#pragma once
// The on-foot player whose body is a rigid body: walks, runs and crouches under the movement
// axes, jumps to a set height, steers weakly in the air, slides off steep ground, pulls itself
// down with its own gravity, lowers the camera when crouching and reports hard landings.

#include <cstdint>
#include <optional>

#include "host/input/input.h"
#include "host/physics/physics_world.h"
#include "host/physics/rigid_body.h"
#include "host/scene/component.h"
#include "host/scene/handle.h"
#include "host/scene/scene_object.h"

namespace host {
template <class T>
class TypeBuilder;
}

namespace game {

class RigidController : public host::Component {
public:
    /// Target ground speeds, units per second.
    float crouchSpeed = 2.0f;
    float walkSpeed = 8.0f;
    float runSpeed = 20.0f;
    /// Damage per unit of impact speed.
    std::int32_t fallDamageMultiplier = 2;
    /// Velocity change per physics step per unit of input while airborne.
    float inAirControl = 0.1f;
    /// Downward acceleration, units per second squared.
    float gravity = 20.0f;
    /// Largest change of each horizontal velocity component in one physics step.
    float maxVelocityChange = 10.0f;
    bool canJump = true;
    /// Units.
    float jumpHeight = 2.0f;
    /// Touched walkable ground in the last simulation; the footsteps read it.
    bool grounded = false;

    /// Launch speed that reaches `jumpHeight` under `gravity`.
    [[nodiscard]] float CalculateJumpVerticalSpeed() const;
    /// Adds `velocity` to the body's world z velocity (jump pads).
    void HitJumpPad(float velocity);
    /// Leaves the ground and pushes with a force (0, accelerateY, accelerateZ) in the player's own frame.
    void Accelerate(float accelerateY, float accelerateZ);

    void onCreate() override;
    void onPhysicsStep() override;
    void onContactStay(const host::Contact& contact) override;
    void onContactBegin(const host::Contact& contact) override;
    void onFrame() override;

    static void describe(host::TypeBuilder<RigidController>& t);

private:
    void groundedStep(host::RigidBody& body);
    void airborneStep(host::RigidBody& body);
    void crouchCamera(host::SceneObject& camera);
    [[nodiscard]] static bool wantsToRun(const host::Input& controls, float h, float v);

    float speed = 10.0f;
    bool limitDiagonalSpeed = true;
    bool crouching = false;
    float normalHeight = 0.5f;
    float crouchHeight = -0.2f;
    float crouchingHeight = 0.3f;
    float rayDistance = 0.0f;
    std::optional<host::RayHit> hit;
    host::Handle<host::SceneObject> mainCameraGO;
    host::Handle<host::RigidBody> myRigidbody;
};

}  // namespace game
