/*
 * Drives a creature through a small state machine run once per frame. While thinker is on, think
 * picks random goals and counts down to the next; chooseState then maps the behavior to a state
 * and may replace the goal with the target's position; runStateAction turns, steers and plays the
 * clip for that state. The character controller finally moves the creature by the direction they
 * share, with gravity added. Hits arrive separately through getHit, which schedules the removal.
 */
#include "creatures/enemy.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "host/anim/clip_player.h"
#include "host/app/runtime.h"
#include "host/physics/collider.h"
#include "host/physics/layer_mask.h"
#include "host/reflect/type_info.h"
#include "host/util/log.h"

namespace game {

namespace {

constexpr float kCrossFadeSeconds = 0.3f;
constexpr float kTurnRate = 5.0f;
// Scaled by GravityMult when added to the fall velocity, and by Speed when the creature is moved.
constexpr float kFallPerSecond = -90.0f;
constexpr float kEscapeSpeed = 4.0f;

// Zero for a zero (or vanishing) offset, so that a goal on the creature gives no direction.
glm::vec3 unitOrZero(glm::vec3 v) {
    const float length = glm::length(v);
    return length > 1e-5f ? v / length : glm::vec3(0.0f);
}

// Looking along `direction` with world up; forward is +z. The zero vector looks nowhere,
// which is the identity.
glm::quat lookAlong(glm::vec3 direction) {
    // The exact comparison is enough because unitOrZero returns a true zero vector; without this
    // case the look rotation would divide by zero.
    if (direction == glm::vec3(0.0f)) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    return glm::quatLookAtLH(direction, glm::vec3(0.0f, 1.0f, 0.0f));
}

// Normalized linear interpolation along the shorter arc, t clamped to [0, 1].
glm::quat nlerp(glm::quat from, glm::quat to, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    // A quaternion and its negative are the same rotation, and a negative dot product means the
    // plain blend would go the long way round.
    if (glm::dot(from, to) < 0.0f) to = -to;
    return glm::normalize(from * (1.0f - t) + to * t);
}

}  // namespace

void Enemy::describe(host::TypeBuilder<Enemy>& t) {
    t.field("GravityMult", &Enemy::GravityMult);
    t.field("Slip", &Enemy::Slip);
    t.field("Myself", &Enemy::Myself);
    t.field("Speed", &Enemy::Speed);
    t.field("targetPosition", &Enemy::targetPosition);
    t.field("timethink", &Enemy::timethink);
    t.field("RunPose", &Enemy::RunPose);
    t.field("IdlePose", &Enemy::IdlePose);
    t.field("RunEscapedPose", &Enemy::RunEscapedPose);
    t.field("attackPos1", &Enemy::attackPos1);
    t.field("knockDown", &Enemy::knockDown);
    t.field("behavior", &Enemy::behavior);
    t.field("isEscaping", &Enemy::isEscaping);
    t.field("targetAttack", &Enemy::targetAttack);
    t.field("attackDist", &Enemy::attackDist);
    t.field("isAttacking", &Enemy::isAttacking);
    t.field("isAlive", &Enemy::isAlive);
    t.field("thinker", &Enemy::thinker);
    t.field("lifeTime", &Enemy::lifeTime);
    t.field("DistanceToGround", &Enemy::DistanceToGround);
    t.field("randomSeed", &Enemy::randomSeed);
    // The code also uses these names as strings: an attack sends "getHit", and getHit schedules
    // "destroyAfterHit", so a rename must change both places.
    t.operation("getHit", &Enemy::getHit);
    t.operation("destroyAfterHit", &Enemy::destroyAfterHit);
    t.operation("someOneFire", &Enemy::someOneFire);
}

void Enemy::onFirstFrame() {
    // A randomSeed of 0 means unset and takes the derived seed; creatures sharing a nonzero seed
    // start from the same random sequence.
    random.seed(randomSeed != 0 ? randomSeed : instanceSeed());
    // Must come before the clip player lookup, which goes through Myself without a null check.
    if (!Myself) Myself = object().handle();
    characterController = object().getComponent<host::CharacterController>();
    if (!characterController)
        host::log("Enemy on " + object().path() + " has no CharacterController; it stays where it is");
    if (host::ClipPlayer* player = Myself->getComponent<host::ClipPlayer>()) {
        player->queue(IdlePose);
    } else {
        host::log("Enemy on " + object().path() + ": no ClipPlayer on " + Myself->path() + "; it plays no clips");
    }
}

void Enemy::onFrame() {
    if (!isAlive) return;
    const float dt = runtime().clock().deltaTime();
    host::Transform& self = object().transform();

    if (thinker) think();
    chooseState();
    isGrounded = GroundChecking();

    // Levels the goal with the creature, so that it turns about the vertical only and does not
    // pitch toward a higher or lower target.
    targetPosition.y = self.position().y;
    const glm::quat facingGoal = lookAlong(unitOrZero(targetPosition - self.position()));
    runStateAction(facingGoal, dt);

    // Every state moves: one that does not steer drifts along its last move direction.
    moveDirection.y = fallvelocity;
    if (host::CharacterController* controller = characterController.get()) controller->move(moveDirection * Speed * dt);
    // Added after the move, so this frame's gain acts from the next frame on: with GravityMult 1,
    // a 0.02 s frame adds -1.8.
    if (!isGrounded) fallvelocity += GravityMult * kFallPerSecond * dt;
}

// The timer counts frames, not seconds. A draw of 100 is used up by 100 countdown frames and the
// next frame thinks again, so goals last 101 to 200 frames, and longer in real time at a low frame
// rate.
void Enemy::think() {
    if (timethink > 0) {
        --timethink;
        return;
    }
    // Both ends are included, and the goal is a point in the world, not an offset from the
    // creature.
    const int x = randomInt(-200, 199);
    const int z = randomInt(-200, 199);
    targetPosition = glm::vec3(static_cast<float>(x), 0.0f, static_cast<float>(z));
    timethink = randomInt(100, 199);
    if (behavior == Behavior::escaper) {
        state = isEscaping ? 2 : randomInt(0, 1);
        host::log("Escaping");
    } else if (behavior == Behavior::walkOrIdle) {
        state = randomInt(0, 1);
    }
}

// Runs after think, so a state or goal set here wins over the random one. For an escaper it leaves
// both as think set them.
void Enemy::chooseState() {
    host::SceneObject* target = targetAttack.get();
    switch (behavior) {
        case Behavior::stationary:
            state = 1;
            break;
        case Behavior::walker:
            state = 0;
            break;
        case Behavior::walkOrIdle:
            state = randomInt(0, 1);
            break;
        case Behavior::escaper:
            // Only a think turns the latch into the escape run.
            if (runtime().input().button("Fire1")) isEscaping = true;
            break;
        case Behavior::attacker:
            state = 3;
            if (target) {
                targetPosition = target->transform().position();
                // Measured before onFrame levels the goal, so a difference in height counts toward
                // the distance.
                if (glm::distance(targetPosition, object().transform().position()) <= attackDist) isAttacking = true;
            }
            break;
        case Behavior::staticBoxer:
            state = 5;
            if (target) targetPosition = target->transform().position();
            break;
        case Behavior::gettingHit:
            state = 4;
            if (target) targetPosition = target->transform().position();
            break;
    }
}

void Enemy::runStateAction(glm::quat facingGoal, float dt) {
    switch (state) {
        case 0:  // walk
            turn(facingGoal, dt);
            crossFade(RunPose);
            steer(dt);
            break;
        case 1:  // idle
            crossFade(IdlePose);
            break;
        case 2:  // escape run
            // Overwrites the field itself, so the speed set in the scene does not come back when
            // the run ends.
            Speed = kEscapeSpeed;
            turn(facingGoal, dt);
            crossFade(RunEscapedPose);
            steer(dt);
            break;
        case 3:  // attack
            turn(facingGoal, dt);
            if (isAttacking) {
                crossFade(attackPos1);
                // Sent in every attacking frame; an Enemy that receives it acts on the first one
                // only.
                if (host::SceneObject* target = targetAttack.get()) runtime().sendToObject(*target, "getHit");
            } else {
                crossFade(RunPose);
                steer(dt);
            }
            break;
        case 4:  // knocked down
            host::log("getting hit");
            // Without a target there is nobody to face, so the creature keeps its rotation.
            if (targetAttack) turn(facingGoal, dt);
            crossFade(knockDown);
            break;
        case 5:  // boxing
            turn(facingGoal, dt);
            crossFade(attackPos1);
            break;
        default:
            break;
    }
}

void Enemy::turn(glm::quat facingGoal, float dt) {
    host::Transform& self = object().transform();
    // A 0.02 s frame covers a tenth of the way to the goal rotation; frames of 0.2 s or more reach
    // it at once.
    self.setRotation(nlerp(self.rotation(), facingGoal, kTurnRate * dt));
}

void Enemy::steer(float dt) {
    const glm::vec3 toGoal = unitOrZero(targetPosition - object().transform().position());
    // Slip sets how fast the old direction gives way: at Slip 2, a 0.02 s frame blends in 4
    // percent of the new one. The blend touches y as well, but onFrame overwrites that with the
    // fall velocity.
    moveDirection = glm::mix(moveDirection, toGoal, std::clamp(Slip * dt, 0.0f, 1.0f));
}

void Enemy::crossFade(const std::string& clip) {
    host::SceneObject* animated = Myself.get();
    if (host::ClipPlayer* player = animated ? animated->getComponent<host::ClipPlayer>() : nullptr)
        player->crossFade(clip, kCrossFadeSeconds);
}

bool Enemy::GroundChecking() {
    // The creature's character controller counts as its collider.
    host::Collider* collider = object().getComponent<host::Collider>();
    if (!collider) return false;
    if (host::CharacterController* controller = characterController.get(); controller && controller->isGrounded())
        return true;
    // Every layer but the creature's own, so that the probe never reports the creature itself.
    const host::LayerMask ground{~host::LayerMask::of(object().layer()).bits};
    // The ray starts at the middle of the bounds, so DistanceToGround has to cover half the body's
    // height: a creature 2 units tall needs about 1, which makes the ray 1.1 long. Ground on the
    // creature's own layer is not seen by it.
    return runtime()
        .physics()
        .raycast(collider->bounds().center(), glm::vec3(0.0f, -1.0f, 0.0f), DistanceToGround + 0.1f, ground)
        .has_value();
}

void Enemy::getHit() {
    // Later hits neither restart the clip nor schedule another removal, so lifeTime counts from
    // the first hit.
    if (once) return;
    once = true;
    crossFade(knockDown);
    callLater("destroyAfterHit", lifeTime);
}

void Enemy::destroyAfterHit() { runtime().remove(object()); }

// Sets only the latch, which matters to an escaper alone; its run begins at the next think, up to
// 200 frames later.
void Enemy::someOneFire() { isEscaping = true; }

// FNV-1a over the object's path and its starting position: stable from run to run, and
// different for siblings of one name placed apart.
std::uint32_t Enemy::instanceSeed() {
    std::uint32_t hash = 2166136261u;
    const auto mix = [&](const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 16777619u;
    };
    const std::string path = object().path();
    mix(path.data(), path.size());
    const glm::vec3 at = object().transform().position();
    // Hashes the raw bytes of the floats, so even a tiny change of the starting position normally
    // gives a different seed.
    mix(&at, sizeof at);
    // Keeps 0 out of the results, since randomSeed uses it for unset.
    return hash != 0 ? hash : 1u;
}

int Enemy::randomInt(int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); }

}  // namespace game
