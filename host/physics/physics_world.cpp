/*
 * Forwards the public physics interface to Impl, which owns the Bullet side. Queries pack their
 * layer mask into a QueryFilter before handing over. They are const here, yet may still run a sync
 * inside Impl, because constness stops at the m_impl pointer.
 */
#include "host/physics/physics_world.h"

#include "host/physics/detail/world_impl.h"

namespace host {

PhysicsWorld::PhysicsWorld(Services& services, const LayerTable& layers)
    : m_impl(std::make_unique<Impl>(services, layers)) {}

// Defaulted here because unique_ptr can only delete Impl where its type is complete.
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::advance(float gameDeltaSeconds) { m_impl->advance(gameDeltaSeconds); }

std::optional<RayHit> PhysicsWorld::raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, LayerMask mask,
                                            bool hitTriggers) const {
    detail::QueryFilter filter;
    filter.mask = mask.bits;
    filter.hitTriggers = hitTriggers;
    return m_impl->raycast(origin, direction, maxDistance, filter);
}

std::optional<RayHit> PhysicsWorld::sphereCast(glm::vec3 origin, float radius, glm::vec3 direction, float maxDistance,
                                               LayerMask mask) const {
    detail::QueryFilter filter;
    filter.mask = mask.bits;
    return m_impl->sphereCast(origin, radius, direction, maxDistance, filter);
}

bool PhysicsWorld::lineOfSightBlocked(glm::vec3 a, glm::vec3 b, LayerMask mask) const {
    const float distance = glm::length(b - a);
    // Points that coincide, or a NaN distance, count as not blocked; there is no direction to cast
    // along.
    if (!(distance > 1.0e-6f)) return false;
    detail::QueryFilter filter;
    filter.mask = mask.bits;
    // The cast is as long as the segment, so a collider beyond b does not block. The direction
    // needs no normalising, as Impl::raycast does that.
    return m_impl->raycast(a, b - a, distance, filter).has_value();
}

void PhysicsWorld::setGravity(glm::vec3 metresPerSecond2) { m_impl->setGravity(metresPerSecond2); }

glm::vec3 PhysicsWorld::gravity() const { return m_impl->gravity; }

bool PhysicsWorld::layersCollide(int a, int b) const { return m_impl->layers.collide(a, b); }

std::uint64_t PhysicsWorld::stepCount() const { return m_impl->steps; }

void PhysicsWorld::setMoveThreads(int threads, int fewestMovesToSpread) {
    m_impl->moves.setThreads(threads, fewestMovesToSpread);
}

int PhysicsWorld::moveThreads() const { return m_impl->moves.threads(); }

}  // namespace host
