/*
 * Finds the closest hit of a ray by walking the broadphase and testing each object whose bounds it
 * meets. closestRay() walks either the whole broadphase or its fixed set alone, and both ways go
 * through RayWalk::process(), which filters the proxy and calls rayAgainstObject(). That function
 * tries strike() for shapes castRay() supports and hands the rest to Bullet's rayTestSingle. All
 * paths share one ClosestRay, whose shrinking hit fraction lets later objects count only when they
 * are nearer.
 */
#include "host/physics/detail/ray_cast.h"

#include "host/physics/detail/bullet_math.h"
#include "host/physics/detail/capsule_sweep.h"

namespace host::detail {
namespace {

struct RayWalk final : btBroadphaseRayCallback {
    RayWalk(const btVector3& from, const btVector3& to, ClosestRay& r) : m_from(from), m_to(to), m_result(r) {
        // The broadphase's cached ray, set up as Bullet's own walk does.
        btVector3 dir = to - from;
        dir.normalize();
        for (int i = 0; i < 3; ++i) {
            // An axis the ray does not move along gets a huge inverse instead of a division by
            // zero. The signs tell the box test which bound of each axis the ray meets first.
            m_rayDirectionInverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.0f;
        }
        // As `dir` has unit length, this is the ray's length: from (0, 0, 0) to (0, 3, 4) it is 5.
        m_lambda_max = dir.dot(to - from);
    }

    bool process(const btBroadphaseProxy* proxy) override {
        // At fraction 0 the ray already starts on a hit, and nothing can be closer.
        if (m_result.m_closestHitFraction == btScalar(0)) return false;
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (m_result.needsCollision(o->getBroadphaseHandle())) rayAgainstObject(*o, m_from, m_to, m_result);
        return true;
    }

    btVector3 m_from;
    btVector3 m_to;
    ClosestRay& m_result;
};

/// Returns false when the shape is not one struck directly.
bool strike(const btCollisionObject& o, const btCollisionShape& shape, const btTransform& pose, int child,
            const btVector3& from, const btVector3& to, ClosestRay& result) {
    SweepContact hit;
    const SweepOutcome outcome = castRay(toGlm(from), toGlm(to - from), shape, pose, hit);
    if (outcome == SweepOutcome::Unsupported) return false;
    // A miss still returns true, because the shape was handled and must not be tried again through
    // Bullet. The negated comparison also turns away a fraction that is not a number.
    if (outcome == SweepOutcome::Miss || !(hit.fraction < result.m_closestHitFraction)) return true;
    btCollisionWorld::LocalShapeInfo part;
    part.m_shapePart = -1;
    part.m_triangleIndex = child;
    // Without a child the info is null, which makes ClosestRay record childIndex -1.
    btCollisionWorld::LocalRayResult local(&o, child >= 0 ? &part : nullptr, toBt(hit.normal), hit.fraction);
    result.addSingleResult(local, true);
    return true;
}

}  // namespace

void rayAgainstObject(const btCollisionObject& o, const btVector3& from, const btVector3& to, ClosestRay& result) {
    const btCollisionShape& shape = *o.getCollisionShape();
    const btTransform& pose = o.getWorldTransform();
    if (shape.getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
        const auto& compound = static_cast<const btCompoundShape&>(shape);
        // All children are checked before the first is struck, so a compound with one unsupported
        // child goes to Bullet whole and no child is tested twice. An empty compound counts as
        // direct and is never hit.
        bool direct = true;
        for (int i = 0; i < compound.getNumChildShapes() && direct; ++i) {
            const int type = compound.getChildShape(i)->getShapeType();
            direct = type == BOX_SHAPE_PROXYTYPE || type == SPHERE_SHAPE_PROXYTYPE || type == CAPSULE_SHAPE_PROXYTYPE;
        }
        if (direct) {
            for (int i = 0; i < compound.getNumChildShapes(); ++i)
                strike(o, *compound.getChildShape(i), pose * compound.getChildTransform(i), i, from, to, result);
            return;
        }
    } else if (strike(o, shape, pose, -1, from, to, result)) {
        return;
    }
    btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                    btTransform(btQuaternion::getIdentity(), to), const_cast<btCollisionObject*>(&o),
                                    &shape, pose, result);
}

void closestRay(btCollisionWorld& world, const btVector3& from, const btVector3& to, ClosestRay& result,
                bool stillOnly) {
    RayWalk walk(from, to, result);
    if (!stillOnly) {
        world.getBroadphase()->rayTest(from, to, walk);
        return;
    }
    // Bullet's walk of its still set alone, on the stack Bullet keeps for it (main thread only).
    struct Leaves final : btDbvt::ICollide {
        explicit Leaves(RayWalk& w) : walk(w) {}
        void Process(const btDbvtNode* leaf) override { walk.process(static_cast<const btBroadphaseProxy*>(leaf->data)); }
        RayWalk& walk;
    } leaves(walk);
    // The cast holds only while the world's broadphase is a btDbvtBroadphase.
    auto& broadphase = static_cast<btDbvtBroadphase&>(*world.getBroadphase());
    btDbvt& still = broadphase.m_sets[btDbvtBroadphase::FIXED_SET];
    // Zero bounds give the ray no thickness.
    const btVector3 none(0, 0, 0);
    still.rayTestInternal(still.m_root, from, to, walk.m_rayDirectionInverse, walk.m_signs, walk.m_lambda_max, none,
                          none, broadphase.m_rayTestStacks[0], leaves);
}

}  // namespace host::detail
