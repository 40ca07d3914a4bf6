/*
 * Steps the boat's visual effects (bobbing, tilting and turning wheels) frame by frame and checks
 * the local rotation that each leaves on its node. The boat tests hang a node under a boat with a
 * ShipController, put an effect on that node and drive the boat through input(). The rotations are
 * then turned into degrees, either as the angle to an expected rotation or as separate pitch and
 * roll. Where a steady state is measured, the boat first has to run long enough to reach its speed
 * or steering, or the samples would mix different amplitudes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "boat/ship_bobble.h"
#include "boat/ship_controller.h"
#include "boat/ship_tilt.h"
#include "boat/wheel_mover.h"
#include "support/game_harness.h"

namespace {

using game::ShipBobble;
using game::ShipController;
using game::ShipTilt;
using game::WheelMover;
using host::SceneObject;
using host::testing::Harness;

// The usual game options with another frame time, for tests that depend on the frame rate.
host::testing::HarnessOptions frames(float seconds) {
    host::testing::HarnessOptions o = testsupport::gameOptions();
    o.frameDelta = seconds;
    return o;
}

// Angle in degrees between two rotations.
float degreesBetween(glm::quat a, glm::quat b) {
    // The dot product of two unit quaternions is the cosine of half the angle between them: 90
    // degrees apart gives about 0.707, so 45, doubled. The absolute value is needed because q and
    // -q are the same rotation, and the cap at 1 because a rounding error above it would make acos
    // return NaN.
    return glm::degrees(2.0f * std::acos(std::min(1.0f, std::abs(glm::dot(a, b)))));
}

// A local rotation of the form pitch about x, then roll about z, taken apart again.
struct PitchRoll {
    float pitch, roll;
};
PitchRoll pitchRoll(glm::quat q) {
    // Roll about z leaves the z axis where it is, so only the pitch p moves it, to (0, -sin p, cos
    // p), and atan2 gives p back. This holds only for a rotation without yaw.
    const glm::vec3 f = q * glm::vec3(0.0f, 0.0f, 1.0f);
    const float pitch = std::atan2(-f.y, f.z);
    // Taking the pitch off from the left leaves the roll r alone, with w = cos(r/2) and z =
    // sin(r/2); hence the doubled atan2 below.
    const glm::quat rollOnly = glm::angleAxis(-pitch, glm::vec3(1.0f, 0.0f, 0.0f)) * q;
    return {glm::degrees(pitch), glm::degrees(2.0f * std::atan2(rollOnly.z, rollOnly.w))};
}

// A boat driven by code, and a hull node under it for the effects.
struct Hull {
    explicit Hull(host::testing::HarnessOptions o = testsupport::gameOptions()) : h(std::move(o)) {
        SceneObject& boat = h.runtime().createObject("Boat");
        ship = &boat.addComponent<ShipController>();
        hull = &h.runtime().createObject("Hull", &boat);
    }

    Harness h;
    // Both pointers refer to objects that belong to the runtime inside h, so they are good only as
    // long as it keeps them.
    ShipController* ship = nullptr;
    SceneObject* hull = nullptr;
};

struct BobbleCase {
    const char* name;
    bool withBoat;  // a boat held at full speed; otherwise no controller
    // In degrees, as pitchRoll() returns them.
    float pitchAmplitude, rollAmplitude;
    float pitchRate, rollRate;  // radians per second
};

class ShipBobbleWaves : public ::testing::TestWithParam<BobbleCase> {};

// A sine of rate w sampled at t - s, t and t + s obeys v(t - s) + v(t + s) = 2 cos(w s) v(t)
// whatever its phase, so the rates are checked without knowing the random offsets.
TEST_P(ShipBobbleWaves, AmplitudesAndRatesFollowTheSpeed) {
    const BobbleCase c = GetParam();
    Hull b;
    if (c.withBoat) {
        b.ship->input({0.0f, 1.0f});
        b.h.stepSeconds(10.0);
        // Amplitude and rate depend on the speed, so the numbers in the table mean nothing until
        // the boat has reached it.
        ASSERT_GT(b.ship->speed(), 0.99999f);
    }
    b.hull->addComponent<ShipBobble>([&](ShipBobble& s) {
        if (c.withBoat) s.control = b.ship;
    });
    std::vector<PitchRoll> samples;
    // Twelve seconds at 60 frames per second. The slowest wave, 0.7326 radians per second, takes
    // about 8.6 seconds, so every wave passes its peak whatever its offset.
    for (int i = 0; i < 60 * 12; ++i) {
        b.h.step();
        samples.push_back(pitchRoll(b.hull->transform().localRotation()));
    }
    float maxPitch = 0.0f, maxRoll = 0.0f;
    for (const PitchRoll& s : samples) {
        maxPitch = std::max(maxPitch, std::abs(s.pitch));
        maxRoll = std::max(maxRoll, std::abs(s.roll));
    }
    EXPECT_NEAR(maxPitch, c.pitchAmplitude, 0.01f);
    EXPECT_NEAR(maxRoll, c.rollAmplitude, 0.01f);

    constexpr int kGap = 15;  // frames: a quarter second
    const float s = kGap / 60.0f;
    // The bounds keep both neighbours, 15 frames either way, inside the samples. For the pitch
    // without a boat the factor is 2 cos(0.7326 * 0.25), about 1.967.
    for (std::size_t i = kGap; i + kGap < samples.size(); i += 37) {
        EXPECT_NEAR(samples[i - kGap].pitch + samples[i + kGap].pitch, 2.0f * std::cos(c.pitchRate * s) * samples[i].pitch,
                    1e-3f)
            << "sample " << i;
        EXPECT_NEAR(samples[i - kGap].roll + samples[i + kGap].roll, 2.0f * std::cos(c.rollRate * s) * samples[i].roll,
                    1e-3f)
            << "sample " << i;
    }
}

// At full speed both amplitudes and both rates are twice those without a boat.
INSTANTIATE_TEST_SUITE_P(Table, ShipBobbleWaves,
                         ::testing::Values(BobbleCase{"NoBoat", false, 0.75f, 1.5f, 0.7326f, 1.2265f},
                                           BobbleCase{"FullSpeed", true, 1.5f, 3.0f, 1.4652f, 2.453f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ShipBobble, TwoNodesDoNotRockInStep) {
    Hull b;
    // A sibling of the hull with the same settings, so a difference after one step can only come
    // from the offsets each component has of its own.
    SceneObject& mast = b.h.runtime().createObject("Mast", b.hull->parent());
    b.hull->addComponent<ShipBobble>();
    mast.addComponent<ShipBobble>();
    b.h.step();
    EXPECT_GT(degreesBetween(b.hull->transform().localRotation(), mast.transform().localRotation()), 0.01f);
}

// Pitch and roll of two bobbing nodes, frame by frame, over the first second of a run.
std::vector<float> firstSecondOfBobbing(Harness& h) {
    SceneObject& boat = h.runtime().createObject("Boat");
    SceneObject& hull = h.runtime().createObject("Hull", &boat);
    SceneObject& mast = h.runtime().createObject("Mast", &boat);
    hull.addComponent<ShipBobble>();
    mast.addComponent<ShipBobble>();
    std::vector<float> angles;
    for (int i = 0; i < 60; ++i) {
        h.step();
        // Hull before mast in each frame, so two runs can be compared number by number: 60 frames,
        // two nodes and two angles make 240 values.
        for (const SceneObject* node : {&hull, &mast}) {
            const PitchRoll pr = pitchRoll(node->transform().localRotation());
            angles.push_back(pr.pitch);
            angles.push_back(pr.roll);
        }
    }
    return angles;
}

TEST(ShipBobble, EveryRunInOneProcessBobsTheSame) {
    Harness h(testsupport::gameOptions());
    const std::vector<float> first = firstSecondOfBobbing(h);
    // The first list holds plain numbers and no references to objects, so it outlives the restart.
    // The comparison has no tolerance: the offsets must come out exactly the same again.
    h.restart();
    EXPECT_EQ(firstSecondOfBobbing(h), first);
}

struct TiltCase {
    float steeringInput;  // held at full speed
    float roll;           // degrees the node settles at
};

class ShipTiltRoll : public ::testing::TestWithParam<TiltCase> {};

TEST_P(ShipTiltRoll, RollsByTheSteeringTimesDegrees) {
    Hull b;
    // Starts with pitch and yaw, so that the check for a pure roll shows that the tilt replaces
    // the rotation instead of adding to it.
    b.hull->transform().setLocalEulerDegrees({5.0f, 30.0f, 0.0f});
    b.hull->addComponent<ShipTilt>([&](ShipTilt& t) { t.control = b.ship; });
    b.ship->input({GetParam().steeringInput, 1.0f});
    b.h.stepSeconds(20.0);
    const glm::quat q = b.hull->transform().localRotation();
    // Checked against the steering the boat really has, and then against the table: an input of
    // 0.25 settles at 0.5, and 0.5 * 12 gives 6 degrees.
    EXPECT_LT(degreesBetween(q, host::eulerDegrees({0.0f, 0.0f, b.ship->steering() * 12.0f})), 1e-3f)
        << "a pure roll, no pitch or yaw";
    EXPECT_NEAR(pitchRoll(q).roll, GetParam().roll, 0.02f) << "steering " << b.ship->steering();
}

INSTANTIATE_TEST_SUITE_P(Table, ShipTiltRoll,
                         ::testing::Values(TiltCase{-1.0f, -12.0f},  // full lock the other way
                                           TiltCase{0.25f, 6.0f},    // steering settles at 0.5 at full speed
                                           TiltCase{0.0f, 0.0f}));   // level

TEST(ShipTilt, WithoutABoatTheNodeKeepsItsRotation) {
    Hull b;
    const glm::quat set = host::eulerDegrees({5.0f, 30.0f, 7.0f});
    b.hull->transform().setLocalRotation(set);
    auto& tilt = b.hull->addComponent<ShipTilt>([](ShipTilt& t) { t.degrees = 40.0f; });
    b.h.stepSeconds(1.0);
    EXPECT_LT(degreesBetween(b.hull->transform().localRotation(), set), 1e-4f);

    // A boat that is removed later leaves the node where it last was.
    auto& other = b.h.runtime().createObject("OtherBoat").addComponent<ShipController>();
    tilt.control = &other;
    other.input({1.0f, 1.0f});
    b.h.stepSeconds(1.0);
    b.h.runtime().remove(other.object());
    // One step for the removal to take effect before the rotation is read; the steps after it must
    // not change that rotation at all.
    b.h.step();
    const glm::quat leaning = b.hull->transform().localRotation();
    // Makes sure that the tilt had moved the node, otherwise the last check would pass without
    // showing anything.
    ASSERT_GT(degreesBetween(leaning, set), 1.0f);
    b.h.step(2);
    EXPECT_EQ(b.hull->transform().localRotation(), leaning);
}

struct WheelCase {
    const char* name;
    bool x, y, z;
    float direction;
    glm::quat oneFrame;  // the turn of one frame at the default 10 degrees
};

const glm::vec3 kX{1, 0, 0}, kY{0, 1, 0}, kZ{0, 0, 1};
const float kTen = glm::radians(10.0f);

class WheelMoverSteps : public ::testing::TestWithParam<WheelCase> {};

TEST_P(WheelMoverSteps, TurnsAboutItsOwnAxesInOrderOnTopOfItsRotation) {
    const WheelCase c = GetParam();
    Harness h(testsupport::gameOptions());
    SceneObject& wheel = h.runtime().createObject("Wheel");
    // A start turned by 90 degrees tells a turn about the wheel's own axes (multiplied on the
    // right) from one about its parent's axes, which for X and Z would end elsewhere.
    const glm::quat start = host::eulerDegrees({0.0f, 90.0f, 0.0f});
    wheel.transform().setLocalRotation(start);
    wheel.addComponent<WheelMover>([&](WheelMover& w) {
        w.X = c.x;
        w.Y = c.y;
        w.Z = c.z;
        w.direction = c.direction;
    });
    h.step();
    EXPECT_LT(degreesBetween(wheel.transform().localRotation(), start * c.oneFrame), 1e-3f);
}

// The order in the products matters: X then Z differs from Z then X by about 1.7 degrees at ten
// degrees each, far more than the tolerance.
INSTANTIATE_TEST_SUITE_P(
    Table, WheelMoverSteps,
    ::testing::Values(WheelCase{"None", false, false, false, 1.0f, glm::quat(1, 0, 0, 0)},
                      WheelCase{"X", true, false, false, 1.0f, glm::angleAxis(kTen, kX)},
                      WheelCase{"Y", false, true, false, 1.0f, glm::angleAxis(kTen, kY)},
                      WheelCase{"XThenZ", true, false, true, 1.0f, glm::angleAxis(kTen, kX) * glm::angleAxis(kTen, kZ)},
                      WheelCase{"AllThree", true, true, true, 1.0f,
                                glm::angleAxis(kTen, kX) * glm::angleAxis(kTen, kY) * glm::angleAxis(kTen, kZ)},
                      WheelCase{"Reversed", false, false, true, -1.0f, glm::angleAxis(-kTen, kZ)}),
    [](const auto& info) { return std::string(info.param.name); });

// The wheel turns 10 degrees a frame, however long the frame is, so one second gives 300 degrees
// at 30 frames and 600 at 60.
TEST(WheelMover, SpinRateFollowsTheFrameRate) {
    for (const auto& [fps, degreesPerSecond] : {std::pair{30, 300.0f}, std::pair{60, 600.0f}}) {
        SCOPED_TRACE(std::to_string(fps) + " frames per second");
        Harness h(frames(1.0f / static_cast<float>(fps)));
        SceneObject& wheel = h.runtime().createObject("Wheel");
        wheel.addComponent<WheelMover>([](WheelMover& w) { w.Y = true; });
        h.stepSeconds(1.0);
        const glm::vec3 f = wheel.transform().forward();
        // atan2 gives -180 to 180, so 300 degrees reads as -60 and is brought back to 300. Whole
        // turns cannot be seen in a rotation, so 600 is compared as 240.
        const float turned = std::fmod(glm::degrees(std::atan2(f.x, f.z)) + 360.0f, 360.0f);
        EXPECT_NEAR(turned, std::fmod(degreesPerSecond, 360.0f), 0.05f);
    }
}

}  // namespace
