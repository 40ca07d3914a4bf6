#pragma once
// The world's ray: Bullet's broadphase walk, with boxes, spheres and capsules struck directly
// instead of through its generic convex cast (other shapes still go through Bullet's).

#include <btBulletDynamicsCommon.h>

#include "host/physics/detail/query_filters.h"

namespace host::detail {

/// What `world.rayTest(from, to, result)` reports, found the cheaper way.
void closestRay(btCollisionWorld& world, const btVector3& from, const btVector3& to, ClosestRay& result);

}  // namespace host::detail
