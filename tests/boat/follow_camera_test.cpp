/*
 * Steps a FollowCamera through simulated frames and compares its position and rotation with values
 * worked out by hand. Chase owns the harness and builds the boat and the camera; a test then moves
 * the boat, adds views or changes the clock, steps the harness and reads the camera's transform.
 * Expected chase positions come from followPlacement, fed with either the known yaw or the heading
 * the camera has at that moment, so position can be checked while the heading is still swinging.
 * The last group puts box colliders behind the boat to test how far the line of sight pulls the
 * camera in.
 */
#include "boat/follow_camera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "host/physics/collider.h"
#include "support/game_harness.h"

namespace {

using game::FollowCamera;
using host::SceneObject;
using host::testing::Harness;

// Walls on this layer are hit when the mask is built from it; the OtherLayer row uses 5 to fall
// outside that mask.
constexpr int kRockLayer = 6;

// Heading in (-180, 180] degrees.
float headingOf(const SceneObject& o) {
    // Taking atan2 of x over z makes +z heading 0 and +x heading 90. Pitch shortens both parts
    // equally, so a camera looking down 20 degrees still gives its true heading.
    const glm::vec3 f = o.transform().forward();
    return glm::degrees(std::atan2(f.x, f.z));
}

// Brings a difference of headings to the nearest equivalent within half a turn: 350 - (-10) = 360
// becomes 0. Without it, headings on either side of 180 would look almost a full turn apart.
float wrapped(float degrees) { return std::remainder(degrees, 360.0f); }

// The rotation angle is twice the arc cosine of the dot product. The absolute value is needed
// because q and -q are the same rotation, and the min keeps a dot product rounded just above 1
// from turning acos into NaN.
float degreesBetween(glm::quat a, glm::quat b) {
    return glm::degrees(2.0f * std::acos(std::min(1.0f, std::abs(glm::dot(a, b)))));
}

// Where the default follow placement puts the camera for a target at `at` heading `yaw`.
glm::vec3 followPlacement(glm::vec3 at, float yaw, float distance = 5.0f) {
    // Turning -z by a 20 degree downward pitch points it back and up. For a target at the origin
    // with yaw 0 this is about (0, 0.342, -0.940), so at distance 5 the camera belongs near (0,
    // 2.71, -4.70), measured from a pivot one unit above the target.
    const glm::vec3 backward = host::eulerDegrees({20.0f, yaw, 0.0f}) * glm::vec3(0.0f, 0.0f, -1.0f);
    return at + glm::vec3(0.0f, 1.0f, 0.0f) + backward * distance;
}

// A boat to follow and the camera on it, with the defaults.
struct Chase {
    explicit Chase(const std::function<void(FollowCamera&)>& configure = {}) : h(testsupport::gameOptions()) {
        boat = &h.runtime().createObject("Boat");
        camera = &h.runtime().createObject("Camera");
        // The target is set before configure runs, so a test's own settings come last and can
        // replace anything set here.
        follow = &camera->addComponent<FollowCamera>([&](FollowCamera& f) {
            f.target = boat->handle();
            if (configure) configure(f);
        });
    }

    // Sets an absolute yaw and clears pitch and roll; calls do not add up, so tests that turn the
    // boat steadily keep their own running yaw.
    void turnBoat(float yaw) { boat->transform().setRotation(host::eulerDegrees({0.0f, yaw, 0.0f})); }

    // Appends to the camera's view list, so the order of calls is the order in which cameraSwitch
    // visits the views. The view is pitched 10 degrees, unlike the 20 of the chase placement.
    SceneObject& view(const std::string& name, glm::vec3 at, float yaw) {
        SceneObject& v = h.runtime().createObject(name);
        v.transform().setPosition(at);
        v.transform().setRotation(host::eulerDegrees({10.0f, yaw, 0.0f}));
        follow->cameraSwitchView.push_back(v.handle());
        return v;
    }

    // Goes through the runtime's call by name, so the test also fails if the operation cannot be
    // reached that way. A failed ASSERT here leaves this helper but not the calling test.
    void cameraSwitch() { ASSERT_TRUE(h.runtime().call(*follow, "CameraSwitch")); }

    // The pointers below refer to objects created in this harness's runtime, so they are of use
    // only as long as it lives.
    Harness h;
    SceneObject* boat = nullptr;
    SceneObject* camera = nullptr;
    FollowCamera* follow = nullptr;
};

struct Placement {
    const char* name;
    glm::vec3 boatAt;
    glm::vec3 boatEuler;  // pitch, yaw, roll
    float yaw;            // heading the camera settles on
};

class FollowCameraPlacement : public ::testing::TestWithParam<Placement> {};

// Three seconds let the heading settle before anything is measured. The pitched and rolled row
// shows that the camera takes only the yaw from the boat: its own pitch stays at 20 degrees and
// its right axis stays level.
TEST_P(FollowCameraPlacement, SitsBehindAndAboveLookingDownTwentyDegrees) {
    const Placement c = GetParam();
    Chase f;
    f.boat->transform().setPosition(c.boatAt);
    f.boat->transform().setRotation(host::eulerDegrees(c.boatEuler));
    f.h.stepSeconds(3.0);
    const glm::vec3 pivot = c.boatAt + glm::vec3(0.0f, 1.0f, 0.0f);
    const host::Transform& cam = f.camera->transform();
    EXPECT_NEAR(wrapped(headingOf(*f.camera) - c.yaw), 0.0f, 0.01f);
    EXPECT_LT(glm::distance(cam.position(), followPlacement(c.boatAt, c.yaw)), 1e-3f);
    EXPECT_NEAR(glm::distance(cam.position(), pivot), 5.0f, 1e-4f);
    EXPECT_NEAR(cam.forward().y, -std::sin(glm::radians(20.0f)), 1e-5f) << "pitched down by Angle";
    EXPECT_NEAR(cam.right().y, 0.0f, 1e-5f) << "no roll";
    // A dot product of 0.99999 allows about a quarter of a degree between the view direction and
    // the pivot.
    EXPECT_GT(glm::dot(cam.forward(), glm::normalize(pivot - cam.position())), 0.99999f) << "looks at the pivot";
}

INSTANTIATE_TEST_SUITE_P(Table, FollowCameraPlacement,
                         ::testing::Values(Placement{"AtTheStart", {2, 0, 3}, {0, 0, 0}, 0.0f},
                                           Placement{"FacingEast", {-4, 2, 1}, {0, 90, 0}, 90.0f},
                                           Placement{"BoatPitchedAndRolled", {0, 0, 0}, {25, -120, 15}, -120.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// The camera starts at 10 and the boat points to 350, which is -10, so the short way is 20 degrees
// through zero. Turning the long way would leave the band from -10 to 10 at once and fail the
// per-frame checks.
TEST(FollowCamera, TurnsTheShortWayRoundThroughNorth) {
    Chase f;
    f.camera->transform().setRotation(host::eulerDegrees({0.0f, 10.0f, 0.0f}));
    f.turnBoat(350.0f);
    for (int i = 0; i < 120; ++i) {
        f.h.step();
        const float heading = headingOf(*f.camera);
        ASSERT_GE(heading, -10.001f) << "frame " << i;
        ASSERT_LE(heading, 10.001f) << "frame " << i;
    }
    EXPECT_NEAR(headingOf(*f.camera), -10.0f, 0.01f);
}

// The heading must rise or hold on each frame and stay at or below 90, so both overshoot and
// swinging back are caught. The range from 0 to 90 is clear of the wrap at 180, so raw headings
// can be compared.
TEST(FollowCamera, ApproachesAStepInHeadingWithoutOvershoot) {
    Chase f;
    f.h.step();
    f.turnBoat(90.0f);
    float last = headingOf(*f.camera);
    for (int i = 0; i < 90; ++i) {
        f.h.step();
        const float heading = headingOf(*f.camera);
        ASSERT_GE(heading, last) << "frame " << i;
        ASSERT_LE(heading, 90.0f + 1e-3f) << "frame " << i;
        last = heading;
    }
    EXPECT_NEAR(last, 90.0f, 0.1f) << "settled within a second and a half";
}

TEST(FollowCamera, ACameraStillSwingingStopsOnTheHeadingInsteadOfPassingIt) {
    Chase f;
    float yaw = 0.0f;
    for (int i = 0; i < 120; ++i) {
        yaw += 1.0f;  // 60 degrees per second
        f.turnBoat(yaw);
        f.h.step();
    }
    // The boat straightens up just ahead of the camera, which still turns at full rate.
    const float ahead = headingOf(*f.camera) + 1.0f;
    // The target jumps from the boat's leading yaw to one degree ahead of the camera, about one
    // frame of turning at the current rate. Carried-over turning speed would take the camera past
    // it, which the signed check in the loop catches.
    f.turnBoat(ahead);
    bool reached = false;
    for (int i = 0; i < 60; ++i) {
        f.h.step();
        const float heading = headingOf(*f.camera);
        ASSERT_LE(wrapped(heading - ahead), 1e-3f) << "frame " << i;
        reached = reached || std::abs(wrapped(heading - ahead)) < 1e-3f;
    }
    EXPECT_TRUE(reached);
    EXPECT_NEAR(wrapped(headingOf(*f.camera) - ahead), 0.0f, 1e-3f) << "and stays there";
}

struct Turning {
    float smooth;
    float degreesPerSecond;
};

class FollowCameraLag : public ::testing::TestWithParam<Turning> {};

// A critically damped follow of a steady turn trails it by smooth × turn rate.
TEST_P(FollowCameraLag, ATurningBoatIsFollowedWithALagSetBySmooth) {
    const Turning c = GetParam();
    Chase f([&](FollowCamera& cam) { cam.smooth = c.smooth; });
    float yaw = 0.0f;
    for (int i = 0; i < 60 * 5; ++i) {
        yaw += c.degreesPerSecond / 60.0f;
        f.turnBoat(yaw);
        f.h.step();
    }
    // The running yaw can leave the range headingOf reports, so the difference is wrapped. At -60
    // degrees per second it ends at -300; a camera 18 degrees behind is at -282, read as 78, and
    // -300 - 78 = -378 wraps to -18.
    const float lag = wrapped(yaw - headingOf(*f.camera));
    EXPECT_NEAR(lag, c.smooth * c.degreesPerSecond, 0.03f * std::abs(c.smooth * c.degreesPerSecond));
}

// The expected lags are 9, 18 and -18 degrees, each within 3 percent: doubling smooth doubles the
// lag, and a left turn mirrors it.
INSTANTIATE_TEST_SUITE_P(Table, FollowCameraLag,
                         ::testing::Values(Turning{0.3f, 30.0f}, Turning{0.6f, 30.0f}, Turning{0.3f, -60.0f}));

TEST(FollowCamera, CameraSwitchCyclesTheFixedViewsAndBackToFollowing) {
    Chase f;
    f.boat->transform().setPosition({0.0f, 0.0f, 4.0f});
    SceneObject& quay = f.view("Quay", {10.0f, 5.0f, 0.0f}, 120.0f);
    SceneObject& tower = f.view("Tower", {-10.0f, 8.0f, 2.0f}, -100.0f);
    f.h.step();

    f.cameraSwitch();
    f.h.step();
    EXPECT_EQ(f.camera->transform().position(), quay.transform().position()) << "view 1";
    f.cameraSwitch();
    // The position is taken at once, but the rotation eases in, so it needs this time to come
    // within half a degree of the view's heading before the next switch.
    f.h.stepSeconds(1.5);
    EXPECT_EQ(f.camera->transform().position(), tower.transform().position()) << "view 2";
    const float viewHeading = headingOf(*f.camera);
    EXPECT_NEAR(viewHeading, -100.0f, 0.5f);

    f.cameraSwitch();
    f.h.step();
    const float heading = headingOf(*f.camera);
    // The heading is still on its way from the view to the boat here, so the expected position is
    // built from the camera's present heading and not from the boat's.
    EXPECT_LT(glm::distance(f.camera->transform().position(), followPlacement({0, 0, 4}, heading)), 1e-3f)
        << "back to following: the position snaps";
    EXPECT_LT(std::abs(wrapped(heading - viewHeading)), 10.0f) << "the heading carries on from the view";
    f.h.stepSeconds(3.0);
    EXPECT_NEAR(headingOf(*f.camera), 0.0f, 0.01f);
}

TEST(FollowCamera, CameraSwitchWithoutViewsKeepsFollowing) {
    Chase f;
    f.cameraSwitch();
    f.h.step();
    EXPECT_LT(glm::distance(f.camera->transform().position(), followPlacement({0, 0, 0}, 0.0f)), 1e-4f);
    f.boat->transform().setPosition({3.0f, 0.0f, 3.0f});
    f.cameraSwitch();
    f.h.step();
    EXPECT_LT(glm::distance(f.camera->transform().position(), followPlacement({3, 0, 3}, 0.0f)), 1e-4f);
}

TEST(FollowCamera, AFixedViewPlacesAtOnceAndEasesTheRotationAtFiveTimesDt) {
    Chase f;
    f.h.step();
    const glm::quat start = f.camera->transform().rotation();
    SceneObject& view = f.view("Buoy", {6.0f, 3.0f, -2.0f}, 0.0f);
    // Replaces the rotation given by the helper with one exactly 10 degrees from the camera's, so
    // the remaining angle can be predicted from a known start.
    view.transform().setRotation(start * glm::angleAxis(glm::radians(10.0f), glm::vec3(0, 1, 0)));
    f.cameraSwitch();
    for (int frame = 1; frame <= 60; ++frame) {
        f.h.step();
        ASSERT_EQ(f.camera->transform().position(), view.transform().position());
        if (frame == 1 || frame == 12 || frame == 60) {
            // Each frame closes 5/60 of the remaining angle and leaves 11/12 of it. From 10
            // degrees that is about 9.17 after one frame, 3.52 after twelve and 0.05 after sixty.
            const float expected = 10.0f * std::pow(1.0f - 5.0f / 60.0f, static_cast<float>(frame));
            EXPECT_NEAR(degreesBetween(f.camera->transform().rotation(), view.transform().rotation()), expected,
                        0.02f * expected + 1e-3f)
                << "frame " << frame;
        }
    }
}

TEST(FollowCamera, WhileTimeStandsStillHeadingAndViewRotationHoldButPositionsFollow) {
    Chase f;
    f.h.stepSeconds(1.0);
    // With no game time passing, the turn to 90 cannot reach the camera's heading, while the
    // boat's move still does reach its position. The expected placement therefore uses the new
    // position with the old yaw 0.
    f.h.runtime().clock().setTimeScale(0.0f);
    f.turnBoat(90.0f);
    f.boat->transform().setPosition({5.0f, 0.0f, 5.0f});
    f.h.stepSeconds(1.0);
    EXPECT_NEAR(headingOf(*f.camera), 0.0f, 1e-3f);
    EXPECT_LT(glm::distance(f.camera->transform().position(), followPlacement({5, 0, 5}, 0.0f)), 1e-3f);

    SceneObject& view = f.view("Cliff", {0.0f, 6.0f, 0.0f}, 60.0f);
    const glm::quat held = f.camera->transform().rotation();
    f.cameraSwitch();
    f.h.step();
    view.transform().setPosition({1.0f, 7.0f, 1.0f});
    f.h.step(5);
    EXPECT_EQ(f.camera->transform().position(), view.transform().position());
    EXPECT_LT(degreesBetween(f.camera->transform().rotation(), held), 1e-3f);
}

TEST(FollowCamera, WithoutATargetOrAViewItStaysWhereItIs) {
    Chase f;
    f.follow->target.reset();
    f.camera->transform().setPosition({1.0f, 2.0f, 3.0f});
    f.h.step(3);
    EXPECT_EQ(f.camera->transform().position(), glm::vec3(1.0f, 2.0f, 3.0f));

    // A followed boat that is removed, and a view entry the scene left empty.
    f.follow->target = f.boat->handle();
    // This step moves the camera off the hand-set position and onto the chase placement, so the
    // checks below can tell holding the last place from never having followed.
    f.h.step();
    const glm::vec3 last = f.camera->transform().position();
    f.h.runtime().remove(*f.boat);
    f.h.step(3);
    EXPECT_EQ(f.camera->transform().position(), last);
    // The switch now selects an entry that leads to no object, and the target is gone as well, so
    // neither mode has anything to place the camera by.
    f.follow->cameraSwitchView = {host::Handle<SceneObject>()};
    f.cameraSwitch();
    f.h.step(3);
    EXPECT_EQ(f.camera->transform().position(), last);
}

// ---- line of sight (real rays) ----

struct Wall {
    const char* name;
    float behind;  // distance from the pivot along the line of sight to the wall's face
    int layer;
    bool masked;   // lineOfSightMask holds the rock layer (otherwise it is empty)
    float cameraDistance;
};

class FollowCameraLineOfSight : public ::testing::TestWithParam<Wall> {};

TEST_P(FollowCameraLineOfSight, AWallOnTheMaskWithinDistancePullsTheCameraOntoIt) {
    const Wall c = GetParam();
    Chase f([&](FollowCamera& cam) {
        if (c.masked) cam.lineOfSightMask = host::LayerMask::of(kRockLayer);
    });
    // The line of sight rises 20 degrees towards -z; the wall's face is square to z.
    const float faceZ = -c.behind * std::cos(glm::radians(20.0f));
    SceneObject& wall = f.h.runtime().createObject("Wall");
    wall.setLayer(c.layer);
    // The box is one unit thick, so its centre lies half a unit behind the face. For a face 3
    // units along the sight line, faceZ is about -2.82 and the centre is at -3.32.
    wall.transform().setPosition({0.0f, 1.0f, faceZ - 0.5f});
    wall.addComponent<host::BoxCollider>([](host::BoxCollider& b) { b.size = glm::vec3(20.0f, 20.0f, 1.0f); });
    f.h.step(3);
    const glm::vec3 pivot{0.0f, 1.0f, 0.0f};
    EXPECT_NEAR(glm::distance(f.camera->transform().position(), pivot), c.cameraDistance, 1e-3f);
    // In the rows that expect 5 the camera keeps its full distance, so comparing it with the face
    // would make no sense.
    if (c.cameraDistance < 5.0f) {
        EXPECT_NEAR(f.camera->transform().position().z, faceZ, 1e-3f) << "on the face";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, FollowCameraLineOfSight,
                         ::testing::Values(Wall{"ThreeUnitsBehind", 3.0f, kRockLayer, true, 3.0f},
                                           Wall{"BeyondDistance", 6.0f, kRockLayer, true, 5.0f},
                                           Wall{"OtherLayer", 3.0f, 5, true, 5.0f},
                                           Wall{"EmptyMask", 3.0f, kRockLayer, false, 5.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
