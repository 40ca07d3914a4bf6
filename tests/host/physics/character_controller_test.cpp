#include <gtest/gtest.h>

#include <cmath>

#include "host/scene/transform.h"
#include "tests/host/physics/physics_fixture.h"

namespace {

using namespace physics_test;
using host::CharacterController;

constexpr float kGravityStep = -9.81f / 60.0f / 60.0f;  // a frame's fall from rest, roughly

// A floor whose top is at y = 0 and a character standing on it at `at`.
struct Walk {
    Harness h;
    CharacterController* cc = nullptr;
    explicit Walk(glm::vec3 at = glm::vec3(0.0f), float stepOffset = 0.3f) {
        box(h, "Floor", glm::vec3(0.0f, -0.5f, 0.0f), glm::vec3(60.0f, 1.0f, 60.0f));
        cc = &object(h, "Walker", at).addComponent<CharacterController>([&](CharacterController& c) {
            c.stepOffset = stepOffset;
        });
        settle();
    }
    void settle() {
        for (int i = 0; i < 5; ++i) cc->move(glm::vec3(0.0f, -0.2f, 0.0f));
    }
    /// Walks `frames` frames at `velocity` (m/s) with a little gravity, stepping the world.
    void walk(glm::vec3 velocity, int frames) {
        for (int i = 0; i < frames; ++i) {
            cc->move(velocity / 60.0f + glm::vec3(0.0f, -0.05f, 0.0f));
            h.step();
        }
    }
    [[nodiscard]] glm::vec3 at() const { return cc->object().transform().position(); }
};

TEST(Character, GroundedOnAFloorAndNotInTheAir) {
    Walk w;
    EXPECT_TRUE(w.cc->isGrounded());
    EXPECT_NEAR(w.at().y, 0.02f, 0.005f) << "standing a skin width above the floor";
    EXPECT_TRUE(w.cc->move(glm::vec3(0.1f, kGravityStep, 0.0f)));

    // Up in the air: falling is not grounded, and neither is the top of a jump.
    w.cc->object().transform().setPosition(glm::vec3(0.0f, 5.0f, 0.0f));
    EXPECT_FALSE(w.cc->move(glm::vec3(0.0f, -0.1f, 0.0f)));
    EXPECT_NEAR(w.at().y, 4.9f, 1e-4f);
    EXPECT_FALSE(w.cc->move(glm::vec3(0.0f, 0.2f, 0.0f)));
    EXPECT_FALSE(w.cc->move(glm::vec3(0.0f, -0.001f, 0.0f))) << "the apex";
    EXPECT_FALSE(w.cc->isGrounded());

    // Landing from a fall larger than the gap stops on the floor.
    EXPECT_TRUE(w.cc->move(glm::vec3(0.0f, -10.0f, 0.0f)));
    EXPECT_NEAR(w.at().y, 0.02f, 0.005f);
}

TEST(Character, JumpIsStoppedByACeiling) {
    Walk w;
    box(w.h, "Ceiling", glm::vec3(0.0f, 3.0f, 0.0f), glm::vec3(4.0f, 1.0f, 4.0f));  // underside at 2.5
    w.cc->move(glm::vec3(0.0f, 2.0f, 0.0f));
    EXPECT_NEAR(w.at().y, 0.5f - 0.02f, 0.01f) << "the 2 m capsule's top stops a skin below the ceiling";
}

TEST(Character, SlidesAlongAWall) {
    Walk w;
    box(w.h, "Wall", glm::vec3(0.0f, 1.0f, 2.0f), glm::vec3(20.0f, 2.0f, 1.0f));  // face at z = 1.5
    w.walk(glm::vec3(2.0f, 0.0f, 2.0f), 60);
    EXPECT_NEAR(w.at().z, 1.5f - 0.5f - 0.02f, 0.01f) << "held off the wall by its radius and skin";
    EXPECT_GT(w.at().x, 1.8f) << "the part along the wall carries on";
    EXPECT_TRUE(w.cc->isGrounded());
}

TEST(Character, StopsInACornerWithoutPassingThrough) {
    Walk w;
    // A V of two walls turned ±45° about y, meeting ahead of the walker on +z.
    for (float yaw : {45.0f, -45.0f}) {
        SceneObject& wall = object(w.h, yaw > 0 ? "Left" : "Right", glm::vec3(0.0f, 1.0f, 3.0f));
        wall.transform().setRotation(host::eulerDegrees(glm::vec3(0.0f, yaw, 0.0f)));
        wall.addComponent<BoxCollider>([](BoxCollider& b) {
            b.size = glm::vec3(0.2f, 2.0f, 4.0f);
            b.center = glm::vec3(0.0f, 0.0f, -2.0f);
        });
    }
    w.walk(glm::vec3(0.0f, 0.0f, 3.0f), 90);
    const float z = w.at().z;
    EXPECT_LT(z, 3.0f - 0.5f) << "never reaches the apex";
    EXPECT_GT(z, 1.5f) << "goes into the V";
    EXPECT_NEAR(w.at().x, 0.0f, 0.05f);
    w.walk(glm::vec3(0.0f, 0.0f, 3.0f), 30);
    EXPECT_NEAR(w.at().z, z, 0.01f) << "and stays there";
}

// A ramp of `degrees` rising along +x from x = 1 at floor level.
void ramp(Harness& h, float degrees) {
    const float length = 8.0f;
    SceneObject& r = object(h, "Ramp", glm::vec3(1.0f, 0.0f, 0.0f));
    r.transform().setRotation(host::eulerDegrees(glm::vec3(0.0f, 0.0f, degrees)));
    r.addComponent<BoxCollider>([&](BoxCollider& b) {
        b.size = glm::vec3(length, 1.0f, 4.0f);
        b.center = glm::vec3(length / 2.0f, -0.5f, 0.0f);  // top face through the hinge at x = 1
    });
}

struct SlopeCase {
    const char* name;
    float degrees;
    bool climbs;
};

class CharacterSlopes : public ::testing::TestWithParam<SlopeCase> {};

TEST_P(CharacterSlopes, ClimbsGentleSlopesAndStopsAtSteepOnes) {
    const SlopeCase c = GetParam();
    Walk w(glm::vec3(-1.0f, 0.0f, 0.0f));
    ramp(w.h, c.degrees);
    w.walk(glm::vec3(2.0f, 0.0f, 0.0f), 120);  // 4 m of intent
    if (c.climbs) {
        EXPECT_GT(w.at().x, 2.5f);
        // A sphere resting on a slope sits r / cos θ above it at its axis.
        const float a = glm::radians(c.degrees);
        const float onSlope = (w.at().x - 1.0f) * std::tan(a) + 0.5f * (1.0f / std::cos(a) - 1.0f) + 0.02f / std::cos(a);
        EXPECT_NEAR(w.at().y, onSlope, 0.02f) << "on the slope";
        EXPECT_TRUE(w.cc->isGrounded());
    } else {
        EXPECT_LT(w.at().x, 1.0f) << "held at the foot";
        EXPECT_LT(w.at().y, 0.2f);
    }
}

INSTANTIATE_TEST_SUITE_P(Character, CharacterSlopes,
                         ::testing::Values(SlopeCase{"Gentle20", 20.0f, true}, SlopeCase{"Walkable35", 35.0f, true},
                                           SlopeCase{"Steep55", 55.0f, false}, SlopeCase{"Steep70", 70.0f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct StepCase {
    const char* name;
    float height;
    float stepOffset;
    bool climbs;
};

class CharacterSteps : public ::testing::TestWithParam<StepCase> {};

TEST_P(CharacterSteps, ClimbsStepsWithinTheStepOffsetOnly) {
    const StepCase c = GetParam();
    Walk w(glm::vec3(0.0f), c.stepOffset);
    box(w.h, "Step", glm::vec3(3.0f, c.height / 2.0f, 0.0f), glm::vec3(2.0f, c.height, 4.0f));  // from x = 2
    w.walk(glm::vec3(2.0f, 0.0f, 0.0f), 90);
    if (c.climbs) {
        EXPECT_GT(w.at().x, 2.5f);
        EXPECT_NEAR(w.at().y, c.height + 0.02f, 0.01f) << "standing on the step";
    } else {
        // The lower cap meets the step's top edge: r² = reach² + (r - h)².
        const float reach = std::sqrt(0.25f - std::pow(0.5f - std::min(c.height, 0.5f) - 0.02f, 2.0f));
        EXPECT_NEAR(w.at().x, 2.0f - reach, 0.06f) << "held against its edge";
        EXPECT_LT(w.at().y, 0.08f) << "at most resting on the rim, never on top";
    }
    EXPECT_TRUE(w.cc->isGrounded());
}

INSTANTIATE_TEST_SUITE_P(Character, CharacterSteps,
                         ::testing::Values(StepCase{"Low", 0.1f, 0.3f, true}, StepCase{"WithinOffset", 0.28f, 0.3f, true},
                                           StepCase{"JustAbove", 0.35f, 0.3f, false},
                                           StepCase{"HalfMetre", 0.5f, 0.35f, false},
                                           StepCase{"NoStepping", 0.2f, 0.0f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Character, WalksOffALedgeAndFalls) {
    Walk w;
    SceneObject& ledge = object(w.h, "Ledge", glm::vec3(0.0f, 2.0f, 0.0f));
    ledge.addComponent<BoxCollider>([](BoxCollider& b) { b.size = glm::vec3(2.0f, 0.2f, 2.0f); });
    w.cc->object().transform().setPosition(glm::vec3(0.0f, 2.2f, 0.0f));
    w.settle();
    EXPECT_TRUE(w.cc->isGrounded());
    EXPECT_NEAR(w.at().y, 2.12f, 0.01f);
    // To z = 1.42: the axis is 0.42 m past the rim, so the cap meets the rim at 57°, steeper
    // than the limit, yet the rim is the edge of walkable ground: it still stands there.
    w.walk(glm::vec3(0.0f, 0.0f, 1.2f), 71);
    EXPECT_NEAR(w.at().z, 1.42f, 0.01f);
    EXPECT_TRUE(w.cc->isGrounded());
    const float past = w.at().z - 1.0f;
    EXPECT_NEAR(w.at().y, 2.1f + std::sqrt(0.25f - past * past) - 0.5f, 0.03f) << "its cap resting on the rim";
    w.walk(glm::vec3(0.0f, 0.0f, 1.2f), 30);
    EXPECT_GT(w.at().z, 1.5f);
    for (int i = 0; i < 60; ++i) w.cc->move(glm::vec3(0.0f, -0.1f, 0.0f));
    EXPECT_NEAR(w.at().y, 0.02f, 0.01f) << "down on the floor";
}

TEST(Character, PushesOutOfWhatItWasPlacedIn) {
    Walk w;
    box(w.h, "Crate", glm::vec3(0.6f, 0.5f, 0.0f), glm::vec3(1.0f));  // overlaps the capsule by 0.4 m
    w.cc->move(glm::vec3(0.0f));
    EXPECT_LT(w.at().x, 0.1f - 0.5f + 0.01f) << "out by the overlap";
    EXPECT_GT(w.at().x, -0.5f);
    EXPECT_FALSE(w.h.runtime().physics().raycast(glm::vec3(0.0f, 1.0f, 0.0f), glm::vec3(1, 0, 0), 0.1f,
                                                 host::LayerMask::all()))
        << "nothing of the crate is left inside";
}

// A character that has not moved skips its overlap test against what is fixed: whatever
// can come into it while it stands must still push it out on its next move.
struct IntruderCase {
    const char* name;
    bool kinematicBody;  // else a static collider the game moves
};

class CharacterIntruders : public ::testing::TestWithParam<IntruderCase> {};

TEST_P(CharacterIntruders, PushOutWhatCameIntoItWhileItStood) {
    Walk w;
    BoxCollider& crate = box(w.h, "Crate", glm::vec3(5.0f, 0.5f, 0.0f), glm::vec3(1.0f));
    if (GetParam().kinematicBody) crate.object().addComponent<RigidBody>([](RigidBody& b) { b.isKinematic = true; });
    for (int i = 0; i < 3; ++i) {
        w.cc->move(glm::vec3(0.0f, -0.01f, 0.0f));
        stepPhysics(w.h, 1);
    }
    const glm::vec3 stood = w.at();
    w.cc->move(glm::vec3(0.0f, -0.01f, 0.0f));
    ASSERT_EQ(w.at(), stood) << "standing still on the floor";

    crate.object().transform().setPosition(glm::vec3(0.6f, 0.5f, 0.0f));  // 0.4 m into the capsule
    stepPhysics(w.h, 1);
    w.cc->move(glm::vec3(0.0f, -0.01f, 0.0f));
    EXPECT_LT(w.at().x, 0.1f - 0.5f + 0.01f) << "out by the overlap";
    EXPECT_GT(w.at().x, -0.5f);
}

INSTANTIATE_TEST_SUITE_P(Character, CharacterIntruders,
                         ::testing::Values(IntruderCase{"StaticMovedByTheGame", false},
                                           IntruderCase{"KinematicBody", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Character, VelocityIsTheMoveMadeOverTheFrameDelta) {
    Walk w;
    w.h.step();
    w.cc->move(glm::vec3(0.05f, 0.0f, 0.0f));
    EXPECT_NEAR(w.cc->velocity().x, 0.05f * 60.0f, 1e-2f);
    box(w.h, "Wall", glm::vec3(1.0f, 1.0f, 0.0f), glm::vec3(1.0f, 2.0f, 4.0f));
    w.walk(glm::vec3(3.0f, 0.0f, 0.0f), 30);
    EXPECT_NEAR(w.cc->velocity().x, 0.0f, 1e-3f) << "blocked: it made no headway";
}

TEST(Character, BodiesBumpIntoItAndItDoesNotSinkIntoThem) {
    Walk w;
    RigidBody& ball = physics_test::ball(w.h, "Ball", glm::vec3(-3.0f, 1.0f, 0.0f));
    ball.setVelocity(glm::vec3(5.0f, 0.0f, 0.0f));
    stepPhysics(w.h, 60);
    EXPECT_LT(ball.object().transform().position().x, -0.5f) << "bounced off the capsule";

    const glm::vec3 crate = glm::vec3(2.0f, 0.5f, 0.0f);
    SceneObject& c = object(w.h, "Crate", crate);
    c.addComponent<BoxCollider>();
    c.addComponent<RigidBody>([](RigidBody& b) { b.mass = 1000.0f; });
    stepPhysics(w.h, 5);
    w.walk(glm::vec3(2.0f, 0.0f, 0.0f), 60);
    EXPECT_LE(w.at().x, 1.5f - 0.5f + 0.01f) << "blocked by the heavy crate";
}

TEST(Character, NotANumberMoveIsLoggedAndIgnored) {
    Walk w;
    const glm::vec3 before = w.at();
    w.cc->move(glm::vec3(std::nanf(""), 0.0f, 0.0f));
    w.cc->move(glm::vec3(std::nanf(""), 0.0f, 0.0f));
    EXPECT_EQ(w.at(), before);
    EXPECT_EQ(w.h.loggedCount("CharacterController on /Walker: move (nan, 0, 0) is not a number; ignored"), 1);
}

}  // namespace
