#include "onfoot/rigid_controller.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "host/app/runtime.h"
#include "host/physics/contact.h"
#include "host/reflect/type_info.h"
#include "host/util/log.h"

namespace game {

namespace {

constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};
constexpr float kDiagonalFactor = 0.7071f;
constexpr float kSlideLimitDegrees = 30.0f;
constexpr float kSlidePush = 500.0f;
constexpr float kWalkableDegrees = 45.0f;
constexpr float kHarmlessImpactSpeed = 20.0f;
constexpr float kGroundProbeLength = 1.1f;
constexpr float kFullPush = 0.95f;

float degreesFromUp(glm::vec3 normal) {
    const float len = glm::length(normal);
    if (len <= 0.0f) return 90.0f;  // a degenerate normal is no floor
    return glm::degrees(std::acos(std::clamp(glm::dot(normal / len, kUp), -1.0f, 1.0f)));
}

// Shortest decimal that reads back as the same float: 50 prints "50", 42.6 prints "42.6".
std::string decimal(float value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

}  // namespace

void RigidController::describe(host::TypeBuilder<RigidController>& t) {
    t.field("crouchSpeed", &RigidController::crouchSpeed);
    t.field("walkSpeed", &RigidController::walkSpeed);
    t.field("runSpeed", &RigidController::runSpeed);
    t.field("fallDamageMultiplier", &RigidController::fallDamageMultiplier);
    t.field("inAirControl", &RigidController::inAirControl);
    t.field("gravity", &RigidController::gravity);
    t.field("maxVelocityChange", &RigidController::maxVelocityChange);
    t.field("canJump", &RigidController::canJump);
    t.field("jumpHeight", &RigidController::jumpHeight);
    t.field("grounded", &RigidController::grounded);
    t.operation("HitJumpPad", &RigidController::HitJumpPad);
}

float RigidController::CalculateJumpVerticalSpeed() const { return std::sqrt(2.0f * jumpHeight * gravity); }

void RigidController::HitJumpPad(float velocity) {
    host::RigidBody* body = myRigidbody.get();
    if (!body) return;
    const glm::vec3 v = body->velocity();
    body->setVelocity({v.x, v.y, v.z + velocity});
}

void RigidController::Accelerate(float accelerateY, float accelerateZ) {
    grounded = false;
    if (host::RigidBody* body = myRigidbody.get()) body->addRelativeForce({0.0f, accelerateY, accelerateZ});
}

void RigidController::onCreate() {
    myRigidbody = object().getComponent<host::RigidBody>();
    if (host::RigidBody* body = myRigidbody.get()) {
        body->setFreezeRotation(true);
        body->setUseGravity(false);
    } else {
        host::log("RigidController on " + object().path() + " has no RigidBody; the player does not move");
    }
    // A camera the walker carries comes first: a chase camera elsewhere in the scene is never
    // held to the walker's eye heights.
    object().forEachInTree([&](host::SceneObject& o) {
        if (!mainCameraGO && &o != &object() && o.compareTag("MainCamera")) mainCameraGO = o.handle();
    });
    if (!mainCameraGO) mainCameraGO = runtime().findWithTag("MainCamera");
    rayDistance = kGroundProbeLength;
}

// ---- every physics step, before the simulation ----

void RigidController::onPhysicsStep() {
    host::RigidBody* body = myRigidbody.get();
    if (!body) return;
    if (grounded)
        groundedStep(*body);
    else
        airborneStep(*body);

    // Own gravity, scaled by mass so every body falls alike.
    body->addForce({0.0f, -gravity * body->mass, 0.0f});
    // The contact reports after the simulation decide afresh.
    grounded = false;
}

void RigidController::groundedStep(host::RigidBody& body) {
    const host::Input& controls = runtime().input();
    const float h = controls.axis("Horizontal");
    const float v = controls.axis("Vertical");
    const float f = (h != 0.0f && v != 0.0f && limitDiagonalSpeed) ? kDiagonalFactor : 1.0f;

    const host::Transform& placement = object().transform();
    hit = runtime().physics().raycast(placement.position(), -kUp, rayDistance, host::LayerMask::all());
    if (hit && degreesFromUp(hit->normal) > kSlideLimitDegrees) body.addRelativeForce({0.0f, -kSlidePush, 0.0f});

    // The walk is relative to what is underfoot, so a moving platform carries the player.
    glm::vec3 targetVelocity = placement.rotation() * glm::vec3(h * f, 0.0f, v * f) * speed;
    if (const host::RigidBody* floor = hit ? hit->rigidBody.get() : nullptr; floor && floor->isKinematic) {
        const glm::vec3 carried = floor->pointVelocity(hit->point);
        targetVelocity += glm::vec3(carried.x, 0.0f, carried.z);
    }
    const glm::vec3 velocity = body.velocity();
    glm::vec3 change = targetVelocity - velocity;
    change.x = std::clamp(change.x, -maxVelocityChange, maxVelocityChange);
    change.z = std::clamp(change.z, -maxVelocityChange, maxVelocityChange);
    change.y = 0.0f;
    body.addForce(change, host::ForceMode::VelocityChange);

    // The step's horizontal change still counts; only the vertical speed is replaced.
    if (canJump && controls.button("Jump")) {
        const glm::vec3 now = body.velocity();
        body.setVelocity({now.x, CalculateJumpVerticalSpeed(), now.z});
    }

    if (crouching)
        speed = crouchSpeed;
    else if (wantsToRun(controls, h, v))
        speed = runSpeed;
    else
        speed = walkSpeed;
}

// Forward only: the Run button held (Shift, a pad's stick press, the on-screen run button), or
// a stick pushed all the way. Keys always push the axes all the way, so a full push counts
// only from a pad or a touch screen.
bool RigidController::wantsToRun(const host::Input& controls, float h, float v) {
    if (v <= 0.0f) return false;
    if (controls.button("Run")) return true;
    const bool stick = controls.lastDevice() != host::InputDevice::KeyboardMouse;
    return stick && std::hypot(h, v) >= kFullPush;
}

void RigidController::airborneStep(host::RigidBody& body) {
    const host::Input& controls = runtime().input();
    const glm::vec3 local(controls.axis("Horizontal"), 0.0f, controls.axis("Vertical"));
    body.addForce(object().transform().rotation() * local * inAirControl, host::ForceMode::VelocityChange);
}

// ---- contact reports, after the simulation ----

void RigidController::onContactStay(const host::Contact& contact) {
    for (const host::ContactPoint& point : contact.points)
        if (degreesFromUp(point.normal) < kWalkableDegrees) grounded = true;
}

void RigidController::onContactBegin(const host::Contact& contact) {
    if (grounded) return;
    const float impact = glm::length(contact.relativeVelocity);
    if (impact <= kHarmlessImpactSpeed) return;
    const float damage = impact * static_cast<float>(fallDamageMultiplier);
    host::log("FallDamage" + decimal(damage));
    runtime().sendToObject(object(), "PlayerDamage", host::Value(damage));
}

// ---- every frame: the camera glides between standing and crouched heights ----

void RigidController::onFrame() {
    host::SceneObject* camera = mainCameraGO.get();
    if (camera) {
        glm::vec3 p = camera->transform().localPosition();
        if (p.y > normalHeight)
            p.y = normalHeight;
        else if (p.y < crouchHeight)
            p.y = crouchHeight;
        camera->transform().setLocalPosition(p);
    }

    const host::Input& controls = runtime().input();
    if (controls.buttonDown("Crouch") && !crouching) crouching = true;
    if (controls.buttonUp("Crouch")) crouching = false;

    if (camera) crouchCamera(*camera);
}

void RigidController::crouchCamera(host::SceneObject& camera) {
    glm::vec3 p = camera.transform().localPosition();
    const float travel = crouchingHeight * runtime().clock().deltaTime() / 0.1f;
    if (crouching && p.y > crouchHeight)
        p.y = std::max(p.y - travel, crouchHeight);
    else if (!crouching && p.y < normalHeight)
        p.y = std::min(p.y + travel, normalHeight);
    else
        return;
    camera.transform().setLocalPosition(p);
}

}  // namespace game
