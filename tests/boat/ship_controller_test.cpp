/*
 * Sails a boat under a ShipController for simulated frames and checks its speed, steering, motor
 * pitch, wake, handle triggers and obstacle probe. Boat wires the controller to a motor sound, two
 * wake emitters and an animator. Tests give it input either directly through input(), which stays
 * in force until replaced or cleared by the probe, or through the runtime's axes with
 * controlledByInput set, and then step the harness. Several checks depend on the frame length, so
 * those tests pick it with frames() to make the result of a single step computable.
 */
#include "boat/ship_controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "host/anim/animator.h"
#include "host/audio/audio_source.h"
#include "host/physics/collider.h"
#include "host/render/particle_emitter.h"
#include "host/ui/slider.h"
#include "support/game_harness.h"

namespace {

using game::ShipController;
using host::Handle;
using host::SceneObject;
using host::testing::Harness;

constexpr int kProbeLayer = 4;

host::testing::HarnessOptions frames(float seconds) {
    host::testing::HarnessOptions o = testsupport::gameOptions();
    o.frameDelta = seconds;
    return o;
}

// Gives 0 along +z and 90 along +x. Callers subtract two raw readings, so a turn must not cross
// 180 degrees between them, or the difference jumps by 360.
float headingDegrees(const SceneObject& o) {
    const glm::vec3 f = o.transform().forward();
    return glm::degrees(std::atan2(f.x, f.z));
}

// A boat at the origin facing +z with its motor sound, two wake emitters and the handle's
// animation controller; `configure` runs before the controller is created.
struct Boat {
    explicit Boat(host::testing::HarnessOptions options = testsupport::gameOptions(),
                  const std::function<void(ShipController&)>& configure = {})
        : h(std::move(options)) {
        host::Runtime& rt = h.runtime();
        SceneObject& b = rt.createObject("Boat");
        engine = &b.addComponent<host::AudioSource>();
        for (const char* name : {"WakeLeft", "WakeRight"})
            wakes.push_back(&rt.createObject(name, &b).addComponent<host::ParticleEmitter>());
        helm = &rt.createObject("Handle", &b).addComponent<host::Animator>();
        // The wiring is done first and configure last, so a test can undo parts of it, as the one
        // with empty references does.
        ship = &b.addComponent<ShipController>([&](ShipController& s) {
            s.BoatEngine = engine;
            s.BoatParticle = {wakes[0], wakes[1]};
            s.handle = helm;
            if (configure) configure(s);
        });
        boat = b.handle();
    }

    /// Probe point in the boat's frame.
    SceneObject& probePoint(const std::string& name, glm::vec3 local) {
        // The point is a child of the boat, so it moves and turns with it. Points are appended in
        // call order, and that order decides which blocked point counts.
        SceneObject& p = h.runtime().createObject(name, boat.get());
        p.transform().setLocalPosition(local);
        ship->raycastPoints.push_back(p.handle());
        return p;
    }

    /// A static box on `layer`, centred at a world position; created switched off when `active` is false.
    SceneObject& rock(const std::string& name, glm::vec3 centre, int layer = kProbeLayer, bool active = true) {
        SceneObject& r = h.runtime().createObject(name);
        r.setLayer(layer);
        r.transform().setPosition(centre);
        // Done before the collider is added, so a rock asked for as inactive has no collider on an
        // active object until the test switches it on.
        if (!active) r.setActive(false);
        r.addComponent<host::BoxCollider>([](host::BoxCollider& c) { c.size = glm::vec3(4.0f, 1.0f, 4.0f); });
        return r;
    }

    [[nodiscard]] glm::vec3 position() const { return boat->transform().position(); }
    // Both emitters must agree. If they differ, wakeOn and wakeOff are both false, which is why
    // tests check the two separately.
    [[nodiscard]] bool wakeOn() const { return wakes[0]->isEmitting() && wakes[1]->isEmitting(); }
    [[nodiscard]] bool wakeOff() const { return !wakes[0]->isEmitting() && !wakes[1]->isEmitting(); }

    /// Path length sailed over `seconds` at the default 60 frames per second.
    float sail(double seconds) {
        // Adds up the distance of each frame and not just the distance between start and end, so a
        // boat sailing a curve under held steering is measured along its track.
        float travelled = 0.0f;
        const int n = static_cast<int>(std::lround(seconds * 60.0));
        for (int i = 0; i < n; ++i) {
            const glm::vec3 before = position();
            h.step();
            travelled += glm::distance(before, position());
        }
        return travelled;
    }

    Harness h;
    host::AudioSource* engine = nullptr;
    std::vector<host::ParticleEmitter*> wakes;
    host::Animator* helm = nullptr;
    ShipController* ship = nullptr;
    Handle<SceneObject> boat;
};

// The axis and the lever are summed into one throttle, and a settled boat runs at twice that, up
// to 1. The lever row gives 0.15 + 0.1 = 0.25 and so speed 0.5.
struct HeldControls {
    float vertical;
    float horizontal;
    std::optional<float> lever;  // the on-screen throttle slider
    float speed;                 // where the speed settles
};

class ShipControllerControls : public ::testing::TestWithParam<HeldControls> {};

TEST_P(ShipControllerControls, HeldInputSettlesTheSpeedAndTheBoatSailsAtIt) {
    const HeldControls c = GetParam();
    Boat b(testsupport::gameOptions(), [](ShipController& s) { s.controlledByInput = true; });
    if (c.lever) {
        auto& slider = b.h.runtime().createObject("Throttle").addComponent<host::Slider>();
        slider.setValue(*c.lever);
        b.ship->Throttle = &slider;
    }
    b.h.runtime().input().setAxis("Vertical", c.vertical);
    b.h.runtime().input().setAxis("Horizontal", c.horizontal);
    // Thirty seconds take the speed to its resting value, so the one-second sail below is run at
    // constant speed.
    b.h.stepSeconds(30.0);
    EXPECT_NEAR(b.ship->speed(), c.speed, 1e-3f);
    // At speed 0.5 that is 3.5 units in the second, and in the full-turn row about 4.67.
    EXPECT_NEAR(b.sail(1.0), 7.0f * c.speed, 0.01f) << "maxMovementSpeed units per second at speed 1";
}

INSTANTIATE_TEST_SUITE_P(
    Table, ShipControllerControls,
    ::testing::Values(HeldControls{0.25f, 0.0f, std::nullopt, 0.5f},       // settles at twice the throttle
                      HeldControls{0.5f, 0.0f, std::nullopt, 1.0f},        // half throttle already reaches full speed
                      HeldControls{1.0f, 0.0f, std::nullopt, 1.0f},
                      HeldControls{1.0f, 1.0f, std::nullopt, 1.0f / 1.5f}, // a held full turn bleeds speed
                      HeldControls{0.15f, 0.0f, 0.1f, 0.5f},               // the lever adds to the axis
                      HeldControls{0.0f, 0.0f, std::nullopt, 0.0f}));      // at rest it stays put

struct PitchCase {
    float throttle;
    float pitch;
};

class ShipControllerMotor : public ::testing::TestWithParam<PitchCase> {};

// The pitch is twice the speed, held between 0.5 and 2. Throttle 0.05 gives speed 0.1 and 0.2 is
// raised to 0.5; throttle 0.2 gives speed 0.4 and pitch 0.8.
TEST_P(ShipControllerMotor, PitchIsTwiceTheSpeedBetweenHalfAndTwo) {
    Boat b;
    b.ship->input({0.0f, GetParam().throttle});
    b.h.stepSeconds(30.0);
    EXPECT_NEAR(b.engine->pitch, GetParam().pitch, 1e-3f) << "speed " << b.ship->speed();
}

INSTANTIATE_TEST_SUITE_P(Table, ShipControllerMotor,
                         ::testing::Values(PitchCase{0.0f, 0.5f},     // at rest
                                           PitchCase{0.05f, 0.5f},    // speed 0.1
                                           PitchCase{0.125f, 0.5f},   // speed 0.25: where the floor ends
                                           PitchCase{0.2f, 0.8f},     // speed 0.4
                                           PitchCase{0.35f, 1.4f},    // speed 0.7
                                           PitchCase{1.0f, 2.0f}));   // speed 1

TEST(ShipController, AtRestTheWakeIsOffTheMotorIdlesAndTheBoatStays) {
    Boat b;
    b.h.stepSeconds(2.0);
    EXPECT_EQ(b.ship->speed(), 0.0f);
    EXPECT_TRUE(b.wakeOff());
    EXPECT_FLOAT_EQ(b.engine->pitch, 0.5f);
    EXPECT_EQ(b.position(), glm::vec3(0.0f));
}

// Game time at double speed with 0.1 s frames makes dt = 0.2, so dt × 5 = 1: one frame from
// rest puts the speed exactly on its target, 0.2 × throttle.
TEST(ShipController, WakeComesOnStrictlyAboveTwoTenthsOneFrameLate) {
    // The first throttle puts the speed on 0.2 itself and must not raise a wake; the second gives
    // 0.2 × 1.001 = 0.2002, just past the threshold.
    for (const auto& [throttle, on] : {std::pair{1.0f, false}, std::pair{1.001f, true}}) {
        SCOPED_TRACE("throttle " + std::to_string(throttle));
        Boat b(frames(0.1f));
        b.h.runtime().clock().setTimeScale(2.0f);
        b.ship->input({0.0f, throttle});
        b.h.step();
        if (on)
            ASSERT_GT(b.ship->speed(), 0.2f);
        else
            ASSERT_EQ(b.ship->speed(), 0.2f);
        EXPECT_TRUE(b.wakeOff()) << "the frame still saw speed 0";
        // With the throttle let go, a wake after the next step can only come from the speed the
        // first frame left behind, which shows that the wake works from the stored speed.
        b.ship->input({0.0f, 0.0f});
        b.h.step();
        EXPECT_EQ(b.wakeOn(), on);
        EXPECT_EQ(b.wakeOff(), !on);
    }
}

TEST(ShipController, FullSteeringAtAStandstillTurnsSlowlyInPlace) {
    Boat b(testsupport::gameOptions(), [](ShipController& s) { s.controlledByInput = true; });
    b.h.runtime().input().setAxis("Horizontal", 1.0f);
    // Gives the steering time to settle at 0.2, so the next second is turned at a constant 0.2 ×
    // 60 = 12 degrees.
    b.h.stepSeconds(5.0);
    EXPECT_NEAR(b.ship->steering(), 0.2f, 1e-3f);
    const float before = headingDegrees(*b.boat);
    b.h.stepSeconds(1.0);
    EXPECT_NEAR(headingDegrees(*b.boat) - before, 12.0f, 0.05f) << "a fifth of 60 degrees per second";
    EXPECT_EQ(b.ship->speed(), 0.0f);
    EXPECT_EQ(b.position(), glm::vec3(0.0f));
}

// A faster return only shortens the turn after the input is let go: under a held input the
// steering settles where it always does.
TEST(ShipController, AFasterSteeringReturnShortensTheCoastButNotTheHeldTurn) {
    float coast[2] = {};
    for (const float steeringReturn : {3.0f, 12.0f}) {
        SCOPED_TRACE(steeringReturn);
        Boat b(testsupport::gameOptions(), [&](ShipController& s) {
            s.controlledByInput = true;
            s.steeringReturn = steeringReturn;
        });
        b.h.runtime().input().setAxis("Horizontal", 1.0f);
        b.h.stepSeconds(5.0);
        EXPECT_NEAR(b.ship->steering(), 0.2f, 1e-3f);
        b.h.runtime().input().setAxis("Horizontal", 0.0f);
        const float released = headingDegrees(*b.boat);
        // Four seconds are many times the slower return's time constant of a third of a second, so
        // practically the whole coast is included.
        b.h.stepSeconds(4.0);
        // The comparison serves as the index: a return of 3 goes to slot 0 and 12 to slot 1.
        coast[steeringReturn > 3.0f] = headingDegrees(*b.boat) - released;
    }
    // Twelve degrees a second at release: about 12 x (1/3 + 1/5) against 12 x (1/12 + 1/5),
    // less what the frame steps round off.
    EXPECT_NEAR(coast[0], 6.4f, 0.5f);
    // The two expected coasts lie 3 degrees apart, six times either tolerance, so a return setting
    // without effect could not satisfy both.
    EXPECT_NEAR(coast[1], 3.4f, 0.5f);
}

// The boat first gets up to speed, then the throttle is held at -1 for 300 frames, five seconds.
// Checking speed and z on each frame also catches a brief reversal that the final value would
// hide.
TEST(ShipController, HeldBackThrottleStopsTheBoatButNeverReverses) {
    Boat b;
    b.ship->input({0.0f, 1.0f});
    b.h.stepSeconds(5.0);
    b.ship->input({0.0f, -1.0f});
    float lastZ = b.position().z;
    for (int i = 0; i < 300; ++i) {
        b.h.step();
        EXPECT_GE(b.ship->speed(), 0.0f);
        EXPECT_GE(b.position().z, lastZ);
        lastZ = b.position().z;
    }
    EXPECT_NEAR(b.ship->speed(), 0.0f, 1e-4f);
}

// Input is set once and stays held while the controller is off. Position and rotation are compared
// exactly because a disabled controller must not move the boat at all, not even by a rounding
// error.
TEST(ShipController, DisablingFreezesTheBoatAndEnablingResumesAtTheStoredSpeed) {
    Boat b;
    b.ship->input({0.3f, 1.0f});
    b.h.stepSeconds(3.0);
    const float speed = b.ship->speed();
    const glm::vec3 at = b.position();
    const glm::quat facing = b.boat->transform().rotation();
    b.ship->setEnabled(false);
    b.h.stepSeconds(2.0);
    EXPECT_EQ(b.position(), at);
    EXPECT_EQ(b.boat->transform().rotation(), facing);
    b.ship->setEnabled(true);
    b.h.step();
    // One frame at the stored speed covers 7 × speed / 60, at most about 0.117 units. A restart
    // from rest would fall well short of it.
    EXPECT_NEAR(glm::distance(b.position(), at), 7.0f * speed / 60.0f, 0.01f) << "no easing back in";
}

TEST(ShipController, FindWalksUpFromAnyNodeOfTheBoat) {
    Boat b;
    host::Runtime& rt = b.h.runtime();
    SceneObject& deck = rt.createObject("Deck", b.boat.get());
    SceneObject& mast = rt.createObject("Mast", &deck);
    SceneObject& buoy = rt.createObject("Buoy");
    SceneObject& chain = rt.createObject("Chain", &buoy);
    // Covers the boat itself, a node two levels below it, a node in a tree without a controller,
    // and no node at all; the last two must give null.
    const std::vector<std::pair<SceneObject*, ShipController*>> cases = {
        {b.boat.get(), b.ship}, {&mast, b.ship}, {&chain, nullptr}, {nullptr, nullptr}};
    for (const auto& [node, expected] : cases) {
        SCOPED_TRACE(node ? node->name() : "none");
        EXPECT_EQ(ShipController::Find(node), expected);
    }
}

// The operations are called by name through the runtime, and ObjectRessetter shows up in the log
// as Idle. The step afterwards gives the controller a chance to act on them, and steering must
// still be zero.
TEST(ShipController, HandleOperationsFireTheirTriggersAndLeaveSteeringAlone) {
    Boat b;
    b.h.step();
    for (const char* op : {"Left", "Right", "ObjectRessetter"}) EXPECT_TRUE(b.h.runtime().call(*b.ship, op));
    EXPECT_EQ(b.helm->triggerLog(), (std::vector<std::string>{"Left", "Right", "Idle"}));
    b.h.step();
    EXPECT_EQ(b.ship->steering(), 0.0f);
}

// The animator still exists but the controller no longer refers to it, so its log must stay empty
// after Left and ObjectRessetter. The emitter list is cut to WakeLeft, and the one probe point is
// an empty handle that must not stop the boat.
TEST(ShipController, ReferencesTheSceneLeftEmptyAreSkipped) {
    Boat b(testsupport::gameOptions(), [](ShipController& s) {
        s.controlledByInput = true;
        s.BoatEngine.reset();
        s.handle.reset();
        s.BoatParticle.resize(1);
    });
    b.ship->raycastPoints = {Handle<SceneObject>()};
    b.h.runtime().input().setAxis("Vertical", 1.0f);
    b.ship->Left();
    b.ship->ObjectRessetter();
    b.h.stepSeconds(3.0);
    EXPECT_GT(b.position().z, 10.0f);
    EXPECT_TRUE(b.wakes[0]->isEmitting()) << "the one emitter given still follows the speed";
    EXPECT_TRUE(b.helm->triggerLog().empty());
}

// ---- the blocking probe (real rays) ----

TEST(ShipControllerProbe, AnObstacleAboveAProbePointStopsTheBoatEveryFrameItIsThere) {
    Boat b(frames(0.02f), [](ShipController& s) { s.raycastMask = host::LayerMask::of(kProbeLayer); });
    SceneObject& bow = b.probePoint("Bow", {0.0f, 0.0f, 2.0f});
    b.ship->input({0.5f, 1.0f});
    b.h.stepSeconds(3.0);
    ASSERT_TRUE(b.h.log().empty());
    const float cruising = b.ship->speed();
    ASSERT_GT(cruising, 0.5f);

    // Created only now, because the boat has sailed on and the rock must lie over the bow's
    // present position. In five frames of 0.02 s the boat covers at most 0.7 units, so the bow
    // stays under the rock, which reaches 2 units to each side.
    SceneObject& rock = b.rock("Rock", bow.transform().position() + glm::vec3(0.0f, 6.0f, 0.0f), kProbeLayer, false);
    rock.setActive(true);
    float speed = cruising;
    for (int frame = 1; frame <= 5; ++frame) {
        const float heading = headingDegrees(*b.boat);
        b.h.step();
        // A blocked frame takes away 8 × 0.02 = 0.16 of the speed and leaves 0.84 of it, so after
        // five frames about 42 percent of the cruising speed remains.
        speed *= 1.0f - 8.0f * 0.02f;
        EXPECT_NEAR(b.ship->speed(), speed, 1e-4f) << "frame " << frame;
        EXPECT_EQ(b.h.loggedCount("Rock"), frame);
        // The probe clears the throttle in the stored input itself, not just its effect for the
        // frame. The sideways part stays at 0.5, so the heading keeps changing.
        EXPECT_EQ(b.ship->input().y, 0.0f);
        EXPECT_GT(headingDegrees(*b.boat), heading) << "steering still acts";
    }

    // Clear water again, but nothing has written a throttle since.
    rock.setActive(false);
    // Removing the rock does not bring the throttle back, as the probe overwrote it. The boat runs
    // down to a stop until someone calls input() again.
    b.h.stepSeconds(2.0);
    EXPECT_EQ(b.h.loggedCount("Rock"), 5);
    EXPECT_EQ(b.ship->input().y, 0.0f);
    EXPECT_LT(b.ship->speed(), 0.01f);
}

// Stern is added first and is therefore first in the list, although the boat sails towards the
// bow. The points are 40 units apart and the rocks 4 wide, so each rock covers just its own point
// and the log shows which one was hit.
TEST(ShipControllerProbe, OnlyTheFirstBlockedPointInListOrderIsCastAndLogged) {
    Boat b(frames(0.02f), [](ShipController& s) { s.raycastMask = host::LayerMask::of(kProbeLayer); });
    SceneObject& stern = b.probePoint("Stern", {0.0f, 0.0f, -20.0f});
    SceneObject& bow = b.probePoint("Bow", {0.0f, 0.0f, 20.0f});
    b.rock("SternRock", stern.transform().position() + glm::vec3(0.0f, 3.0f, 0.0f));
    b.rock("BowRock", bow.transform().position() + glm::vec3(0.0f, 3.0f, 0.0f));
    b.ship->input({0.0f, 1.0f});
    b.h.step(10);
    EXPECT_EQ(b.h.loggedCount("SternRock"), 10);
    EXPECT_EQ(b.h.loggedCount("BowRock"), 0);
    // Exactly zero after ten frames, although full throttle was given: the probe takes effect
    // before the first frame can add any speed.
    EXPECT_EQ(b.ship->speed(), 0.0f);
    EXPECT_EQ(b.position(), glm::vec3(0.0f));
}

struct RockPlacement {
    const char* name;
    float above;  // rock centre above the probe point; the rock is 1 unit tall
    int layer;
    bool masked;  // raycastMask holds the probe layer (otherwise it is empty)
    bool blocks;
};

class ShipControllerProbeReach : public ::testing::TestWithParam<RockPlacement> {};

TEST_P(ShipControllerProbeReach, OnlyAnObstacleWithinTenUnitsAboveOnTheMaskBlocks) {
    const RockPlacement c = GetParam();
    Boat b(frames(0.02f), [&](ShipController& s) {
        if (c.masked) s.raycastMask = host::LayerMask::of(kProbeLayer);
    });
    SceneObject& bow = b.probePoint("Bow", {0.0f, 0.0f, 1.0f});
    b.rock("Rock", bow.transform().position() + glm::vec3(0.0f, c.above, 0.0f), c.layer);
    b.ship->input({0.0f, 1.0f});
    b.h.step(20);
    // A blocked boat never leaves its place, so the same rock is logged on each of the 20 frames;
    // otherwise nothing is logged.
    EXPECT_EQ(b.h.loggedCount("Rock"), c.blocks ? 20 : 0);
    // Compares two truth values, so the test fails both when a blocked boat gains speed and when
    // an unblocked one stays at rest.
    EXPECT_EQ(b.ship->speed() == 0.0f, c.blocks);
}

INSTANTIATE_TEST_SUITE_P(Table, ShipControllerProbeReach,
                         ::testing::Values(RockPlacement{"JustInReach", 9.0f, kProbeLayer, true, true},
                                           RockPlacement{"JustOverhead", 1.0f, kProbeLayer, true, true},
                                           RockPlacement{"OutOfReach", 11.0f, kProbeLayer, true, false},
                                           RockPlacement{"Below", -3.0f, kProbeLayer, true, false},
                                           RockPlacement{"OtherLayer", 5.0f, 5, true, false},
                                           RockPlacement{"EmptyMask", 5.0f, kProbeLayer, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
