/*
 * Decides which pairs Bullet may form and process, and which objects rays and sweeps may strike.
 * OverlapFilter works when bounds first overlap, and nearPhase then drops some of the formed pairs
 * before they cost a manifold. Queries filter in two stages: accepts() makes cheap tests on the
 * proxy, and acceptsObject() climbs the scene tree only once a hit is reported. ClosestRay and
 * ClosestSweep refuse a hit by returning the closest fraction unchanged, so the search goes on as
 * if nothing was struck.
 */
#include "host/physics/detail/query_filters.h"

#include "host/physics/collider.h"
#include "host/physics/rigid_body.h"
#include "host/scene/scene_object.h"

namespace host::detail {

bool OverlapFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    // Both directions must agree: one side's mask leaving out the other's group is enough to
    // refuse the pair.
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) || !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
        return false;
    const ObjectInfo* a = infoOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
    const ObjectInfo* b = infoOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
    if (!a || !b) return false;
    if (!a->moving && !b->moving) return false;
    // Owner 0 means no owner, so two objects with owner 0 may still pair. Owners 7 and 7 are
    // refused; 7 and 8, or 0 and 7, pass.
    return a->owner == 0 || a->owner != b->owner;
}

const SceneObject* sceneObjectOf(const btCollisionObject* o) {
    const ObjectInfo* info = infoOf(o);
    if (!info) return nullptr;
    if (info->collider) return &info->collider->self->object();
    if (info->body) return &info->body->self->object();
    return nullptr;
}

// The climb starts at `o` itself, so an object is within itself. A null `o` gives false.
bool isWithin(const SceneObject* o, const SceneObject* root) {
    for (; o; o = o->parent())
        if (o == root) return true;
    return false;
}

bool isFixedSolid(const btCollisionObject* o) {
    const ObjectInfo* info = infoOf(o);
    return info && info->collider && info->collider->role == Role::Static && !info->collider->movedByGame;
}

namespace {

bool isCharacter(const btCollisionObject* o) {
    const ObjectInfo* info = infoOf(o);
    return info && info->collider && info->collider->role == Role::Character;
}

}  // namespace

void nearPhase(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    const auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if ((isCharacter(o0) && isFixedSolid(o1)) || (isCharacter(o1) && isFixedSolid(o0))) {
        // A trigger switched to solid in place may still hold the manifold of its trigger days.
        if (pair.m_algorithm) {
            pair.m_algorithm->~btCollisionAlgorithm();
            dispatcher.freeCollisionAlgorithm(pair.m_algorithm);
            // Clearing the pointer keeps the pair from releasing the algorithm twice, and lets the
            // default callback make a new one if the pair is no longer skipped.
            pair.m_algorithm = nullptr;
        }
        return;
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

bool QueryFilter::accepts(const btBroadphaseProxy* proxy) const {
    if (!(static_cast<std::uint32_t>(proxy->m_collisionFilterGroup) & mask)) return false;
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return o != ignore && (hitTriggers || o->hasContactResponse());
}

bool QueryFilter::acceptsObject(const btCollisionObject* o) const {
    return !ignoreTree || !isWithin(sceneObjectOf(o), ignoreTree);
}

btScalar ClosestRay::addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) {
    if (!filter.acceptsObject(r.m_collisionObject)) return m_closestHitFraction;
    // Bullet gives no shape info for a plain shape, hence -1. For a triangle mesh the same field
    // holds a triangle index, not a child.
    childIndex = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
}

btScalar ClosestSweep::addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) {
    if (!filter.acceptsObject(r.m_hitCollisionObject)) return m_closestHitFraction;
    const btVector3 normal = normalInWorldSpace
                                 ? r.m_hitNormalLocal
                                 : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // With a unit direction, a head-on hit gives -1, a graze 0 and a surface being left a positive
    // value. Moving along (1, 0, 0), a floor with normal (0, 1, 0) gives 0 and is skipped. The
    // test comes before childIndex is set, so a skipped hit leaves the earlier one whole.
    if (skipGlancing && normal.dot(direction) > btScalar(-1e-4)) return m_closestHitFraction;
    childIndex = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
}

}  // namespace host::detail
