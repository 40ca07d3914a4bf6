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
            m_rayDirectionInverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.0f;
        }
        m_lambda_max = dir.dot(to - from);
    }

    bool process(const btBroadphaseProxy* proxy) override {
        if (m_result.m_closestHitFraction == btScalar(0)) return false;
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!m_result.needsCollision(o->getBroadphaseHandle())) return true;
        const btCollisionShape& shape = *o->getCollisionShape();
        const btTransform& pose = o->getWorldTransform();
        if (shape.getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
            const auto& compound = static_cast<const btCompoundShape&>(shape);
            bool direct = true;
            for (int i = 0; i < compound.getNumChildShapes() && direct; ++i) {
                const int type = compound.getChildShape(i)->getShapeType();
                direct = type == BOX_SHAPE_PROXYTYPE || type == SPHERE_SHAPE_PROXYTYPE || type == CAPSULE_SHAPE_PROXYTYPE;
            }
            if (direct) {
                for (int i = 0; i < compound.getNumChildShapes(); ++i)
                    strike(*o, *compound.getChildShape(i), pose * compound.getChildTransform(i), i);
                return true;
            }
        } else if (strike(*o, shape, pose, -1)) {
            return true;
        }
        btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), m_from),
                                        btTransform(btQuaternion::getIdentity(), m_to), o, &shape, pose, m_result);
        return true;
    }

    /// Returns false when the shape is not one struck directly.
    bool strike(const btCollisionObject& o, const btCollisionShape& shape, const btTransform& pose, int child) {
        SweepContact hit;
        const SweepOutcome outcome = castRay(toGlm(m_from), toGlm(m_to - m_from), shape, pose, hit);
        if (outcome == SweepOutcome::Unsupported) return false;
        if (outcome == SweepOutcome::Miss || !(hit.fraction < m_result.m_closestHitFraction)) return true;
        btCollisionWorld::LocalShapeInfo part;
        part.m_shapePart = -1;
        part.m_triangleIndex = child;
        btCollisionWorld::LocalRayResult local(&o, child >= 0 ? &part : nullptr, toBt(hit.normal), hit.fraction);
        m_result.addSingleResult(local, true);
        return true;
    }

    btVector3 m_from;
    btVector3 m_to;
    ClosestRay& m_result;
};

}  // namespace

void closestRay(btCollisionWorld& world, const btVector3& from, const btVector3& to, ClosestRay& result) {
    RayWalk walk(from, to, result);
    world.getBroadphase()->rayTest(from, to, walk);
}

}  // namespace host::detail
