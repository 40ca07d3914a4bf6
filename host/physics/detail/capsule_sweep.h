#pragma once
// Sweeps of an upright capsule against single shapes, worked out directly for the shapes the
// game builds (boxes and capsules standing upright, spheres) instead of through Bullet's
// generic convex cast. Shapes are taken as Bullet sees them: a box is its inner box rounded
// by its margin.

#include <btBulletDynamicsCommon.h>
#include <glm/glm.hpp>

namespace host::detail {

/// A capsule whose axis is the world's up: a vertical segment of half length `halfSegment`
/// about `centre`, rounded by `radius`.
struct UprightCapsule {
    glm::vec3 centre{0.0f};
    float halfSegment = 0.0f;
    float radius = 0.0f;
};

struct SweepContact {
    /// Share of the motion made before touching; 0 when it starts touching.
    float fraction = 1.0f;
    /// Unit normal on the struck shape, facing the capsule.
    glm::vec3 normal{0.0f};
    /// The touching point on the struck shape's surface.
    glm::vec3 point{0.0f};
};

enum class SweepOutcome { Miss, Hit, Unsupported };

/// Sweeps `capsule` by `delta` against `shape` placed at `pose`. Unsupported means the shape
/// (or its turn) has no direct sweep here and the caller must use Bullet's. With
/// `skipGlancing`, surfaces the motion leaves or grazes are no hit, as for Bullet's sweeps.
[[nodiscard]] SweepOutcome sweepCapsule(const UprightCapsule& capsule, glm::vec3 delta, const btCollisionShape& shape,
                                        const btTransform& pose, bool skipGlancing, SweepContact& out);

/// A ray from `from` by `delta` against one convex `shape` placed at `pose` (its margin
/// included, as Bullet's ray sees it). A ray that starts inside strikes nothing. Unsupported
/// for shapes other than boxes, spheres and capsules (compounds included).
[[nodiscard]] SweepOutcome castRay(glm::vec3 from, glm::vec3 delta, const btCollisionShape& shape,
                                   const btTransform& pose, SweepContact& out);

}  // namespace host::detail
