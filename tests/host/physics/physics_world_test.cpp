/*
 * Checks rules that hold for the physics world as a whole by running it through the test harness
 * rather than calling its internals. Game time is turned into fixed steps of 0.02 s, so the
 * expected counts and distances below follow from step counts. Components added to the objects
 * count steps, push things about or record the moments they hear, and the tests read those records
 * back after stepping. Layer files are written before objects are made, because loading them
 * restarts the runtime. The later tests cover removal, scene unload and shutdown while pairs are
 * still touching.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "tests/host/physics/physics_fixture.h"

namespace {

using namespace physics_test;
using host::LayerMask;

// Counts from the component's side, so the test can compare the callbacks an object received with
// the world's own step counter.
struct CountsSteps : host::Component {
    int steps = 0;
    void onPhysicsStep() override { ++steps; }
};

// expectedSteps is frames × frameDelta × timeScale / 0.02, with at most 8 steps in a single frame.
// For SlowFramesCatchUp, 0.1 s holds 5 steps, which is under the limit, so 3 frames give 15.
struct StepCase {
    const char* name;
    float frameDelta;
    float timeScale;
    int frames;
    int expectedSteps;
};

class PhysicsWorldSteps : public ::testing::TestWithParam<StepCase> {};

TEST_P(PhysicsWorldSteps, FollowGameTimeInFixedSteps) {
    const StepCase c = GetParam();
    Harness h(host::testing::withFrameDelta(c.frameDelta));
    h.runtime().clock().setTimeScale(c.timeScale);
    CountsSteps& counter = h.runtime().createObject("Counter").addComponent<CountsSteps>();
    h.step();  // the counter's first frame
    // Both baselines are read after the same frame, so steps run during that first frame drop out
    // of both differences.
    const std::uint64_t before = stepsOf(h);
    const int countedBefore = counter.steps;
    h.step(c.frames);
    EXPECT_EQ(static_cast<int>(stepsOf(h) - before), c.expectedSteps);
    EXPECT_EQ(counter.steps - countedBefore, c.expectedSteps) << "onPhysicsStep once per step";
}

INSTANTIATE_TEST_SUITE_P(
    Physics, PhysicsWorldSteps,
    ::testing::Values(StepCase{"SixtyFramesASecond", 1.0f / 60.0f, 1.0f, 60, 50},
                      StepCase{"TwiceTheSpeed", 1.0f / 60.0f, 2.0f, 60, 100},
                      StepCase{"Paused", 1.0f / 60.0f, 0.0f, 60, 0},
                      StepCase{"SlowFramesCatchUp", 0.1f, 1.0f, 3, 15},
                      // 0.1 s × 4 wants 20 steps a frame: 8 run and the backlog is dropped.
                      StepCase{"StalledFramesDropTheBacklog", 0.1f, 4.0f, 3, 24}),
    [](const auto& info) { return std::string(info.param.name); });

// A small harbour: a pile of crates and balls, a kinematic pontoon moved by the game, a
// walker and a trigger. Returns every position and rotation after `steps` steps.
std::vector<float> runHarbour(int steps) {
    // Moves by its own t, advanced 0.02 per step, instead of reading a clock. The path, a sine
    // reaching 2 m either side of x = 0, therefore depends on the step count alone and repeats
    // exactly.
    struct Pontoon : host::Component {
        void onPhysicsStep() override {
            t += 0.02f;
            object().transform().setPosition(glm::vec3(std::sin(t) * 2.0f, 0.5f, 6.0f));
        }
        float t = 0.0f;
    };
    // Moves per frame, not per step, so a repeatable result also needs both runs to pass through
    // the same frames.
    struct Walker : host::Component {
        void onFrame() override {
            object().getComponent<host::CharacterController>()->move(glm::vec3(0.03f, -0.05f, 0.02f));
        }
    };
    Harness h;
    box(h, "Ground", glm::vec3(0.0f, -0.5f, 0.0f), glm::vec3(40.0f, 1.0f, 40.0f));
    std::vector<SceneObject*> movers;
    for (int i = 0; i < 24; ++i) {
        // Three columns and eight layers, using integer division for the height. For i = 7, x is 1
        // × 0.9, y is 1 + 2 × 1.05 = 3.1 and z is 0.3. The uneven offsets make the pile topple
        // instead of standing still.
        const glm::vec3 at(static_cast<float>(i % 3) * 0.9f, 1.0f + static_cast<float>(i / 3) * 1.05f,
                           static_cast<float>(i % 2) * 0.3f);
        SceneObject& o = object(h, "Crate" + std::to_string(i), at);
        if (i % 4 == 3) {
            o.addComponent<host::SphereCollider>();
        } else {
            o.addComponent<BoxCollider>();
        }
        // Masses cycle from 1 to 5 kg, so the solver has to settle contacts between unequal
        // bodies.
        o.addComponent<RigidBody>([&](RigidBody& b) { b.mass = 1.0f + static_cast<float>(i % 5); });
        movers.push_back(&o);
    }
    SceneObject& pontoon = object(h, "Pontoon", glm::vec3(0.0f, 0.5f, 6.0f));
    pontoon.addComponent<BoxCollider>([](BoxCollider& b) { b.size = glm::vec3(3.0f, 1.0f, 3.0f); });
    pontoon.addComponent<RigidBody>([](RigidBody& b) { b.isKinematic = true; });
    pontoon.addComponent<Pontoon>();
    SceneObject& walker = object(h, "Walker", glm::vec3(-4.0f, 0.0f, -4.0f));
    walker.addComponent<host::CharacterController>();
    walker.addComponent<Walker>();
    box(h, "Zone", glm::vec3(0.0f, 1.0f, 0.0f), glm::vec3(4.0f), true);
    movers.push_back(&walker);
    stepPhysics(h, steps);

    // The values are copied out here because the objects belong to the harness, which is destroyed
    // on return. 24 pile objects and the walker give 25 × 7 = 175 floats.
    std::vector<float> state;
    for (SceneObject* o : movers) {
        const glm::vec3 p = o->transform().position();
        const glm::quat q = o->transform().rotation();
        state.insert(state.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z});
    }
    return state;
}

TEST(PhysicsWorld, TwoFreshRunsAreBitIdentical) {
    const std::vector<float> first = runHarbour(300);
    const std::vector<float> second = runHarbour(300);
    ASSERT_EQ(first.size(), second.size());
    // Comparing bytes is stricter than comparing floats: even 0 against -0 would fail. The size
    // check above must come first, since memcmp reads the same length from both vectors.
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
    // And the pile did move: equal because deterministic, not because nothing happened.
    EXPECT_NE(first, runHarbour(10));
}

// Indexes follow the list: Default 0, Arrow 1, Fish 2. One ignore entry is valid and the other
// three are malformed on purpose. The line break and spacing matter, because the test expects
// exact line and column numbers in the log.
constexpr const char* kArrowLayers = R"({ "layers": ["Default", "Arrow", "Fish"],
  "ignore": [["Arrow", "Arrow"], ["Arrow", "Squid"], ["Fish"], "Arrow"] })";

TEST(PhysicsWorld, IgnoreListStopsLayerPairsAndLogsBadEntries) {
    Harness h;
    // Has to come before the physics reference is taken and before objects are made, as it
    // restarts the runtime.
    useLayers(h, kArrowLayers);
    auto& physics = h.runtime().physics();
    EXPECT_FALSE(physics.layersCollide(1, 1));
    EXPECT_TRUE(physics.layersCollide(1, 0));
    // Fish still meets Fish because the one-name entry was skipped, not read as a pair with
    // itself.
    EXPECT_TRUE(physics.layersCollide(2, 2));
    EXPECT_FALSE(physics.layersCollide(0, 40)) << "no such layer";
    const std::string file = (h.contentDir() / "config" / "layers.json").string();
    EXPECT_TRUE(h.logged(file + ":2:34: \"ignore\" entry 1 names no layer \"Squid\"; skipped"));
    EXPECT_TRUE(h.logged(file + ":2:54: \"ignore\" entry 2 must be a pair of layer names, got [\"Fish\"]; skipped"));
    EXPECT_TRUE(h.logged(file + ":2:64: \"ignore\" entry 3 must be a pair of layer names, got \"Arrow\"; skipped"));

    // Two arrows fly through each other; an arrow and a default ball collide.
    auto shoot = [&](const char* name, float x, float vx, int layer) -> Moments& {
        RigidBody& b = ball(h, name, glm::vec3(x, 0.0f, 0.0f), 0.25f);
        b.object().setLayer(layer);
        b.setVelocity(glm::vec3(vx, 0.0f, 0.0f));
        return b.object().addComponent<Moments>();
    };
    // The arrows close at 6 m/s over a 1.5 m gap between surfaces, so they would meet after about
    // 0.25 s, well inside the 0.8 s that is run.
    Moments& a = shoot("ArrowA", -1.0f, 3.0f, 1);
    shoot("ArrowB", 1.0f, -3.0f, 1);
    Moments& c = shoot("Ball", 0.0f, 0.0f, 0);
    // The ball and ArrowC are made at the origin and moved aside before the first step, out of the
    // first two arrows' path. ArrowC then has 1.5 m to cover at 3 m/s, which takes about 25 of the
    // 40 steps.
    c.object().transform().setPosition(glm::vec3(0.0f, 0.0f, 5.0f));
    Moments& d = shoot("ArrowC", 0.0f, 0.0f, 1);
    d.object().transform().setPosition(glm::vec3(0.0f, 0.0f, 3.0f));
    d.object().getComponent<RigidBody>()->setVelocity(glm::vec3(0.0f, 0.0f, 3.0f));
    stepPhysics(h, 40);
    EXPECT_EQ(a.count("contact begin"), 0) << "arrows ignore arrows";
    EXPECT_EQ(c.count("contact begin", "ArrowC"), 1);
}

TEST(PhysicsWorld, LayerChangesAtRunTimeEndAndBeginPairs) {
    Harness h;
    useLayers(h, kArrowLayers);
    BoxCollider& zone = box(h, "Zone", glm::vec3(0.0f), glm::vec3(2.0f), true);
    zone.object().setLayer(1);
    Moments& heard = zone.object().addComponent<Moments>();
    RigidBody& fish = ball(h, "Fish", glm::vec3(0.0f));
    fish.object().setLayer(2);
    stepPhysics(h, 3);
    ASSERT_EQ(heard.count("trigger begin"), 1);
    // The two still overlap, so the end that follows comes from the layer change alone.
    fish.object().setLayer(1);  // Arrow ignores Arrow
    stepPhysics(h, 2);
    EXPECT_EQ(heard.count("trigger end"), 1);
    const std::size_t seen = heard.entries.size();
    stepPhysics(h, 3);
    EXPECT_EQ(heard.entries.size(), seen);
    // Default and Arrow may meet, so the overlap that was there throughout begins again as a new
    // pair.
    fish.object().setLayer(0);
    stepPhysics(h, 1);
    EXPECT_EQ(heard.count("trigger begin"), 2);
}

TEST(PhysicsWorld, RemovalAskedForInAMomentWaitsForTheEndOfTheFrame) {
    struct RemovesOther : host::Component {
        int beginsSeenAfterRemoval = 0;
        bool asked = false;
        void onTriggerBegin(Collider& other) override {
            if (asked) ++beginsSeenAfterRemoval;
            runtime().remove(other.object());
            asked = true;
        }
    };
    Harness h;
    BoxCollider& zone = box(h, "Zone", glm::vec3(0.0f), glm::vec3(2.0f), true);
    RemovesOther& remover = zone.object().addComponent<RemovesOther>();
    Moments& heard = zone.object().addComponent<Moments>();
    // A handle is kept instead of a reference because the object is gone by the time it is
    // checked.
    host::Handle<SceneObject> fish = ball(h, "Fish", glm::vec3(0.0f)).object().handle();
    stepPhysics(h, 1);
    EXPECT_TRUE(remover.asked);
    EXPECT_FALSE(fish.exists()) << "gone by the end of the frame";
    stepPhysics(h, 3);
    // The recorder reads the other object's name when the end arrives, so a removed object must
    // still be readable at that point.
    EXPECT_EQ(heard.count("trigger end", "Fish"), 1);
    EXPECT_EQ(heard.count("trigger begin"), 1);
}

TEST(PhysicsWorld, SceneUnloadAndShutdownWithContactsAreQuiet) {
    Harness h;
    box(h, "Ground", glm::vec3(0.0f, -0.5f, 0.0f), glm::vec3(10.0f, 1.0f, 10.0f));
    // The lowest ball starts 0.05 m into the ground and its neighbours are one diameter apart, so
    // contacts exist from the start.
    for (int i = 0; i < 5; ++i) ball(h, "Ball" + std::to_string(i), glm::vec3(0.0f, 0.2f + i * 0.5f, 0.0f), 0.25f, true);
    box(h, "Zone", glm::vec3(0.0f), glm::vec3(3.0f), true);
    stepPhysics(h, 20);
    h.writeContent("scenes/Empty.json", R"({"objects": []})");
    ASSERT_TRUE(h.loadScene("Empty"));
    stepPhysics(h, 5);
    // The ray goes down through the place where the balls and the ground were, so a collider left
    // behind by the unload would be struck.
    EXPECT_FALSE(h.runtime().physics().raycast(glm::vec3(0.0f, 5.0f, 0.0f), glm::vec3(0, -1, 0), 10.0f,
                                               LayerMask::all()));
    box(h, "Again", glm::vec3(0.0f), glm::vec3(1.0f));
    h.restart();  // a runtime going away with a populated world
}

}  // namespace
