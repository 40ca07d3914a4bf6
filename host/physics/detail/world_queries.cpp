// PhysicsWorld::Impl: what the world answers: ray casts, sphere casts, the collider behind a
// Bullet object, velocities at a point and bounds.

#include "host/physics/detail/world_impl.h"

#include <algorithm>

#include "host/physics/character_controller.h"
#include "host/physics/detail/bullet_math.h"
#include "host/physics/detail/ray_cast.h"
#include "host/physics/rigid_body.h"
#include "host/scene/scene_object.h"

namespace host {

using detail::BodyState;
using detail::ColliderBody;
using detail::isFinite;
using detail::Role;
using detail::toBt;
using detail::toGlm;

namespace {

// Queries longer than this are cut: Bullet's ray arithmetic is float.
constexpr float kMaxQueryDistance = 1.0e6f;

// What a query reports about the collider it struck.
RayHit hitOn(const ColliderBody& c, glm::vec3 point, glm::vec3 normal, float distance) {
    RayHit hit;
    hit.point = point;
    hit.normal = glm::normalize(normal);
    hit.distance = distance;
    hit.collider = Handle<Collider>(c.self);
    hit.rigidBody = Handle<RigidBody>(c.body ? c.body->self : nullptr);
    hit.object = c.self->object().handle();
    return hit;
}

}  // namespace

// The hit comes back as a fraction of the segment, so the direction is normalised first and
// fraction times distance is metres. With direction (0,0,5) and maxDistance 20 the ray ends 20 m
// along z, and a fraction of 0.25 is reported as 5 m.
std::optional<RayHit> PhysicsWorld::Impl::raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                                  const detail::QueryFilter& f) {
    const float length = glm::length(direction);
    // The negated comparisons also refuse NaN, which a plain `<=` would let through. An infinite
    // maxDistance passes and is cut to kMaxQueryDistance below.
    if (!isFinite(origin) || !isFinite(direction) || !(length > 1.0e-12f) || !(maxDistance > 0.0f)) return {};
    const float distance = std::min(maxDistance, kMaxQueryDistance);
    // Has to come before the cast: the sync can add, move or remove Bullet objects, and it also
    // writes the moverLayers read below.
    ensureSynced();
    const btVector3 from = toBt(origin);
    const btVector3 to = toBt(origin + direction / length * distance);
    detail::ClosestRay ray(from, to, f);
    // The last argument is true when no layer in the mask held a mover at the last sync.
    detail::closestRay(*world, from, to, ray, (f.mask & moverLayers) == 0);
    if (!ray.hasHit()) return {};
    ColliderBody* c = colliderOf(ray.m_collisionObject, ray.childIndex);
    if (!c) return {};
    return hitOn(*c, toGlm(ray.m_hitPointWorld), toGlm(ray.m_hitNormalWorld), ray.m_closestHitFraction * distance);
}

std::optional<RayHit> PhysicsWorld::Impl::sphereCast(glm::vec3 origin, float radius, glm::vec3 direction,
                                                     float maxDistance, const detail::QueryFilter& f) {
    if (!isFinite(radius) || radius < 0.0f) return {};
    // A zero radius skips the sweep; raycast makes its own checks of the other arguments.
    if (radius == 0.0f) return raycast(origin, direction, maxDistance, f);
    const float length = glm::length(direction);
    if (!isFinite(origin) || !isFinite(direction) || !(length > 1.0e-12f) || !(maxDistance > 0.0f)) return {};
    const float distance = std::min(maxDistance, kMaxQueryDistance);
    ensureSynced();
    const btVector3 from = toBt(origin);
    const btVector3 to = toBt(origin + direction / length * distance);
    btSphereShape sphere(radius);
    detail::ClosestSweep sweep(from, to, f);
    world->convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from),
                           btTransform(btQuaternion::getIdentity(), to), sweep, 0.0f);
    if (!sweep.hasHit()) return {};
    ColliderBody* c = colliderOf(sweep.m_hitCollisionObject, sweep.childIndex);
    if (!c) return {};
    // The fraction measures the centre's travel, while the point lies on the struck surface. A
    // sphere of radius 0.5 dropped from height 10 over ground at 0 with maxDistance 20 stops at
    // fraction 0.475: distance 9.5, point at height 0.
    return hitOn(*c, toGlm(sweep.m_hitPointWorld), toGlm(sweep.m_hitNormalWorld), sweep.m_closestHitFraction * distance);
}

// ---- lookups ----

ColliderBody* PhysicsWorld::Impl::colliderOf(const btCollisionObject* o, int childIndex) const {
    // Standalone objects carry their collider in the info; a rigid body carries its BodyState, and
    // the child index then picks the collider. Callers must handle null: leaveRole blanks a
    // child's slot until the body is rebuilt.
    const detail::ObjectInfo* info = detail::infoOf(o);
    if (!info) return nullptr;
    if (info->collider) return info->collider;
    if (!info->body) return nullptr;
    const BodyState& b = *info->body;
    // A direct body has one shape and no compound, so the child index means nothing here.
    if (b.direct) return b.children.empty() ? nullptr : b.children.front();
    if (childIndex < 0 || childIndex >= static_cast<int>(b.children.size())) return nullptr;
    return b.children[static_cast<std::size_t>(childIndex)];
}

glm::vec3 PhysicsWorld::Impl::velocityAt(const ColliderBody& c, glm::vec3 point) const {
    if (c.role == Role::Character) return static_cast<const CharacterController&>(*c.self).velocity();
    // Statics and triggers count as at rest, even when game code moves them.
    if (c.role != Role::Child || !c.body || !c.body->body) return glm::vec3(0.0f);
    const BodyState& b = *c.body;
    if (b.kinematic) {
        const btRigidBody& body = *b.body;
        return toGlm(body.getVelocityInLocalPoint(toBt(point) - body.getCenterOfMassPosition()));
    }
    // Velocity at an offset from the centre is v + w × r, taken from the stored pre-values, not
    // Bullet's current ones. At rest but spinning (0,0,2), a point 3 m along x moves at (0,6,0).
    return b.preVelocity + glm::cross(b.preAngular, point - b.preCentre);
}

// Does not sync, so it reports the shapes and poses Bullet holds now. A collider with no object or
// body in place gets default Bounds.
Bounds PhysicsWorld::Impl::boundsOf(const ColliderBody& c) {
    btVector3 lo(0, 0, 0), hi(0, 0, 0);
    if (detail::isStandalone(c.role) && c.object) {
        c.object->getCollisionShape()->getAabb(c.object->getWorldTransform(), lo, hi);
    } else if (c.role == Role::Child && c.body && c.body->body && c.childIndex >= 0) {
        const BodyState& b = *c.body;
        const btTransform& t = b.body->getWorldTransform();
        if (b.direct) {
            c.shape->shape->getAabb(t, lo, hi);
        } else if (c.childIndex < b.compound->getNumChildShapes()) {
            // A compound child's pose is relative to the body, so the body's transform goes on the
            // left.
            c.shape->shape->getAabb(t * b.compound->getChildTransform(c.childIndex), lo, hi);
        }
    } else {
        return {};
    }
    return {toGlm(lo), toGlm(hi)};
}

}  // namespace host
