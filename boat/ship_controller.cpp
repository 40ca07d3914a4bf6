/*
 * Sails the boat by writing its transform directly. Each frame turns input into a target speed and
 * a target steering, eases the actual values towards them, then yaws the node and moves it
 * forward. The obstacle probes run after the input is read and before the speed is worked out, so
 * a hit can cancel the throttle in the same frame.
 */
#include "boat/ship_controller.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "host/app/runtime.h"
#include "host/reflect/type_info.h"
#include "host/util/log.h"

namespace game {

namespace {

// Both the ray's starting height above a probe point and its length, so the ray ends at the point:
// one at height 2 is probed from 12 down to 2.
constexpr float kProbeHeight = 10.0f;
constexpr float kWakeSpeed = 0.2f;
// Steering input this small counts as let go.
constexpr float kSteeringDeadZone = 0.01f;

// The clamp stops a long frame from overshooting: at rate 5, a dt of 0.3 gives 1.5, which lands
// exactly on the target.
float ease(float from, float to, float fraction) { return from + (to - from) * std::clamp(fraction, 0.0f, 1.0f); }

}  // namespace

void ShipController::describe(host::TypeBuilder<ShipController>& t) {
    t.field("controlledByInput", &ShipController::controlledByInput);
    t.field("raycastPoints", &ShipController::raycastPoints);
    t.field("raycastMask", &ShipController::raycastMask);
    t.field("maxMovementSpeed", &ShipController::maxMovementSpeed);
    t.field("maxTurningSpeed", &ShipController::maxTurningSpeed);
    t.field("steeringReturn", &ShipController::steeringReturn);
    t.field("BoatParticle", &ShipController::BoatParticle);
    t.field("BoatEngine", &ShipController::BoatEngine);
    t.field("Throttle", &ShipController::Throttle);
    t.field("handle", &ShipController::handle);
    t.field("mSensitivity", &ShipController::mSensitivity);
    t.operation("Left", &ShipController::Left);
    t.operation("Right", &ShipController::Right);
    t.operation("ObjectRessetter", &ShipController::ObjectRessetter);
}

// The search starts at the node itself, so the nearest controller wins; a null node gives null.
ShipController* ShipController::Find(host::SceneObject* node) {
    for (host::SceneObject* o = node; o; o = o->parent())
        if (auto* controller = o->getComponent<ShipController>()) return controller;
    return nullptr;
}

void ShipController::Left() {
    if (host::Animator* a = handle.get()) a->setTrigger("Left");
}

void ShipController::Right() {
    if (host::Animator* a = handle.get()) a->setTrigger("Right");
}

void ShipController::ObjectRessetter() {
    if (host::Animator* a = handle.get()) a->setTrigger("Idle");
}

void ShipController::onFirstFrame() { mTrans = object().handle(); }

void ShipController::UpdateInput() {
    const host::Input& controls = runtime().input();
    const float lever = Throttle ? Throttle->value() : 0.0f;
    // Lever and axis add up unclamped; the limit comes later, on the target speed.
    mInput.y = lever + controls.axis("Vertical");
    mInput.x = controls.axis("Horizontal");
}

bool ShipController::probeBlocked() {
    for (const host::Handle<host::SceneObject>& point : raycastPoints) {
        const host::SceneObject* p = point.get();
        if (!p) continue;
        const glm::vec3 origin = p->transform().position() + glm::vec3(0.0f, kProbeHeight, 0.0f);
        // The first hit ends the loop, so HitInfo keeps that obstacle and later points go
        // unprobed.
        HitInfo = runtime().physics().raycast(origin, glm::vec3(0.0f, -1.0f, 0.0f), kProbeHeight, raycastMask);
        if (!HitInfo) continue;
        const host::SceneObject* obstacle = HitInfo->object.get();
        host::log(obstacle ? obstacle->name() : std::string());
        mInput.y = 0.0f;
        return true;
    }
    return false;
}

void ShipController::onFrame() {
    const float dt = runtime().clock().deltaTime();

    // When this is off, mInput keeps its values from frame to frame, except the throttle, which a
    // blocked probe zeroes.
    if (controlledByInput) UpdateInput();

    // Speed 0.25 or less gives the lowest pitch, 0.5; full speed 1 gives 2.
    if (host::AudioSource* engine = BoatEngine.get()) engine->setPitch(std::clamp(2.0f * mSpeed, 0.5f, 2.0f));

    // Still last frame's speed: the wake switches one frame behind it.
    const bool wake = mSpeed > kWakeSpeed;
    for (std::size_t i = 0; i < std::min<std::size_t>(2, BoatParticle.size()); ++i)
        if (host::ParticleEmitter* emitter = BoatParticle[i].get()) emitter->setEmitting(wake);

    const bool blocked = probeBlocked();

    // Hard turning bleeds speed: the decay uses the target steering of the previous frame.
    mTargetSpeed = ease(mTargetSpeed, 0.0f, dt * (std::abs(mTargetSteering) + 0.5f));
    const bool steeringLetGo = std::abs(mInput.x) < kSteeringDeadZone;
    mTargetSteering = ease(mTargetSteering, 0.0f, dt * (steeringLetGo ? steeringReturn : 3.0f));

    if (blocked)
        mTargetSpeed = 0.0f;
    else
        mTargetSpeed = std::clamp(mTargetSpeed + dt * mSensitivity.y * mInput.y, 0.0f, 1.0f);

    // A blocked boat brakes quickly but not at once: with dt 0.02 it loses 16% of its speed per
    // frame, against 10% when coasting to a zero target.
    mSpeed = ease(mSpeed, mTargetSpeed, dt * (blocked ? 8.0f : 5.0f));

    // Steering bites harder the faster the boat goes: a tenth of its strength at a standstill.
    mTargetSteering =
        std::clamp(mTargetSteering + (0.9f * mSpeed + 0.1f) * dt * mSensitivity.x * mInput.x, -1.0f, 1.0f);
    mSteering = ease(mSteering, mTargetSteering, dt * 5.0f);

    host::SceneObject* boat = mTrans.get();
    if (!boat) return;
    host::Transform& t = boat->transform();
    const float yawDegrees = dt * mSteering * maxTurningSpeed;
    // Multiplying on the right turns the boat about its own up axis, at maxTurningSpeed degrees
    // per second under full steering.
    t.setLocalRotation(t.localRotation() * glm::angleAxis(glm::radians(yawDegrees), glm::vec3(0.0f, 1.0f, 0.0f)));
    // Reads the rotation just set, so the step follows the new heading.
    t.setLocalPosition(t.localPosition() +
                       t.localRotation() * glm::vec3(0.0f, 0.0f, 1.0f) * (dt * mSpeed * maxMovementSpeed));
}

}  // namespace game
