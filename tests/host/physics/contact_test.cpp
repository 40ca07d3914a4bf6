/*
 * Checks the contact moments that objects hear: begin, stay and end, with their velocity, normals
 * and impulse. Each test puts Moments components on the objects of interest, steps the world and
 * then reads back what they recorded, in several tests from both sides of a pair. The expected
 * signs follow one rule: relative velocity is the listener's minus the other's, and normals point
 * from the other object to the listener. Static pairs must stay silent, and a touch on a child's
 * collider is heard by the child and by the object holding its body.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/host/physics/physics_fixture.h"

namespace {

using namespace physics_test;

// Ground: a static 20 m slab whose top is at y = 0.
BoxCollider& ground(Harness& h) { return box(h, "Ground", glm::vec3(0.0f, -0.5f, 0.0f), glm::vec3(20.0f, 1.0f, 20.0f)); }

TEST(PhysicsContacts, FallingBoxBeginsWithItsImpactVelocityAndNormals) {
    Harness h;
    Moments& groundHeard = ground(h).object().addComponent<Moments>();
    const float drop = 5.0f;  // from the box's bottom face to the ground
    // Half a metre is the crate's half height, so its bottom face starts 5 m up. The fall lasts
    // sqrt(2 * 5 / 9.81), about 1.01 s, and the remaining steps let it come to rest.
    SceneObject& crate = object(h, "Crate", glm::vec3(0.0f, drop + 0.5f, 0.0f));
    crate.addComponent<BoxCollider>();
    crate.addComponent<RigidBody>();
    Moments& crateHeard = crate.addComponent<Moments>();
    stepPhysics(h, 80);

    ASSERT_EQ(crateHeard.count("contact begin", "Ground"), 1);
    ASSERT_EQ(groundHeard.count("contact begin", "Crate"), 1);
    const auto& begin = *crateHeard.first("contact begin");
    // sqrt(98.1) is about 9.90 m/s; the 3 % allowance, about 0.3 m/s, covers the fall being made
    // in discrete steps.
    const float impact = std::sqrt(2.0f * 9.81f * drop);
    EXPECT_NEAR(begin.relativeVelocity.y, -impact, 0.03f * impact) << "the crate moves down relative to the ground";
    EXPECT_NEAR(begin.relativeVelocity.x, 0.0f, 1e-3f);
    EXPECT_NEAR(begin.relativeVelocity.z, 0.0f, 1e-3f);
    EXPECT_TRUE(begin.otherHasBody == false);
    ASSERT_FALSE(begin.points.empty());
    for (const auto& p : begin.points) {
        EXPECT_NEAR(p.normal.y, 1.0f, 1e-3f) << "from the ground towards the crate";
        EXPECT_NEAR(p.point.y, 0.0f, 0.2f);
        EXPECT_LE(p.separation, 0.0f);
    }
    const auto& seen = *groundHeard.first("contact begin");
    EXPECT_NEAR(seen.relativeVelocity.y, impact, 0.03f * impact) << "the same contact seen from the ground";
    EXPECT_NEAR(seen.points.front().normal.y, -1.0f, 1e-3f);
    EXPECT_TRUE(seen.otherHasBody);

    // Resting: stays every step with no relative velocity and about m·g·h of impulse.
    const auto& last = crateHeard.entries.back();
    EXPECT_EQ(last.what, "contact stay");
    EXPECT_EQ(last.relativeVelocity, glm::vec3(0.0f));
    // This is the impulse that carries the weight through one step. The formula has no mass
    // factor, so the figure is that of a 1 kg body.
    EXPECT_NEAR(last.impulse, 9.81f * host::PhysicsWorld::kStep, 0.25f * 9.81f * host::PhysicsWorld::kStep);
    EXPECT_EQ(crateHeard.count("contact end"), 0);
    EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.02f);
}

TEST(PhysicsContacts, ABodySlidingOnTheGroundStaysInContactEveryStep) {
    // A walker's capsule pushed along the deck by velocity changes and its own gravity: the
    // resting distance hovers around zero, and that must not read as leaving the ground.
    struct Walker : host::Component {
        void onPhysicsStep() override {
            RigidBody& b = *object().getComponent<RigidBody>();
            glm::vec3 change = glm::vec3(0.0f, 0.0f, 5.0f) - b.velocity();
            // Only the horizontal part is steered; correcting y as well would cancel the pull made
            // by the force below.
            change.y = 0.0f;
            b.addForce(change, host::ForceMode::VelocityChange);
            // Force is mass times acceleration: 30 * 70 = 2100 N down, in place of the world's
            // gravity, which this body has switched off.
            b.addForce(glm::vec3(0.0f, -30.0f * b.mass, 0.0f));
        }
    };
    Harness h;
    ground(h);
    SceneObject& walker = object(h, "Walker", glm::vec3(0.0f, 1.0f, -8.0f));
    walker.addComponent<host::CapsuleCollider>();
    walker.addComponent<RigidBody>([](RigidBody& b) {
        b.mass = 70.0f;
        b.useGravity = false;
        b.freezeRotation = true;
    });
    walker.addComponent<Walker>();
    Moments& heard = walker.addComponent<Moments>();
    stepPhysics(h, 1);
    // The one step of slack below lets the begin come in the first step or the next: 60 counted
    // steps need at least 59 stays.
    const std::uint64_t first = stepsOf(h);
    stepPhysics(h, 60);
    EXPECT_EQ(heard.count("contact begin"), 1);
    EXPECT_EQ(heard.count("contact end"), 0);
    EXPECT_GE(heard.count("contact stay"), static_cast<int>(stepsOf(h) - first) - 1);
    EXPECT_GT(walker.transform().position().z, -4.0f) << "it did slide";
}

// Statics never pair with statics, however they overlap: no moments and no pushing.
struct StaticPair {
    // Also the suffix of the generated test name, which googletest allows to hold letters, digits
    // and underscores only.
    const char* name;
    bool firstTrigger;
    bool secondTrigger;
};

class PhysicsStaticPairs : public ::testing::TestWithParam<StaticPair> {};

TEST_P(PhysicsStaticPairs, NeverReport) {
    const StaticPair c = GetParam();
    Harness h;
    // A covers x from -1 to 1 and B from -0.5 to 1.5, so they share 1.5 m along x.
    Moments& a = box(h, "A", glm::vec3(0.0f), glm::vec3(2.0f), c.firstTrigger).object().addComponent<Moments>();
    Moments& b = box(h, "B", glm::vec3(0.5f, 0.0f, 0.0f), glm::vec3(2.0f), c.secondTrigger).object().addComponent<Moments>();
    stepPhysics(h, 10);
    EXPECT_EQ(a.entries.size(), 0u);
    EXPECT_EQ(b.entries.size(), 0u);

    // The same overlap with a body on one side does report: the fixture is not vacuous.
    b.object().addComponent<RigidBody>([](RigidBody& r) { r.isKinematic = true; });
    // One side is now a kinematic body, which neither falls nor gets pushed, so the overlap is
    // still there to report.
    stepPhysics(h, 2);
    EXPECT_GT(a.entries.size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Physics, PhysicsStaticPairs,
                         ::testing::Values(StaticPair{"SolidSolid", false, false}, StaticPair{"TriggerSolid", true, false},
                                           StaticPair{"TriggerTrigger", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PhysicsContacts, MeshGroundAgainstStaticsIsSilentToo) {
    Harness h;
    SceneObject& land = object(h, "Land", glm::vec3(0.0f));
    land.addComponent<host::MeshCollider>([](host::MeshCollider& m) {
        m.vertices = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
        m.triangles = {0, 2, 1, 0, 3, 2};
    });
    Moments& heard = land.addComponent<Moments>();
    // The pier reaches from y = -0.5 to 0.5 and so cuts through the mesh plane at y = 0.
    box(h, "Pier", glm::vec3(0.0f), glm::vec3(1.0f));
    stepPhysics(h, 5);
    EXPECT_EQ(heard.entries.size(), 0u);
}

TEST(PhysicsContacts, ACompoundReportsTheChildThatTouched) {
    Harness h;
    ground(h);
    // A raft: a low box on its own object and a float higher up on a child object.
    SceneObject& raft = object(h, "Raft", glm::vec3(0.0f, 1.0f, 0.0f));
    raft.addComponent<BoxCollider>([](BoxCollider& b) { b.size = glm::vec3(1.0f, 0.5f, 1.0f); });
    // Keeps the raft level, although the float sits 3 m to one side.
    raft.addComponent<RigidBody>([](RigidBody& b) { b.freezeRotation = true; });
    Moments& raftHeard = raft.addComponent<Moments>();
    // World position, 1 m above the raft's, so with the raft resting at 0.5 / 2 = 0.25 the float
    // ends at 1.25.
    SceneObject& float_ = object(h, "Float", glm::vec3(3.0f, 2.0f, 0.0f), &raft);
    float_.addComponent<host::SphereCollider>();
    Moments& floatHeard = float_.addComponent<Moments>();
    stepPhysics(h, 60);

    ASSERT_EQ(raftHeard.count("contact begin", "Ground"), 1);
    EXPECT_EQ(raftHeard.first("contact begin")->own, "Raft") << "the low box touched";
    EXPECT_EQ(floatHeard.entries.size(), 0u) << "the float never touched the ground";
    EXPECT_NEAR(raft.transform().position().y, 0.25f, 0.03f) << "resting on its low box";
    EXPECT_NEAR(float_.transform().position().y, 1.25f, 0.03f) << "the child rode along";
    EXPECT_NEAR(float_.transform().position().x, 3.0f, 0.03f);
}

TEST(PhysicsContacts, AChildColliderIsHeardByItsBodyObject) {
    Harness h;
    ground(h);
    SceneObject& boat = object(h, "Boat", glm::vec3(0.0f, 1.0f, 0.0f));
    // The body's object has no collider of its own, so whatever it hears has to come from the
    // keel.
    boat.addComponent<RigidBody>();
    Moments& boatHeard = boat.addComponent<Moments>();
    SceneObject& keel = object(h, "Keel", glm::vec3(0.0f, 1.0f, 0.0f), &boat);
    keel.addComponent<BoxCollider>();
    Moments& keelHeard = keel.addComponent<Moments>();
    stepPhysics(h, 40);
    EXPECT_EQ(keelHeard.count("contact begin", "Ground"), 1);
    EXPECT_EQ(boatHeard.count("contact begin", "Ground"), 1);
    EXPECT_EQ(boatHeard.first("contact begin")->own, "Keel");
}

TEST(PhysicsContacts, RemovingOneSideEndsTheContactForTheOther) {
    Harness h;
    Moments& groundHeard = ground(h).object().addComponent<Moments>();
    // Starts with its bottom face at y = 0, already on the ground, so ten steps are enough for the
    // contact to begin.
    SceneObject& crate = object(h, "Crate", glm::vec3(0.0f, 0.5f, 0.0f));
    crate.addComponent<BoxCollider>();
    crate.addComponent<RigidBody>();
    stepPhysics(h, 10);
    ASSERT_EQ(groundHeard.count("contact begin"), 1);
    // Removed in mid-contact. The ground must still hear an end that names the crate, and nothing
    // after it; a contact that went on would add stays.
    h.runtime().remove(crate);
    stepPhysics(h, 5);
    EXPECT_EQ(groundHeard.count("contact end", "Crate"), 1);
    EXPECT_EQ(groundHeard.entries.back().what, "contact end");
}

TEST(PhysicsContacts, TwoBodiesBothHearEachOther) {
    Harness h;
    RigidBody& left = ball(h, "Left", glm::vec3(-1.0f, 0.0f, 0.0f), 0.5f);
    RigidBody& right = ball(h, "Right", glm::vec3(1.0f, 0.0f, 0.0f), 0.5f);
    Moments& l = left.object().addComponent<Moments>();
    Moments& r = right.object().addComponent<Moments>();
    left.setVelocity(glm::vec3(2.0f, 0.0f, 0.0f));
    right.setVelocity(glm::vec3(-2.0f, 0.0f, 0.0f));
    stepPhysics(h, 30);
    ASSERT_EQ(l.count("contact begin", "Right"), 1);
    ASSERT_EQ(r.count("contact begin", "Left"), 1);
    // 2 - (-2) = 4 for Left, and the negative of it for Right.
    EXPECT_NEAR(l.first("contact begin")->relativeVelocity.x, 4.0f, 0.05f);
    EXPECT_NEAR(r.first("contact begin")->relativeVelocity.x, -4.0f, 0.05f);
    EXPECT_NEAR(l.first("contact begin")->points.front().normal.x, -1.0f, 1e-3f) << "from Right towards Left";
    EXPECT_GT(l.first("contact begin")->impulse, 0.0f);
    EXPECT_EQ(l.count("contact end"), 1) << "they bounce apart";
    EXPECT_LT(left.velocity().x, 0.0f);
}

}  // namespace
