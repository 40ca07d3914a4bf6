#pragma once
// The world's ray: Bullet's broadphase walk, with boxes, spheres and capsules struck directly
// instead of through its generic convex cast (other shapes still go through Bullet's).

#include <btBulletDynamicsCommon.h>

#include "host/physics/detail/query_filters.h"

namespace host::detail {

/// What `world.rayTest(from, to, result)` reports, found the cheaper way. `stillOnly`: the
/// ray's layers have nothing among the broadphase's movers, so only its still set is walked.
void closestRay(btCollisionWorld& world, const btVector3& from, const btVector3& to, ClosestRay& result,
                bool stillOnly);

/// The ray against one object the broadphase (or a gathering) found, as Bullet's
/// rayTestSingle strikes it; only a closer hit changes `result`. Reads the object only.
void rayAgainstObject(const btCollisionObject& o, const btVector3& from, const btVector3& to, ClosestRay& result);

}  // namespace host::detail
