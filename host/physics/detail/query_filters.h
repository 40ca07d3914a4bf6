#pragma once
// Bullet callbacks that apply the game's rules: which pairs may form, and what rays and
// sweeps may strike.

#include <cstdint>

#include <btBulletDynamicsCommon.h>

#include "host/physics/detail/world_objects.h"

namespace host {
class SceneObject;
}

namespace host::detail {

/// Pairs form when the layer matrix allows it, at least one side moves (statics never pair
/// with statics) and the two sides do not belong to the same body or character.
class OverlapFilter final : public btOverlapFilterCallback {
public:
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
};

/// The scene object a collision object stands for.
const SceneObject* sceneObjectOf(const btCollisionObject* o);
/// Whether `o` is `root` or lies below it.
bool isWithin(const SceneObject* o, const SceneObject* root);

/// A static solid the game has never moved: it cannot have come to anything since it was placed.
[[nodiscard]] bool isFixedSolid(const btCollisionObject* o);

/// Bullet's near phase, less characters against fixed solids: a move keeps a skin clear of
/// those, so the pair never touches (no moment), yet it would cost a manifold every step.
void nearPhase(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);

/// What a query may strike. The mask is one-way: the struck object's own mask does not
/// matter (Bullet's default test is two-way).
struct QueryFilter {
    std::uint32_t mask = 0xffffffffu;
    bool hitTriggers = false;
    const btCollisionObject* ignore = nullptr;
    /// Colliders on this object or below it are never struck (a character's own parts).
    const SceneObject* ignoreTree = nullptr;

    [[nodiscard]] bool accepts(const btBroadphaseProxy* proxy) const;
    [[nodiscard]] bool acceptsObject(const btCollisionObject* o) const;
};

struct ClosestRay final : btCollisionWorld::ClosestRayResultCallback {
    ClosestRay(const btVector3& from, const btVector3& to, const QueryFilter& f)
        : ClosestRayResultCallback(from, to), filter(f) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.accepts(proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override;

    QueryFilter filter;
    int childIndex = -1;  // the compound child struck
};

struct ClosestSweep final : btCollisionWorld::ClosestConvexResultCallback {
    ClosestSweep(const btVector3& from, const btVector3& to, const QueryFilter& f)
        : ClosestConvexResultCallback(from, to), filter(f), direction((to - from).normalized()) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.accepts(proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override;

    QueryFilter filter;
    btVector3 direction;
    /// Ignore surfaces the motion leaves or grazes (a sweep that starts touching a wall and
    /// moves away from it must not stop).
    bool skipGlancing = false;
    int childIndex = -1;
};

}  // namespace host::detail
