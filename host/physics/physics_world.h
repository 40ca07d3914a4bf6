#pragma once
// The physics world over Bullet: fixed steps in game time, layers, queries and contacts.

#include <cstdint>
#include <memory>
#include <optional>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "host/physics/layer_mask.h"
#include "host/scene/handle.h"

namespace host {

class Collider;
class LayerTable;
class RigidBody;
class SceneObject;
class Services;

/// A ray or sweep that struck something. Handles, so a component may keep the last hit.
struct RayHit {
    glm::vec3 point{0.0f};
    /// Unit surface normal at the point, facing the query.
    glm::vec3 normal{0.0f};
    /// Metres from the origin to the point (a sphere cast: how far the centre travelled).
    float distance = 0.0f;
    Handle<Collider> collider;
    /// The body the collider moves with (or rides on); null for statics and characters.
    Handle<RigidBody> rigidBody;
    /// The struck collider's object (its transform).
    Handle<SceneObject> object;
};

class PhysicsWorld {
public:
    /// Seconds of game time per physics step.
    static constexpr float kStep = 0.02f;
    /// Steps at most per frame; beyond that the backlog is dropped (a stalled frame must
    /// not spiral).
    static constexpr int kMaxStepsPerFrame = 8;
    /// See setMoveThreads.
    static constexpr int kFewestMovesToSpread = 1000;

    PhysicsWorld(Services& services, const LayerTable& layers);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// Frame step 5: runs as many fixed steps as `gameDeltaSeconds` allows (none at scale
    /// 0). Each step: onPhysicsStep for every live component, the character moves they queued
    /// (CharacterController::queueMove), the world step, transforms of dynamic bodies written
    /// back, then trigger and contact moments.
    void advance(float gameDeltaSeconds);

    /// The closest collider on a layer in `mask` along the ray; triggers only when asked. The
    /// mask is the ray's alone: the struck layer's own collision settings do not matter. A
    /// zero direction or a distance that is not positive strikes nothing. Queries see the
    /// world as the last step left it, plus colliders added or switched since.
    [[nodiscard]] std::optional<RayHit> raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                                LayerMask mask, bool hitTriggers = false) const;
    /// A sphere swept from `origin` along `direction`, striking solid colliders only; radius 0
    /// is a ray.
    [[nodiscard]] std::optional<RayHit> sphereCast(glm::vec3 origin, float radius, glm::vec3 direction,
                                                   float maxDistance, LayerMask mask) const;
    /// Whether any solid collider on `mask` lies on the segment from `a` to `b`.
    [[nodiscard]] bool lineOfSightBlocked(glm::vec3 a, glm::vec3 b, LayerMask mask) const;

    void setGravity(glm::vec3 metresPerSecond2);
    [[nodiscard]] glm::vec3 gravity() const;
    /// Whether colliders on layers a and b collide (config/layers.json may exclude pairs).
    [[nodiscard]] bool layersCollide(int a, int b) const;
    [[nodiscard]] std::uint64_t stepCount() const;

    /// Threads that make the moves CharacterController::queueMove queues, this one included:
    /// 1 makes them one after another. Results do not depend on it. Starts at the machine's
    /// hardware threads, at most 4; clamped to 1..64. A step with fewer than
    /// `fewestMovesToSpread` queued moves makes them one after another all the same: handing
    /// out a small batch costs more than it saves (about a thousand moves on the machines
    /// measured, bench/creatures_bench).
    void setMoveThreads(int threads, int fewestMovesToSpread = kFewestMovesToSpread);
    [[nodiscard]] int moveThreads() const;

    struct Impl;
    [[nodiscard]] Impl& impl() { return *m_impl; }

private:
    std::unique_ptr<Impl> m_impl;
};

}  // namespace host
