#pragma once
// The inside of PhysicsWorld: the Bullet world, the registered colliders and bodies, and
// the sync that brings Bullet in line with the scene before each step and query.
//
// Components register when enabled and leave when disabled; building their Bullet objects
// waits for the next sync (a step, a query, or a body call), so fields set right after
// creation and colliders added after their body all land in one build.
//
// world_impl.cpp holds the world's life, registration and the step; world_sync.cpp the
// colliders' sync, world_bodies.cpp the rigid bodies, world_queries.cpp the queries and
// lookups; contact_tracker.cpp reports contacts and triggers after each step. Character moves
// are worked out by character_mover.cpp, reading the world through character_sweeper.cpp;
// move_queue.cpp makes the moves queued in a step, spread over a WorkerPool's threads (host/util).
// capsule_sweep.cpp works out sweeps and rays against simple shapes directly, and ray_cast.cpp
// walks the broadphase for the world's rays.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <glm/glm.hpp>

#include "host/physics/collider.h"
#include "host/physics/detail/contact_tracker.h"
#include "host/physics/detail/layer_matrix.h"
#include "host/physics/detail/move_queue.h"
#include "host/physics/detail/query_filters.h"
#include "host/physics/detail/world_objects.h"
#include "host/physics/physics_world.h"

namespace host {

class Component;
class LayerTable;
class SceneObject;
class Services;

namespace detail {
/// "Type on /Path", naming a component in a log line.
[[nodiscard]] std::string where(const Component& c);
}  // namespace detail

struct PhysicsWorld::Impl {
    Impl(Services& services, const LayerTable& layerNames);
    ~Impl();
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // ---- registration, from the components' enable and disable moments ----
    void addCollider(detail::ColliderBody& c);
    void removeCollider(detail::ColliderBody& c, detail::EndDelivery delivery);
    void addBody(detail::BodyState& b);
    void removeBody(detail::BodyState& b, detail::EndDelivery delivery);
    void markDirty() { dirty = true; }
    void ensureSynced() {
        if (dirty) sync();
    }

    // ---- stepping ----
    void advance(float gameDeltaSeconds);
    void stepOnce();
    /// Brings Bullet in line with the scene: roles, shapes, bodies, layers, poses.
    void sync();
    /// The body's designer values (mass, drag, switches) as Bullet settings, now.
    void applySettings(detail::BodyState& b);
    void setGravity(glm::vec3 g);

    // ---- queries ----
    std::optional<RayHit> raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                  const detail::QueryFilter& filter);
    std::optional<RayHit> sphereCast(glm::vec3 origin, float radius, glm::vec3 direction, float maxDistance,
                                     const detail::QueryFilter& filter);

    // ---- lookups ----
    /// The collider behind a struck collision object (and compound child).
    [[nodiscard]] detail::ColliderBody* colliderOf(const btCollisionObject* o, int childIndex) const;
    /// Velocity of the collider's side at a world point: before the step for dynamic
    /// bodies, as moved for kinematic ones and characters, zero for statics.
    [[nodiscard]] glm::vec3 velocityAt(const detail::ColliderBody& c, glm::vec3 point) const;
    [[nodiscard]] Bounds boundsOf(const detail::ColliderBody& c);

    /// Tells the broadphase where a character's capsule now is. Its leaf is refitted with room
    /// to walk on, so that a walker costs a tree update and a pair search only every few steps.
    /// `lo`/`hi`: detail::characterBounds at its place; `refit`: they left the leaf.
    void placeCharacter(btCollisionObject& o, const btVector3& lo, const btVector3& hi, bool refit);
    [[nodiscard]] int maskOfLayer(int layer) const { return detail::maskFrom(layers.row(layer)); }

    Services& services;
    detail::LayerMatrix layers;
    detail::OverlapFilter filter;  // before the broadphase: it must outlive the pair cache
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    detail::ContactTracker tracker;
    /// Character moves queued during the step's onPhysicsStep calls.
    detail::MoveQueue moves{*this};

    std::vector<detail::ColliderBody*> colliders;  // registration order: Bullet sees them in it
    std::vector<detail::BodyState*> bodies;
    std::unordered_map<const SceneObject*, detail::BodyState*> bodyOnObject;

    /// Layers with something in the broadphase's set of movers (all but fixed solids settled
    /// there since they were placed), as the last sync found them: a ray on none of these
    /// walks only the set of still things.
    std::uint32_t moverLayers = ~0u;
    /// Bumped whenever a collider is placed, made, switched or moved to another layer: a
    /// character that has not moved since needs no overlap test against what is fixed.
    std::uint64_t layoutRevision = 0;

    double accumulator = 0.0;
    std::uint64_t steps = 0;
    glm::vec3 gravity{0.0f, -9.81f, 0.0f};
    std::uint32_t nextId = 1;
    bool dirty = false;

private:
    detail::BodyState* bodyAbove(const SceneObject& o) const;
    void resolveCollider(detail::ColliderBody& c);
    void changeRole(detail::ColliderBody& c, detail::Role role, detail::BodyState* owner);
    void leaveRole(detail::ColliderBody& c);
    /// Returns whether what the pair filter reads changed.
    bool updateInfo(detail::ColliderBody& c);
    void reshape(detail::ColliderBody& c);
    void trackPlacement(detail::ColliderBody& c);
    void createObject(detail::ColliderBody& c);
    /// Whether Bullet keeps the object awake and its bounds updated: all but fixed solids.
    void settle(detail::ColliderBody& c);
    void removeObject(detail::ColliderBody& c);
    void placeStandalone(detail::ColliderBody& c);
    [[nodiscard]] btTransform standalonePose(const detail::ColliderBody& c) const;
    void syncBody(detail::BodyState& b);
    void rebuildBody(detail::BodyState& b);
    void replaceChildren(detail::BodyState& b);
    [[nodiscard]] btTransform childPlacement(const detail::ColliderBody& c, const detail::BodyState& b) const;
    [[nodiscard]] btTransform objectFrame(const detail::BodyState& b) const;
    void pushBodyPose(detail::BodyState& b);
    void refreshLayer(btCollisionObject& o, int layer);
    void snapshotVelocities();
    void writeBack();
    void holdLostBody(detail::BodyState& b, bool notANumber);
};

}  // namespace host
