/*
 * Drives single rigid bodies through forces, switches, teleports and bad input, and checks their
 * motion against hand-worked numbers for a 0.02 s step. Gravity is off in most setups so that the
 * velocity comes from the test's own calls. Some calls take effect as soon as they are made and
 * are read back without stepping, while a continuous force needs a step to turn into speed. Moving
 * an object's transform is the game's way of placing its body, and the next step starts from
 * there. Invalid values are logged and leave the body's state as it was.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/host/physics/physics_fixture.h"

namespace {

using namespace physics_test;
using host::ForceMode;

// A default box is a unit cube, which the spin figures below rely on. Gravity is switched off
// while the body is being set up, so it does not fall even in its first step.
RigidBody& floatingCrate(Harness& h, const std::string& name, glm::vec3 position, float mass = 1.0f) {
    SceneObject& o = object(h, name, position);
    o.addComponent<BoxCollider>();
    return o.addComponent<RigidBody>([&](RigidBody& b) {
        b.mass = mass;
        b.useGravity = false;
    });
}

struct ForceCase {
    const char* name;
    ForceMode mode;
    float mass;
    float amount;
    float expectedSpeed;  // after the one step the force was added for
};

class RigidBodyForceModes : public ::testing::TestWithParam<ForceCase> {};

TEST_P(RigidBodyForceModes, ChangeVelocityByMassAsTheModeSays) {
    const ForceCase c = GetParam();
    Harness h;
    RigidBody& body = floatingCrate(h, "Crate", glm::vec3(0.0f), c.mass);
    // One step goes by first, so the body is already in motion with the world when the force is
    // added.
    stepPhysics(h, 1);
    body.addForce(glm::vec3(c.amount, 0.0f, 0.0f), c.mode);
    stepPhysics(h, 1);
    EXPECT_NEAR(body.velocity().x, c.expectedSpeed, 1e-4f);
    // Had the force stayed on, these three steps would have raised the speed further.
    stepPhysics(h, 3);
    EXPECT_NEAR(body.velocity().x, c.expectedSpeed, 1e-4f) << "a force added once acts for one step only";
    EXPECT_NEAR(body.velocity().y, 0.0f, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(
    RigidBody, RigidBodyForceModes,
    ::testing::Values(ForceCase{"Force1kg", ForceMode::Force, 1.0f, 50.0f, 1.0f},
                      ForceCase{"Force2kg", ForceMode::Force, 2.0f, 50.0f, 0.5f},
                      ForceCase{"Acceleration1kg", ForceMode::Acceleration, 1.0f, 50.0f, 1.0f},
                      ForceCase{"Acceleration2kg", ForceMode::Acceleration, 2.0f, 50.0f, 1.0f},
                      ForceCase{"Impulse1kg", ForceMode::Impulse, 1.0f, 1.0f, 1.0f},
                      ForceCase{"Impulse2kg", ForceMode::Impulse, 2.0f, 1.0f, 0.5f},
                      ForceCase{"VelocityChange1kg", ForceMode::VelocityChange, 1.0f, 1.0f, 1.0f},
                      ForceCase{"VelocityChange2kg", ForceMode::VelocityChange, 2.0f, 1.0f, 1.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RigidBody, ContinuousForceIsAppliedEveryStepFromThePhysicsStep) {
    // Adds its force again on each step, since a force is used up by the step that follows it.
    struct Thruster : host::Component {
        void onPhysicsStep() override { object().getComponent<RigidBody>()->addForce(glm::vec3(0, 0, 10)); }
    };
    Harness h;
    RigidBody& body = floatingCrate(h, "Crate", glm::vec3(0.0f), 2.0f);
    body.object().addComponent<Thruster>();
    stepPhysics(h, 1);  // its first frame comes before the thruster runs
    // The change is measured from here, so whatever the first step contributed does not matter.
    const float before = body.velocity().z;
    stepPhysics(h, 10);
    // 10 N on 2 kg is 5 m/s², or 0.1 m/s per step, which makes 1 m/s after ten steps.
    EXPECT_NEAR(body.velocity().z - before, 10.0f / 2.0f * 0.02f * 10.0f, 1e-4f);
}

TEST(RigidBody, RelativeForceAndForceAtPointUseTheBodyFrame) {
    Harness h;
    RigidBody& turned = floatingCrate(h, "Turned", glm::vec3(0.0f));
    turned.object().transform().setRotation(host::eulerDegrees(glm::vec3(0.0f, 90.0f, 0.0f)));
    // A velocity change shows at once, so the checks below need no step.
    turned.addRelativeForce(glm::vec3(0.0f, 0.0f, 1.0f), ForceMode::VelocityChange);
    EXPECT_NEAR(turned.velocity().x, 1.0f, 1e-4f) << "local forward is world +x after a 90° yaw";
    EXPECT_NEAR(turned.velocity().z, 0.0f, 1e-4f);

    RigidBody& spun = floatingCrate(h, "Spun", glm::vec3(5.0f, 0.0f, 0.0f));
    spun.addForceAtPosition(glm::vec3(0.0f, 0.0f, 1.0f), glm::vec3(5.0f, 0.0f, 0.0f), ForceMode::Impulse);
    EXPECT_NEAR(glm::length(spun.angularVelocity()), 0.0f, 1e-5f) << "through the centre of mass: no spin";
    // Adds to the first impulse: the two together give 2 m/s along z, while the spin comes from
    // this one alone because it strikes 0.5 m off centre.
    spun.addForceAtPosition(glm::vec3(0.0f, 0.0f, 1.0f), glm::vec3(5.5f, 0.0f, 0.0f), ForceMode::Impulse);
    // A unit cube of 1 kg has I = 1/6; r × J = (0.5, 0, 0) × (0, 0, 1) = (0, -0.5, 0).
    EXPECT_NEAR(spun.angularVelocity().y, -0.5f * 6.0f, 1e-3f);
    EXPECT_NEAR(spun.velocity().z, 2.0f, 1e-4f);
    // With ω = (0, -3, 0) and r = (0.5, 0, 0), ω × r is (0, 0, 1.5), so the edge moves at 3.5 m/s.
    const glm::vec3 edge = spun.pointVelocity(glm::vec3(5.5f, 0.0f, 0.0f));
    EXPECT_NEAR(edge.z, 2.0f + 3.0f * 0.5f, 1e-3f) << "v + ω × r at the struck edge";

    spun.addTorque(glm::vec3(0.0f, 1.0f, 0.0f), ForceMode::VelocityChange);
    // As a velocity change the torque ignores inertia: -3 + 1 = -2. Divided by an inertia of 1/6
    // it would have added 6 instead.
    EXPECT_NEAR(spun.angularVelocity().y, -2.0f, 1e-3f);
}

TEST(RigidBody, KinematicSwitchedToDynamicFalls) {
    Harness h;
    SceneObject& yacht = object(h, "Yacht", glm::vec3(0.0f, 5.0f, 0.0f));
    yacht.addComponent<BoxCollider>();
    RigidBody& body = yacht.addComponent<RigidBody>([](RigidBody& b) { b.isKinematic = true; });
    stepPhysics(h, 20);
    EXPECT_EQ(yacht.transform().position().y, 5.0f) << "kinematic: gravity does not move it";

    body.setKinematic(false);
    stepPhysics(h, 25);  // half a second
    // Free fall for 0.5 s covers about 1.23 m. The 0.1 m tolerance allows for a fall made of
    // separate steps, which does not match the continuous formula exactly.
    EXPECT_NEAR(yacht.transform().position().y, 5.0f - 0.5f * 9.81f * 0.25f, 0.1f);
    EXPECT_LT(body.velocity().y, -4.0f);

    body.setKinematic(true);
    // Read right after the switch and compared exactly, so even a small drift from the earlier
    // fall would fail.
    const float held = yacht.transform().position().y;
    stepPhysics(h, 10);
    EXPECT_EQ(yacht.transform().position().y, held) << "and back: it stops where it was";
}

TEST(RigidBody, KinematicBodyFollowsItsObjectAndCarriesItsVelocity) {
    Harness h;
    SceneObject& lift = object(h, "Lift", glm::vec3(0.0f));
    lift.addComponent<BoxCollider>([](BoxCollider& b) { b.size = glm::vec3(4.0f, 0.5f, 4.0f); });
    RigidBody& body = lift.addComponent<RigidBody>([](RigidBody& b) { b.isKinematic = true; });
    for (int i = 1; i <= 5; ++i) {
        // The move comes before the step that has to pick it up. 0.1 m in 0.02 s makes 5 m/s, a
        // velocity the body must work out itself because the test does not set one.
        lift.transform().setPosition(glm::vec3(0.1f * static_cast<float>(i), 0.0f, 0.0f));
        stepPhysics(h, 1);
    }
    EXPECT_NEAR(body.worldCenterOfMass().x, 0.5f, 1e-5f);
    EXPECT_NEAR(body.velocity().x, 0.1f / 0.02f, 1e-3f) << "the speed it was moved at";
    const auto hit = h.runtime().physics().raycast(glm::vec3(0.5f, 5.0f, 0.0f), glm::vec3(0, -1, 0), 10.0f,
                                                   host::LayerMask::all());
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->rigidBody.get(), &body);
}

TEST(RigidBody, GravitySwitchOffKeepsItFloatingAndOnAgainDrops) {
    Harness h;
    SceneObject& buoy = object(h, "Buoy", glm::vec3(0.0f, 3.0f, 0.0f));
    buoy.addComponent<host::SphereCollider>();
    RigidBody& body = buoy.addComponent<RigidBody>();
    // Switched off before the first step, so the body has no speed yet and the height can be
    // compared exactly after two seconds.
    body.setUseGravity(false);
    stepPhysics(h, 100);
    EXPECT_EQ(buoy.transform().position().y, 3.0f);
    EXPECT_EQ(body.velocity(), glm::vec3(0.0f));
    body.setUseGravity(true);
    stepPhysics(h, 10);
    EXPECT_LT(buoy.transform().position().y, 3.0f);
}

TEST(RigidBody, WorldGravityReachesSleepingBodies) {
    Harness h;
    box(h, "Ground", glm::vec3(0.0f, -0.5f, 0.0f), glm::vec3(20.0f, 1.0f, 20.0f));
    SceneObject& crate = object(h, "Crate", glm::vec3(0.0f, 0.5f, 0.0f));
    crate.addComponent<BoxCollider>();
    crate.addComponent<RigidBody>();
    stepPhysics(h, 200);  // long enough to fall asleep on the ground
    // Gravity now points up, and a body that stayed asleep would not notice. Once awake, the crate
    // rises about 0.8 m in 0.4 s from a height of 0.5, clear of the 1 m limit.
    h.runtime().physics().setGravity(glm::vec3(0.0f, 9.81f, 0.0f));
    stepPhysics(h, 20);
    EXPECT_GT(crate.transform().position().y, 1.0f);
}

TEST(RigidBody, FreezeRotationAndDrag) {
    Harness h;
    RigidBody& frozen = floatingCrate(h, "Frozen", glm::vec3(0.0f));
    frozen.setFreezeRotation(true);
    // The same off-centre push gave the free crate above a spin of 3 rad/s.
    frozen.addForceAtPosition(glm::vec3(0.0f, 0.0f, 1.0f), glm::vec3(0.5f, 0.0f, 0.0f), ForceMode::Impulse);
    stepPhysics(h, 5);
    EXPECT_EQ(frozen.angularVelocity(), glm::vec3(0.0f));
    EXPECT_EQ(frozen.object().transform().rotation(), glm::quat(1, 0, 0, 0));

    RigidBody& dragged = floatingCrate(h, "Dragged", glm::vec3(10.0f, 0.0f, 0.0f));
    dragged.setDrag(1.0f);
    dragged.setVelocity(glm::vec3(10.0f, 0.0f, 0.0f));
    stepPhysics(h, 1);
    // Drag divides the speed by 1 + drag × dt, giving 9.8039. Multiplying by 1 - 0.02 would give
    // 9.8, and the tolerance is tight enough to tell the two apart.
    EXPECT_NEAR(dragged.velocity().x, 10.0f / (1.0f + 0.02f), 1e-3f);
}

TEST(RigidBody, ColliderOffsetsSetTheCentreOfMass) {
    Harness h;
    SceneObject& o = object(h, "Hull", glm::vec3(1.0f, 0.0f, 0.0f));
    o.addComponent<BoxCollider>([](BoxCollider& b) { b.center = glm::vec3(0.0f, 1.0f, 0.0f); });
    SceneObject& mast = object(h, "Mast", glm::vec3(1.0f, 0.0f, 2.0f), &o);
    mast.addComponent<BoxCollider>();  // same volume, one metre forward... at z = 2
    // The body is added after both colliders, so its centre of mass covers them from the start.
    // Their centres are (1, 1, 0) and (1, 0, 2); with equal volumes the mean is (1, 0.5, 1).
    RigidBody& body = o.addComponent<RigidBody>([](RigidBody& b) { b.useGravity = false; });
    const glm::vec3 com = body.worldCenterOfMass();
    EXPECT_NEAR(com.x, 1.0f, 1e-4f);
    EXPECT_NEAR(com.y, 0.5f, 1e-4f);
    EXPECT_NEAR(com.z, 1.0f, 1e-4f);
    stepPhysics(h, 5);
    // The body's centre lies a metre from the object's origin along z, so mixing the two up when
    // writing the transform back would show here.
    EXPECT_NEAR(o.transform().position().x, 1.0f, 1e-5f) << "the object stays where it was, not moved to the centre";
    EXPECT_NEAR(o.transform().position().z, 0.0f, 1e-5f);
}

TEST(RigidBody, TeleportingTheObjectMovesTheBody) {
    Harness h;
    RigidBody& body = floatingCrate(h, "Crate", glm::vec3(0.0f));
    body.setVelocity(glm::vec3(1.0f, 0.0f, 0.0f));
    stepPhysics(h, 5);
    // Replaces the distance covered so far. The next step adds 1 m/s × 0.02 s to the new place,
    // hence 50.02.
    body.object().transform().setPosition(glm::vec3(50.0f, 0.0f, 0.0f));
    stepPhysics(h, 1);
    EXPECT_NEAR(body.object().transform().position().x, 50.02f, 1e-4f) << "moved from where the game put it";
    EXPECT_NEAR(body.velocity().x, 1.0f, 1e-5f) << "keeping its velocity";
}

TEST(RigidBody, TurnedOffBodyLeavesTheWorldAndComesBack) {
    Harness h;
    RigidBody& body = floatingCrate(h, "Crate", glm::vec3(0.0f, 0.0f, 5.0f));
    // Cast again after each switch with no step in between, so leaving and rejoining the world
    // must take effect at once.
    const auto ray = [&] {
        return h.runtime().physics().raycast(glm::vec3(0.0f), glm::vec3(0, 0, 1), 10.0f, host::LayerMask::all());
    };
    ASSERT_TRUE(ray());
    body.object().setActive(false);
    EXPECT_FALSE(ray());
    // Out of the world, the body reads as standing still.
    EXPECT_EQ(body.velocity(), glm::vec3(0.0f));
    body.object().setActive(true);
    EXPECT_TRUE(ray());
}

TEST(RigidBody, NotANumberAndBadMassAreLoggedAndIgnored) {
    Harness h;
    RigidBody& body = floatingCrate(h, "Crate", glm::vec3(0.0f));
    const float nan = std::nanf("");
    // A good velocity goes in first, so the test can see that the bad calls below leave it
    // untouched rather than clearing it.
    body.setVelocity(glm::vec3(1.0f, 0.0f, 0.0f));
    body.addForce(glm::vec3(nan, 0.0f, 0.0f));
    body.addForce(glm::vec3(nan, 0.0f, 0.0f));
    body.setVelocity(glm::vec3(0.0f, nan, 0.0f));
    // Infinity is refused just as NaN is.
    body.addTorque(glm::vec3(0.0f, 0.0f, INFINITY), ForceMode::Impulse);
    stepPhysics(h, 2);
    EXPECT_EQ(body.velocity(), glm::vec3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(body.angularVelocity(), glm::vec3(0.0f));
    EXPECT_TRUE(h.logged("RigidBody on /Crate: force (nan, 0, 0) is not a number; ignored"));
    // Four bad calls of three kinds share one line. This count has to come before the mass and
    // transform checks, which log lines of their own.
    EXPECT_EQ(h.log().size(), 1u) << "one line, not one per call";

    body.setMass(-2.0f);
    EXPECT_TRUE(h.logged("RigidBody on /Crate: mass -2 is not positive; using 1 kg"));
    body.addForce(glm::vec3(50.0f, 0.0f, 0.0f));
    stepPhysics(h, 1);
    // 50 N on 1 kg adds 1 m/s in one step to the 1 m/s it already had.
    EXPECT_NEAR(body.velocity().x, 2.0f, 1e-4f) << "still 1 kg";

    // The bad position stays on the object while the body keeps its last good one, until the
    // transform is set again.
    body.object().transform().setPosition(glm::vec3(nan));
    stepPhysics(h, 2);
    EXPECT_TRUE(h.logged("RigidBody on /Crate was moved to a transform that is not a number; it stays where it was"));
    body.object().transform().setPosition(glm::vec3(3.0f, 0.0f, 0.0f));
    stepPhysics(h, 1);
    // The body still moves at 2 m/s, so one step from x = 3 brings it to 3.04.
    EXPECT_NEAR(body.worldCenterOfMass().x, 3.0f + 2.0f * 0.02f, 1e-4f) << "a good transform later is taken";
}

}  // namespace
