// The direct capsule sweeps against Bullet's own convex cast on the same shapes: they must
// agree on where the capsule stops, which way it is pushed and where it touches.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <glm/gtc/quaternion.hpp>

#include "host/physics/detail/bullet_math.h"
#include "host/physics/detail/capsule_sweep.h"

namespace {

using host::detail::SweepContact;
using host::detail::SweepOutcome;
using host::detail::toBt;
using host::detail::toGlm;
using host::detail::UprightCapsule;

// Box and YawedBox get the same shape; the test tells them apart only by the yaw in the object's
// world transform.
enum class Obstacle { Box, YawedBox, Sphere, Capsule, Compound };

// The start is the capsule's centre and delta its whole motion. The expected hit is checked
// against both sweeps. PastTheSide, for example, misses because the capsule runs along z = 2.5,
// while the box face at 2 plus the radius 0.4 reaches only 2.4.
struct SweepCase {
    const char* name;
    Obstacle obstacle;
    glm::vec3 from;
    glm::vec3 delta;
    bool hits;
};

// The caller owns the returned shape. For a compound, the second argument also receives a plain
// pointer into it so that the caller can add the children; for the other obstacles it is left as
// it was, so it must start as null.
std::unique_ptr<btCollisionShape> shapeOf(Obstacle o, btCompoundShape*& compound) {
    switch (o) {
        case Obstacle::Box:
        case Obstacle::YawedBox: return std::make_unique<btBoxShape>(btVector3(1.0f, 0.5f, 2.0f));
        case Obstacle::Sphere: return std::make_unique<btSphereShape>(0.7f);
        case Obstacle::Capsule: return std::make_unique<btCapsuleShape>(0.3f, 1.0f);
        case Obstacle::Compound: {
            auto c = std::make_unique<btCompoundShape>();
            compound = c.get();
            return c;
        }
    }
    return {};
}

/// Bullet's cast of the same capsule against one object.
bool bulletSweep(const btCapsuleShape& capsule, glm::vec3 from, glm::vec3 delta, btCollisionObject& object,
                 SweepContact& out) {
    // Both transforms have no rotation, so the cast is a pure translation and the capsule stays
    // upright, as the direct sweep assumes.
    const btVector3 a = toBt(from);
    const btVector3 b = toBt(from + delta);
    btCollisionWorld::ClosestConvexResultCallback cb(a, b);
    btCollisionWorld::objectQuerySingle(&capsule, btTransform(btQuaternion::getIdentity(), a),
                                        btTransform(btQuaternion::getIdentity(), b), &object,
                                        object.getCollisionShape(), object.getWorldTransform(), cb, 0.0f);
    // A miss leaves the output contact untouched, so callers may read it only after a true result.
    if (!cb.hasHit()) return false;
    // The fraction is a share of delta from 0 to 1, not a distance.
    out = {cb.m_closestHitFraction, toGlm(cb.m_hitNormalWorld.normalized()), toGlm(cb.m_hitPointWorld)};
    return true;
}

class CapsuleSweep : public ::testing::TestWithParam<SweepCase> {};

// Runs one motion through the direct sweep and through Bullet with the same shape and pose. Hit or
// miss is settled first, and the contacts are compared only when both hit.
TEST_P(CapsuleSweep, AgreesWithBulletsConvexCast) {
    const SweepCase c = GetParam();
    // The obstacle sits at (0, 1, 0); the capsule is the creatures' (r 0.4, h 1.8).
    btCompoundShape* compound = nullptr;
    std::unique_ptr<btCollisionShape> shape = shapeOf(c.obstacle, compound);
    // Both children point at this one box. A compound keeps pointers to its children and does not
    // own them, so the box has to live until the last sweep.
    btBoxShape part(btVector3(0.5f, 0.5f, 0.5f));
    if (compound) {
        compound->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(-1.0f, 0.0f, 0.0f)), &part);
        // The turn is about y, so the child's top stays level and the direct sweep can still
        // handle it.
        compound->addChildShape(btTransform(btQuaternion(btVector3(0, 1, 0), 0.6f), btVector3(1.0f, 0.0f, 0.0f)),
                                &part);
    }
    btCollisionObject object;
    object.setCollisionShape(shape.get());
    const float yaw = c.obstacle == Obstacle::YawedBox ? 0.5f : 0.0f;
    object.setWorldTransform(btTransform(btQuaternion(btVector3(0, 1, 0), yaw), btVector3(0.0f, 1.0f, 0.0f)));

    // Bullet takes the distance between the cap centres, 1.0, where the upright capsule takes half
    // of it, 0.5. With the radius 0.4 both reach 0.9 above and below the centre. Change the two
    // lines together, or the sweeps compare different bodies.
    const btCapsuleShape capsule(0.4f, 1.0f);
    const UprightCapsule upright{c.from, 0.5f, 0.4f};
    SweepContact direct;
    const SweepOutcome outcome =
        host::detail::sweepCapsule(upright, c.delta, *shape, object.getWorldTransform(), false, direct);
    // Unsupported must fail here, or in the cases that expect no hit it would pass for a miss.
    ASSERT_NE(outcome, SweepOutcome::Unsupported);
    SweepContact bullet;
    const bool bulletHits = bulletSweep(capsule, c.from, c.delta, object, bullet);
    // Bullet is checked against the table first, so a failure here points at the case and one on
    // the next line at the direct sweep.
    ASSERT_EQ(bulletHits, c.hits) << "the case itself";
    ASSERT_EQ(outcome == SweepOutcome::Hit, c.hits);
    if (!c.hits) return;
    // Bullet stops about a millimetre short; the direct sweep at the touch.
    const float length = glm::length(c.delta);
    // Fractions are turned into lengths so that the tolerance is 3 mm however long the motion is.
    // In DownOntoTheTop the feet start at 3.0 - 0.9 = 2.1 above a top at 1.5, so both should stop
    // after about 0.6.
    EXPECT_NEAR(direct.fraction * length, bullet.fraction * length, 3.0e-3f);
    // For unit vectors, a dot product of 0.995 allows about 5.7 degrees between them.
    EXPECT_GT(glm::dot(direct.normal, bullet.normal), 0.995f)
        << "normal " << direct.normal.x << " " << direct.normal.y << " " << direct.normal.z;
    EXPECT_NEAR(glm::length(direct.normal), 1.0f, 1.0e-4f);
    // Side on to a face the touching points form a line and either may pick any of it: the
    // two must lie on the same plane of contact, and near each other.
    const glm::vec3 apart = direct.point - bullet.point;
    EXPECT_LT(std::abs(glm::dot(apart, bullet.normal)), 5.0e-3f)
        << "point " << direct.point.x << " " << direct.point.y << " " << direct.point.z;
    EXPECT_LT(glm::length(apart), 0.25f);
}

// Box top at y = 1.5, faces at x = ±1, z = ±2; the capsule's centre is 0.9 above its feet.
INSTANTIATE_TEST_SUITE_P(
    Character, CapsuleSweep,
    ::testing::Values(
        SweepCase{"DownOntoTheTop", Obstacle::Box, {0.3f, 3.0f, 0.2f}, {0.0f, -1.0f, 0.0f}, true},
        SweepCase{"SidewaysIntoAFace", Obstacle::Box, {-2.0f, 1.2f, 0.5f}, {1.0f, 0.0f, 0.0f}, true},
        SweepCase{"SlantingOntoATopEdge", Obstacle::Box, {-1.8f, 3.0f, 0.0f}, {0.6f, -1.2f, 0.0f}, true},
        SweepCase{"IntoACorner", Obstacle::Box, {-2.0f, 3.2f, -3.0f}, {1.2f, -1.2f, 1.2f}, true},
        SweepCase{"UnderTheBottom", Obstacle::Box, {0.0f, -1.0f, 0.0f}, {0.0f, 0.8f, 0.0f}, true},
        SweepCase{"PastTheSide", Obstacle::Box, {-2.0f, 1.2f, 2.5f}, {3.0f, 0.0f, 0.0f}, false},
        SweepCase{"YawedFace", Obstacle::YawedBox, {-2.5f, 1.0f, 0.0f}, {1.5f, 0.0f, 0.0f}, true},
        SweepCase{"YawedTop", Obstacle::YawedBox, {0.5f, 3.0f, 0.5f}, {0.0f, -1.5f, 0.0f}, true},
        SweepCase{"SphereFromTheSide", Obstacle::Sphere, {-2.0f, 1.3f, 0.2f}, {1.5f, 0.0f, 0.0f}, true},
        SweepCase{"SphereFromAbove", Obstacle::Sphere, {0.2f, 3.5f, 0.0f}, {0.0f, -1.5f, 0.0f}, true},
        SweepCase{"SphereMissed", Obstacle::Sphere, {-2.0f, 1.0f, 1.2f}, {3.0f, 0.0f, 0.0f}, false},
        SweepCase{"CapsuleSideOn", Obstacle::Capsule, {-2.0f, 0.5f, 0.1f}, {1.5f, 0.0f, 0.0f}, true},
        SweepCase{"CapsuleCapOnCap", Obstacle::Capsule, {0.1f, 3.5f, 0.0f}, {0.0f, -1.5f, 0.0f}, true},
        SweepCase{"CompoundNearestChild", Obstacle::Compound, {-3.0f, 1.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, true},
        SweepCase{"CompoundTurnedChild", Obstacle::Compound, {1.2f, 3.0f, 0.3f}, {0.0f, -1.5f, 0.0f}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The shape number is an index into the array built in the test, so the two must be kept in the
// same order.
struct RayCase {
    const char* name;
    int shape;  // 0 box, 1 sphere, 2 capsule along z
    float tilt;  // radians about (1, 0, 1)
    glm::vec3 from;
    glm::vec3 delta;
    bool hits;
};

class ShapeRay : public ::testing::TestWithParam<RayCase> {};

// Casts one ray both ways against the same tilted shape. Unlike the upright capsule sweep, the ray
// is expected to handle a tilt about a slanting axis.
TEST_P(ShapeRay, AgreesWithBulletsRay) {
    const RayCase c = GetParam();
    const btBoxShape box(btVector3(1.0f, 0.5f, 2.0f));
    const btSphereShape sphere(0.7f);
    const btCapsuleShapeZ capsule(0.3f, 1.0f);
    const btCollisionShape* shapes[] = {&box, &sphere, &capsule};
    btCollisionObject object;
    // Bullet's setter takes a non-const pointer; the shape is only queried here, not changed.
    object.setCollisionShape(const_cast<btCollisionShape*>(shapes[c.shape]));
    object.setWorldTransform(btTransform(btQuaternion(btVector3(1, 0, 1).normalized(), c.tilt), btVector3(0, 1, 0)));

    SweepContact direct;
    const SweepOutcome outcome =
        host::detail::castRay(c.from, c.delta, *shapes[c.shape], object.getWorldTransform(), direct);
    const btVector3 a = toBt(c.from);
    const btVector3 b = toBt(c.from + c.delta);
    btCollisionWorld::ClosestRayResultCallback bullet(a, b);
    btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), a),
                                    btTransform(btQuaternion::getIdentity(), b), &object, object.getCollisionShape(),
                                    object.getWorldTransform(), bullet);
    ASSERT_EQ(bullet.hasHit(), c.hits) << "the case itself";
    // Comparing with exactly Hit or Miss also rejects Unsupported.
    ASSERT_EQ(outcome, c.hits ? SweepOutcome::Hit : SweepOutcome::Miss);
    if (!c.hits) return;
    // On a rounded end Bullet's ray stops a few millimetres short, its normal some degrees off.
    EXPECT_NEAR(direct.fraction * glm::length(c.delta), bullet.m_closestHitFraction * glm::length(c.delta), 5.0e-3f);
    // Looser than in the sweep test: 0.98 allows about 11.5 degrees.
    EXPECT_GT(glm::dot(direct.normal, toGlm(bullet.m_hitNormalWorld.normalized())), 0.98f);
}

INSTANTIATE_TEST_SUITE_P(
    Character, ShapeRay,
    ::testing::Values(RayCase{"BoxTopStraightDown", 0, 0.0f, {0.2f, 4.0f, 0.3f}, {0.0f, -5.0f, 0.0f}, true},
                      RayCase{"TiltedBoxFromTheSide", 0, 0.6f, {-4.0f, 1.2f, 0.1f}, {6.0f, 0.0f, 0.0f}, true},
                      RayCase{"TiltedBoxMissed", 0, 0.6f, {-4.0f, 5.0f, 0.1f}, {6.0f, 0.0f, 0.0f}, false},
                      RayCase{"InsideTheBoxStrikesNothing", 0, 0.0f, {0.0f, 1.0f, 0.0f}, {0.0f, -5.0f, 0.0f}, false},
                      RayCase{"SphereOffCentre", 1, 0.0f, {0.4f, 5.0f, -0.2f}, {0.0f, -5.0f, 0.0f}, true},
                      RayCase{"CapsuleAlongItsSide", 2, 0.3f, {-3.0f, 1.1f, 0.6f}, {6.0f, 0.0f, 0.0f}, true},
                      RayCase{"CapsuleEndOn", 2, 0.0f, {0.05f, 1.0f, 5.0f}, {0.0f, 0.0f, -5.0f}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Checks the rounded end against the exact geometry instead of Bullet, which permits a much
// tighter tolerance than the comparison above.
TEST(CapsuleSweepEdges, ARayStrikesARoundedEndWhereItCurves) {
    const btCapsuleShapeZ capsule(0.3f, 1.0f);  // ends at z = ±0.5
    SweepContact hit;
    ASSERT_EQ(host::detail::castRay({0.05f, 0.0f, 5.0f}, {0.0f, 0.0f, -5.0f}, capsule, btTransform::getIdentity(), hit),
              SweepOutcome::Hit);
    // The end is a sphere of radius 0.3 centred at z = 0.5. A ray 0.05 off the axis meets it at
    // 0.5 + sqrt(0.3² - 0.05²), about 0.796.
    const float z = 0.5f + std::sqrt(0.09f - 0.0025f);
    EXPECT_NEAR(hit.point.z, z, 1.0e-5f);
    // A sphere's normal is the offset from its centre divided by the radius, here about 0.167 in
    // x.
    EXPECT_NEAR(hit.normal.x, 0.05f / 0.3f, 1.0e-4f);
}

// One resting pose is swept along, away from and into the floor. Touching alone must not count as
// a hit, or a standing character could neither walk nor jump.
TEST(CapsuleSweepEdges, StartingInContactOnlyMovingIntoItStops) {
    const btBoxShape floor(btVector3(5.0f, 0.5f, 5.0f));
    const btTransform pose(btQuaternion::getIdentity(), btVector3(0.0f, -0.5f, 0.0f));  // top at y = 0
    // The centre height 0.9 is 0.5 + 0.4, so the capsule touches the floor with no gap and no
    // overlap.
    const UprightCapsule resting{{0.0f, 0.9f, 0.0f}, 0.5f, 0.4f};                       // feet on the top
    SweepContact hit;
    EXPECT_EQ(host::detail::sweepCapsule(resting, {0.5f, 0.0f, 0.0f}, floor, pose, true, hit), SweepOutcome::Miss)
        << "along the floor it rests on";
    EXPECT_EQ(host::detail::sweepCapsule(resting, {0.0f, 0.5f, 0.0f}, floor, pose, true, hit), SweepOutcome::Miss)
        << "off it";
    ASSERT_EQ(host::detail::sweepCapsule(resting, {0.0f, -0.5f, 0.0f}, floor, pose, true, hit), SweepOutcome::Hit);
    // The capsule already touches, so it may not travel any part of the motion, and the normal
    // points up out of the floor.
    EXPECT_EQ(hit.fraction, 0.0f);
    EXPECT_GT(hit.normal.y, 0.999f);
}

// Unsupported is an answer of its own, distinct from Miss, so that a caller can tell when to use
// Bullet's cast instead.
TEST(CapsuleSweepEdges, TiltedAndTerrainShapesAreLeftToBullet) {
    SweepContact hit;
    const UprightCapsule capsule{{0.0f, 3.0f, 0.0f}, 0.5f, 0.4f};
    const btBoxShape ramp(btVector3(4.0f, 0.5f, 2.0f));
    // A turn of 0.35 radians about z leans the top by about 20 degrees, unlike the yaw in the
    // cases above, which keeps it level.
    const btTransform tilted(btQuaternion(btVector3(0, 0, 1), 0.35f), btVector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(host::detail::sweepCapsule(capsule, {0.0f, -2.0f, 0.0f}, ramp, tilted, true, hit),
              SweepOutcome::Unsupported);
    const btCapsuleShapeX lying(0.3f, 1.0f);
    EXPECT_EQ(host::detail::sweepCapsule(capsule, {0.0f, -2.0f, 0.0f}, lying, btTransform::getIdentity(), true, hit),
              SweepOutcome::Unsupported);
    // A capsule along x turned to stand up is upright after all.
    const btTransform standing(btQuaternion(btVector3(0, 0, 1), SIMD_HALF_PI), btVector3(0.0f, 0.0f, 0.0f));
    // The quarter turn brings the capsule's x axis onto y. Its top is then at 0.5 + 0.3 = 0.8 and
    // the swept feet start at 2.1, so the gap of 1.3 lies within the motion of 2.
    EXPECT_EQ(host::detail::sweepCapsule(capsule, {0.0f, -2.0f, 0.0f}, lying, standing, true, hit), SweepOutcome::Hit);
    float heights[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // The terrain shape reads the heights through the pointer and keeps no copy, so the array must
    // outlive it.
    const btHeightfieldTerrainShape field(2, 2, heights, 0.0f, 1.0f, 1, false);
    EXPECT_EQ(host::detail::sweepCapsule(capsule, {0.0f, -2.0f, 0.0f}, field, btTransform::getIdentity(), true, hit),
              SweepOutcome::Unsupported);
}

}  // namespace
