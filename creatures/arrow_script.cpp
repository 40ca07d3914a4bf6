#include "creatures/arrow_script.h"

#include <glm/gtc/quaternion.hpp>

#include "host/app/runtime.h"
#include "host/audio/audio_source.h"
#include "host/physics/collider.h"
#include "host/physics/rigid_body.h"
#include "host/reflect/type_info.h"
#include "host/util/log.h"

namespace game {
namespace {

// A rotation whose forward (+z) points along `direction`, world up kept where it can be.
// Flying straight up or down has no heading against world up, so the part's own up or
// forward serves instead.
glm::quat lookAlong(glm::vec3 direction, glm::quat current) {
    const glm::vec3 hints[] = {glm::vec3(0, 1, 0), current * glm::vec3(0, 1, 0), current * glm::vec3(0, 0, 1),
                               glm::vec3(1, 0, 0)};
    for (const glm::vec3& up : hints)
        if (glm::length(glm::cross(direction, up)) > 1e-4f) return glm::quatLookAt(-direction, glm::normalize(up));
    return current;
}

}  // namespace

void ArrowScript::describe(host::TypeBuilder<ArrowScript>& t) {
    t.field("layerMask", &ArrowScript::layerMask);
    t.field("soundHit", &ArrowScript::soundHit);
    t.field("trigger", &ArrowScript::trigger);
    t.field("speed", &ArrowScript::speed);
    t.field("arrowRotation", &ArrowScript::arrowRotation);
    t.field("forceToApply", &ArrowScript::forceToApply);
    t.field("arrowGravity", &ArrowScript::arrowGravity);
    t.field("maxRange", &ArrowScript::maxRange);
    t.field("seaFloor", &ArrowScript::seaFloor);
}

// The bow creates the arrow with the launch point's orientation, so this is its aim.
void ArrowScript::onFirstFrame() {
    newPos = oldPos = launchPos = object().transform().position();
    velocity = speed * object().transform().forward();
}

void ArrowScript::onFrame() {
    if (hasHit) {
        // Rides with the struck body; once the anchor is gone it stays where it is.
        if (const host::SceneObject* anchor = follow.get()) {
            object().transform().setPosition(anchor->transform().position());
            object().transform().setRotation(anchor->transform().rotation());
        }
        return;
    }
    if (stopped) return;
    fly(runtime().clock().deltaTime());
    // A miss would otherwise fall for ever, casting its ray every frame.
    if (!hasHit && !stopped && outOfReach()) removeArrow();
}

bool ArrowScript::outOfReach() const {
    const glm::vec3 at = object().transform().position();
    if (at.y < seaFloor) return true;
    return maxRange > 0.0f && glm::length(at - launchPos) > maxRange;
}

void ArrowScript::fly(float dt) {
    newPos += velocity * dt;

    // After the first frame the segment covers two frames of travel: it starts where the
    // arrow was before its latest move.
    const glm::vec3 d = newPos - oldPos;
    const float length = glm::length(d);
    const glm::vec3 u = length > 0.0f ? d / length : glm::vec3(0.0f);
    if (length > 0.0f) {
        hit = runtime().physics().raycast(oldPos, u, length, layerMask);
        if (hit) onRayHit(*hit, u);
    }

    host::Transform& transform = object().transform();
    oldPos = transform.position();
    transform.setPosition(newPos);
    velocity.y -= arrowGravity * dt;
    // Without travel there is no direction: the facing stays as it was.
    if (length > 0.0f)
        if (host::SceneObject* part = arrowRotation.get())
            part->transform().setRotation(lookAlong(u, part->transform().rotation()));
}

void ArrowScript::onRayHit(const host::RayHit& struck, glm::vec3 direction) {
    newPos = struck.point;
    if (Trigger* pickUp = trigger.get()) pickUp->activated = true;
    const host::Collider* collider = struck.collider.get();
    host::log(collider ? collider->object().tag() : std::string());
    playHitSound();

    host::RigidBody* body = struck.rigidBody.get();
    if (!body) {
        // No rigid body to ride: the arrow rests at the hit point, and the sound and the
        // log line are not repeated by later frames pushing it into the surface.
        stopped = true;
        return;
    }
    host::SceneObject& anchor = runtime().createObject("ArrowAnchor", &body->object());
    anchor.transform().setPosition(struck.point);
    anchor.transform().setRotation(object().root().transform().rotation());
    follow = anchor.handle();
    if (auto* own = object().getComponent<host::Collider>()) own->setTrigger(true);
    body->addForceAtPosition(forceToApply * direction, struck.point);
    hasHit = true;
}

// In flight or pinned, whatever it touches; its own pick-up spot is part of the arrow, not
// another body.
void ArrowScript::onTriggerBegin(host::Collider& other) {
    if (&other.object().root() == &object().root()) return;
    playHitSound();
    removeArrow();
}

void ArrowScript::removeArrow() {
    if (host::SceneObject* anchor = follow.get()) runtime().remove(*anchor);
    runtime().remove(object());
}

// A removal turns every component of the arrow off while its object is still active; turning
// the arrow or this component off leaves the anchor alone, as the arrow may come back.
void ArrowScript::onDisabled() {
    if (!enabled() || !object().activeInHierarchy()) return;
    if (host::SceneObject* anchor = follow.get()) runtime().remove(*anchor);
}

void ArrowScript::playHitSound() {
    if (auto* source = object().getComponent<host::AudioSource>()) source->playOneShot(soundHit, 0.3f);
}

}  // namespace game
