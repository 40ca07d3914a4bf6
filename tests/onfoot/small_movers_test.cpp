// The small on-foot pieces: the anti-tunnelling correction of fast bodies, the two-point
// mover and the marker component, in code and as scene files write them.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "host/physics/collider.h"
#include "host/physics/rigid_body.h"
#include "host/reflect/type_info.h"
#include "onfoot/content.h"
#include "onfoot/dont_go_trough.h"
#include "onfoot/mover.h"
#include "support/game_harness.h"

namespace {

using game::Content;
using game::DontGoTrough;
using game::Mover;
using host::SceneObject;
using host::testing::Harness;

// The same number places the wall in Dart and builds the mask in kWallOnly; if the two differed,
// the correction would look for the wall on the wrong layer.
constexpr int kGround = 6;

// Changes the frame length and keeps the other shared game options. The dart tests pass 0.02 and
// count one physics step per frame; the platform tests pass 0.25.
host::testing::HarnessOptions frames(float seconds) {
    host::testing::HarnessOptions o = testsupport::gameOptions();
    o.frameDelta = seconds;
    return o;
}

// Notes the body's position at its place in the physics step.
struct PositionRecorder : host::Component {
    // One entry per physics step, so an index is also a step number counted from 0.
    std::vector<float> x;
    void onPhysicsStep() override { x.push_back(object().transform().position().x); }
};

// ---- DontGoTrough ----

// A dart 0.2 units thin along x at the origin flying along +x without gravity, with
// recorders around its DontGoTrough, and a thin wall whose near face is 0.3 units ahead.
struct Dart {
    // The order in which the dart's components are added matters. One recorder goes in before
    // DontGoTrough and one after it, so within a step the first notes the position it was given
    // and the second the position it left.
    Dart(host::LayerMask mask, float skinWidth, bool wall) : h(frames(0.02f)) {
        host::Runtime& rt = h.runtime();
        if (wall) {
            SceneObject& w = rt.createObject("Wall");
            w.setLayer(kGround);
            // The centre is the near face plus half the thickness: 0.3 + 0.05 / 2 = 0.325. The far
            // face is then at 0.35.
            w.transform().setPosition({0.325f, 0.0f, 0.0f});
            w.addComponent<host::BoxCollider>([](host::BoxCollider& c) { c.size = {0.05f, 4.0f, 4.0f}; });
        }
        SceneObject& d = rt.createObject("Dart");
        body = &d.addComponent<host::RigidBody>([](host::RigidBody& b) { b.useGravity = false; });
        d.addComponent<host::BoxCollider>([](host::BoxCollider& c) { c.size = {0.2f, 0.4f, 0.4f}; });
        before = &d.addComponent<PositionRecorder>();
        d.addComponent<DontGoTrough>([&](DontGoTrough& g) {
            g.layerMask = mask;
            g.skinWidth = skinWidth;
        });
        after = &d.addComponent<PositionRecorder>();
        dart = &d;
    }

    /// Positions the correction moved the dart to, by physics step.
    [[nodiscard]] std::vector<std::pair<std::size_t, float>> corrections() const {
        // Pairs the two recorders by step. Both sit on the same object, so their lists have the
        // same length, and exact comparison is right because an untouched position is the same
        // float read twice.
        std::vector<std::pair<std::size_t, float>> out;
        for (std::size_t i = 0; i < after->x.size(); ++i)
            if (after->x[i] != before->x[i]) out.emplace_back(i, after->x[i]);
        return out;
    }

    // The pointers below refer to objects and components held by this harness's runtime, so they
    // are good for as long as the Dart lives and own nothing.
    Harness h;
    SceneObject* dart = nullptr;
    host::RigidBody* body = nullptr;
    PositionRecorder* before = nullptr;
    PositionRecorder* after = nullptr;
};

struct TunnelCase {
    const char* name;
    float unitsPerStep;
    host::LayerMask mask;
    float skinWidth;
    bool wall;
    // Empty when no correction is expected at any step, which is a separate expectation from
    // whether the wall's collider stops the dart.
    std::optional<float> correctedTo;  // where the second step puts the dart
    bool passes;                       // through the wall's place within a second
};

class DontGoTroughPaths : public ::testing::TestWithParam<TunnelCase> {};

TEST_P(DontGoTroughPaths, FastBodiesArePutBackShortOfWhatTheySkipped) {
    const TunnelCase c = GetParam();
    Dart d(c.mask, c.skinWidth, c.wall);
    // Turns the distance per step into a velocity: 0.5 / 0.02 = 25 units per second. The 50 steps
    // that follow make up one second.
    d.body->setVelocity({c.unitsPerStep / 0.02f, 0.0f, 0.0f});
    d.h.step(50);
    const auto corrected = d.corrections();
    if (c.correctedTo) {
        ASSERT_EQ(corrected.size(), 1u) << "once: afterwards the wall stops it";
        // Index 1 is the second step. By then a move of 0.5 has taken the dart from 0 to 0.5, with
        // its back at 0.4, already beyond the wall's far face at 0.35.
        EXPECT_EQ(corrected[0].first, 1u) << "the step after it skipped the wall";
        EXPECT_NEAR(corrected[0].second, *c.correctedTo, 1e-4f);
    } else {
        // The message calls front() on a list that is empty when the check passes. That works
        // because the streamed part is evaluated only when the expectation fails.
        EXPECT_TRUE(corrected.empty()) << "first at step " << corrected.front().first;
    }
    // A free dart at 0.5 a step covers 50 × 0.5 = 25 units, well over 20. The slow one would reach
    // 50 × 0.08 = 4 units if the wall did not stop it, so 0.3 tells the two outcomes apart.
    const float x = d.dart->transform().position().x;
    if (c.passes)
        EXPECT_GT(x, 20.0f) << "flew on at full speed";
    else
        EXPECT_LT(x, 0.3f) << "held in front of the wall";
}

const host::LayerMask kWallOnly = host::LayerMask::of(kGround);

// In the second row the skin of 0.5 leaves 0.1 × (1 − 0.5) = 0.05, hence 0.25. With the empty mask
// the dart jumps from covering −0.1 to 0.1 to covering 0.4 to 0.6 and so misses the wall entirely.
// In the fourth row a move of 0.08 is under the half-size of 0.1, so the collider alone holds it.
INSTANTIATE_TEST_SUITE_P(
    Table, DontGoTroughPaths,
    ::testing::Values(
        // 0.5 units a step, smallest half-size 0.1: 0.1 × 0.9 = 0.09 short of the face at 0.3.
        TunnelCase{"StopsShortOfTheWall", 0.5f, kWallOnly, 0.1f, true, 0.21f, false},
        TunnelCase{"WiderSkinStaysCloser", 0.5f, kWallOnly, 0.5f, true, 0.25f, false},
        TunnelCase{"EmptyMaskTestsNothing", 0.5f, host::LayerMask{}, 0.1f, true, std::nullopt, true},
        TunnelCase{"NoFartherThanItsHalfSizeIsNeverTested", 0.08f, kWallOnly, 0.1f, true, std::nullopt, false},
        TunnelCase{"ItsOwnShapeOnTheMaskIsNoObstacle", 0.5f, host::LayerMask::all(), 0.1f, false, std::nullopt, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DontGoTrough, WithoutARigidBodyItLogsAndDoesNothing) {
    Harness h(frames(0.02f));
    SceneObject& o = h.runtime().createObject("Loose");
    o.addComponent<DontGoTrough>([](DontGoTrough& g) { g.layerMask = host::LayerMask::all(); });
    h.step(5);
    // A jump of 5 units between steps is the kind of move the component would examine on an object
    // with a body. The position is compared exactly because nothing should write to it.
    o.transform().setPosition({5.0f, 0.0f, 0.0f});
    h.step(5);
    EXPECT_TRUE(h.logged("DontGoTrough on /Loose has no RigidBody; it corrects nothing"));
    EXPECT_EQ(o.transform().position(), glm::vec3(5.0f, 0.0f, 0.0f));
}

// ---- Mover ----

// Frames of a quarter second: the game clock reads whole and half seconds exactly.
struct Platform {
    explicit Platform(float speed = 0.5f, bool withTarget = true) : h(frames(0.25f)) {
        host::Runtime& rt = h.runtime();
        if (withTarget) {
            // The target is created before the platform because the mover's setup below copies
            // this pointer into pointB. Without a target the pointer stays null, which is the case
            // the last mover test uses.
            target = &rt.createObject("PointB");
            target->transform().setPosition({4.0f, 0.0f, 0.0f});
        }
        platform = &rt.createObject("Platform");
        platform->transform().setPosition({0.0f, 2.0f, 0.0f});
        platform->addComponent<Mover>([&](Mover& m) {
            m.pointB = target;
            m.speed = speed;
        });
    }

    // Takes a reading of the game clock, not a duration, so a time already reached runs no frames.
    // The small tolerance keeps a rounding error from adding a whole extra frame of 0.25 s.
    void runUntil(double gameSeconds) {
        while (h.runtime().clock().gameTime() < gameSeconds - 1e-9) h.step();
    }
    [[nodiscard]] glm::vec3 position() const { return platform->transform().position(); }

    Harness h;
    SceneObject* target = nullptr;
    SceneObject* platform = nullptr;
};

TEST(Mover, SwingsBetweenItsStartAndPointBOnTheGameClock) {
    struct At {
        double seconds;
        float fraction;  // of the way from the start to pointB
    };
    Platform p(0.5f);  // one swing there and back every 4 s
    // The expected fraction is time × speed, folded back whenever it passes 1. At 3 s that is 1.5,
    // which folds to 0.5 on the way back; at 4 s it is 2, which folds to 0.
    for (const At at : {At{1.0, 0.5f}, At{2.0, 1.0f}, At{3.0, 0.5f}, At{4.0, 0.0f}, At{5.0, 0.5f}, At{6.0, 1.0f},
                        At{8.0, 0.0f}}) {
        p.runUntil(at.seconds);
        const glm::vec3 expected = glm::mix(glm::vec3(0.0f, 2.0f, 0.0f), glm::vec3(4.0f, 0.0f, 0.0f), at.fraction);
        EXPECT_NEAR(glm::distance(p.position(), expected), 0.0f, 1e-4f) << "at " << at.seconds << " s";
    }
}

TEST(Mover, FollowsPointBWhereverItIsNow) {
    Platform p(0.5f);
    p.runUntil(2.0);
    // The target moves while the platform is standing on it. One second later the platform must be
    // halfway between its own start and the new place, (0, 2, 4); with the old target it would be
    // at (2, 1, 0).
    p.target->transform().setPosition({0.0f, 2.0f, 8.0f});
    p.runUntil(3.0);
    EXPECT_NEAR(glm::distance(p.position(), glm::vec3(0.0f, 2.0f, 4.0f)), 0.0f, 1e-4f);
}

TEST(Mover, MoversWithTheSameSpeedSwingInStepWhenEverTheyStarted) {
    Platform p(0.5f);
    p.runUntil(1.0);
    // Added one second into the run. If its swing were counted from its own start, it would be
    // only halfway, at (2, 0, −2), when the clock reads 2 s.
    SceneObject& late = p.h.runtime().createObject("Late");
    late.transform().setPosition({0.0f, 0.0f, -4.0f});
    late.addComponent<Mover>([&](Mover& m) {
        m.pointB = p.target;
        m.speed = 0.5f;
    });
    p.runUntil(2.0);
    EXPECT_NEAR(glm::distance(p.position(), glm::vec3(4.0f, 0.0f, 0.0f)), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::distance(late.transform().position(), glm::vec3(4.0f, 0.0f, 0.0f)), 0.0f, 1e-4f)
        << "both reach pointB at 2 s";
}

TEST(Mover, StaysPutWhenWaypointIsOffAtItsStartUntilTheNextRun) {
    Harness h(frames(0.25f));
    // The flag is static, so it is shared by the movers of this run and outlives the test. The
    // restart at the end leaves it true again for the tests after this one.
    Mover::Waypoint = false;
    SceneObject& target = h.runtime().createObject("PointB");
    target.transform().setPosition({4.0f, 0.0f, 0.0f});
    SceneObject& platform = h.runtime().createObject("Platform");
    platform.addComponent<Mover>([&](Mover& m) { m.pointB = &target; });
    // One frame lets the mover start while the flag is off, before the flag is turned back on.
    h.step();
    Mover::Waypoint = true;  // too late for this mover
    h.stepSeconds(1.0);
    EXPECT_EQ(platform.transform().position(), glm::vec3(0.0f));

    // Turned off once more so that the restart has something to undo; otherwise the check below
    // would pass on the value set earlier.
    Mover::Waypoint = false;
    h.restart();
    EXPECT_TRUE(Mover::Waypoint) << "every run starts with movers on";
}

TEST(Mover, WithoutPointBItLogsOnceAndStaysWhereItIs) {
    Platform p(0.5f, /*withTarget=*/false);
    // Three seconds are twelve frames, so a message written on each frame would be counted twelve
    // times instead of once.
    p.runUntil(3.0);
    EXPECT_EQ(p.position(), glm::vec3(0.0f, 2.0f, 0.0f));
    EXPECT_EQ(p.h.loggedCount("Mover on /Platform has no pointB; it stays where it is"), 1);
}

// ---- as scene files write them ----

constexpr const char* kYard = R"({"objects": [
  {"name": "Wall", "layer": "Ground", "position": [0.325, 0, 0],
   "components": [{"type": "BoxCollider", "size": [0.05, 4, 4]}]},
  {"name": "Dart", "components": [
     {"type": "DontGoTrough", "layerMask": ["Ground"], "skinWidth": 0.1},
     {"type": "RigidBody", "useGravity": false},
     {"type": "BoxCollider", "size": [0.2, 0.4, 0.4]}]},
  {"name": "Lift", "position": [0, 0, 10], "components": [{"type": "Mover", "pointB": "/LiftTop", "speed": 0.5}]},
  {"name": "LiftTop", "position": [0, 6, 10]},
  {"name": "Crate", "components": [{"type": "Content"}]}
]})";

TEST(OnFootScene, SceneFilesSetUpTheSmallMovers) {
    Harness h(frames(0.02f));
    h.writeContent("scenes/Yard.json", kYard);
    ASSERT_TRUE(h.loadScene("Yard")) << (h.log().empty() ? "" : h.log().back());

    SceneObject* dart = h.runtime().find("/Dart");
    ASSERT_NE(dart, nullptr);
    // Added after loading, so it comes behind DontGoTrough on the dart and records positions that
    // have already been corrected.
    const PositionRecorder& corrected = dart->addComponent<PositionRecorder>();
    // 25 units per second over a step of 0.02 s is 0.5 units, the same flight as the first row of
    // the table, hence the same 0.21 at the second step.
    dart->getComponent<host::RigidBody>()->setVelocity({25.0f, 0.0f, 0.0f});
    h.stepSeconds(1.0);
    ASSERT_GE(corrected.x.size(), 2u);
    EXPECT_NEAR(corrected.x[1], 0.21f, 1e-4f) << "listed before its collider, it still knows its size";
    EXPECT_LT(dart->transform().position().x, 0.3f);

    // Rising for the first 2 s of the game clock, at 3 units per second.
    EXPECT_NEAR(h.runtime().find("/Lift")->transform().position().y, 3.0 * h.runtime().clock().gameTime(), 1e-3);

    const SceneObject* crate = h.runtime().find("/Crate");
    ASSERT_NE(crate, nullptr);
    EXPECT_NE(crate->getComponent<Content>(), nullptr);
    const host::TypeInfo* content = h.runtime().types().find("Content");
    ASSERT_NE(content, nullptr);
    // Content is a bare marker: a scene file can attach it by its type name, but there is nothing
    // on it to set or call.
    EXPECT_TRUE(content->fields().empty());
    EXPECT_TRUE(content->operations().empty());
}

}  // namespace
