// The bow: draw delay, release and re-nock, the reload rule and the arrow count, zooming the
// player's camera, and arrows coming back on pick-up.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "creatures/bow_script.h"
#include "host/anim/clip_player.h"
#include "host/audio/audio_source.h"
#include "host/render/camera.h"
#include "host/render/mesh_renderer.h"
#include "support/game_harness.h"

namespace {

using game::BowScript;
using host::Handle;
using host::SceneObject;
using host::testing::Harness;

// 1/64 s frames keep game time exact, so the reload boundary can be hit to the bit.
constexpr float kFrame = 1.0f / 64.0f;

// Replaces the harness's frame length, so that times such as 0.125 s (8 frames) and 0.5 s (32
// frames) fall exactly on a frame.
host::testing::HarnessOptions options() {
    host::testing::HarnessOptions o = testsupport::gameOptions();
    o.frameDelta = kFrame;
    return o;
}

// The player's bow with its launch point, its animated model, the resting arrow and the
// camera; the arrow template is a bare tagged object.
struct Archer {
    explicit Archer(float waitTime = 0.125f, float reloadTime = 0.5f) : h(options()) {
        // The template has no flight script, so a released arrow stays at the launch point and
        // remains countable for the whole test.
        h.writeContent("templates/test_arrow.json", R"({"name": "Arrow", "tag": "arrow"})");
        host::Runtime& rt = h.runtime();
        SceneObject& player = rt.createObject("Player");
        SceneObject& launchObj = rt.createObject("Launch", &player);
        // The Player stands at the origin unturned, so these are the world position and rotation a
        // released arrow must take over.
        launchObj.transform().setPosition({1, 2, 3});
        launchObj.transform().setRotation(host::eulerDegrees({-10, 90, 0}));
        launch = &launchObj;
        SceneObject& model = rt.createObject("BowModel", &player);
        clips = &model.addComponent<host::ClipPlayer>([](host::ClipPlayer& p) {
            host::AnimationClip shot;
            shot.name = "Shot";
            shot.length = 0.5f;
            p.clips = {shot};
        });
        resting = &rt.createObject("RestingArrow", &model).addComponent<host::MeshRenderer>();
        SceneObject& cam = rt.createObject("Camera");
        camera = &cam.addComponent<host::Camera>();
        SceneObject& bowObj = rt.createObject("Bow", &player);
        sound = &bowObj.addComponent<host::AudioSource>();
        bow = &bowObj.addComponent<BowScript>([&](BowScript& b) {
            b.arrowTemplate = "templates/test_arrow.json";
            b.soundFire = "sounds/bow_release.wav";
            b.pickUp = "sounds/pick_up.wav";
            b.launchPosition = &launchObj;
            b.anim = &model;
            b.arrowGO = &resting->object();
            b.mainCamera = &cam;
            b.waitTime = waitTime;
            b.reloadTime = reloadTime;
        });
        // One frame runs before a test presses anything, so presses reach a bow that is already
        // part of the running scene.
        h.step();
    }

    [[nodiscard]] int arrowsInFlight() {
        int n = 0;
        // The name must match exactly, which leaves out "RestingArrow". The count covers arrows
        // present, not shots, so it would fall if one were removed.
        h.runtime().forEachObject([&](SceneObject& o) { n += o.name() == "Arrow" ? 1 : 0; });
        return n;
    }
    [[nodiscard]] double now() { return h.runtime().clock().gameTime(); }
    // Steps until the bow's next release shows, and returns its game time.
    double stepToRelease() {
        // Waits for a change in the count rather than for a first arrow, so it can be called again
        // for the second release. If none comes within 200 frames it still returns the time, and
        // the caller's checks have to notice.
        const int before = arrowsInFlight();
        for (int i = 0; i < 200 && arrowsInFlight() == before; ++i) h.step();
        return now();
    }

    Harness h;
    Handle<SceneObject> launch;
    Handle<host::ClipPlayer> clips;
    Handle<host::MeshRenderer> resting;
    Handle<host::Camera> camera;
    Handle<host::AudioSource> sound;
    Handle<BowScript> bow;
};

TEST(BowScript, APressReleasesAnArrowAfterTheDrawDelayAndReNocksASecondLater) {
    Archer a;
    const double pressedAt = a.now();
    a.bow->Firebtn();
    // Stops one frame short of the delay, 7 frames of 8. Neither the count nor the sound may
    // change on the press itself.
    a.h.stepSeconds(0.125 - kFrame);
    EXPECT_EQ(a.arrowsInFlight(), 0);
    EXPECT_EQ(a.bow->arrowCount, 20);
    EXPECT_EQ(a.sound->playCount(), 0);

    const double releasedAt = a.stepToRelease();
    EXPECT_DOUBLE_EQ(releasedAt - pressedAt, 0.125);
    SceneObject* arrow = a.h.runtime().findWithTag("arrow");
    ASSERT_NE(arrow, nullptr);
    EXPECT_LT(glm::distance(arrow->transform().position(), glm::vec3(1, 2, 3)), 1e-5f);
    // The absolute value is needed because a quaternion and its negative describe the same
    // rotation.
    EXPECT_GT(std::abs(glm::dot(arrow->transform().rotation(), a.launch->transform().rotation())), 0.99999f);
    EXPECT_TRUE(a.clips->isPlaying("Shot"));
    EXPECT_EQ(a.clips->speed("Shot"), 3.0f);
    EXPECT_EQ(a.sound->clip, "sounds/bow_release.wav");
    EXPECT_EQ(a.sound->playCount(), 1);
    EXPECT_FALSE(a.resting->enabled());
    EXPECT_EQ(a.bow->arrowCount, 19);

    // 63 of the 64 frames in the second after the release: the resting arrow is still hidden, and
    // the next frame brings it back.
    a.h.stepSeconds(1.0 - kFrame);
    EXPECT_FALSE(a.resting->enabled());
    a.h.step();
    EXPECT_TRUE(a.resting->enabled());
    // The same clip runs backwards at the same pace, which relaxes the draw it played at the
    // release.
    EXPECT_EQ(a.clips->speed("Shot"), -3.0f);
    EXPECT_TRUE(a.clips->isPlaying("Shot"));
    EXPECT_EQ(a.arrowsInFlight(), 1);
    EXPECT_EQ(a.sound->playCount(), 1) << "the re-nock makes no sound";
}

TEST(BowScript, ReloadTimeCountsFromTheLastReleaseAndItsEndIsStillRefused) {
    struct Case {
        int framesAfterReload;  // the press, relative to lastShot + reloadTime
        bool accepted;
    };
    // The press is accepted when the time is strictly greater than last release + 0.5, so a press
    // exactly on the boundary is refused. The exact frame times make that case testable.
    for (const Case c : {Case{-1, false}, Case{0, false}, Case{1, true}}) {
        SCOPED_TRACE(c.framesAfterReload);
        Archer a;
        a.bow->Firebtn();
        const double releasedAt = a.stepToRelease();
        while (a.now() < releasedAt + 0.5 + c.framesAfterReload * double(kFrame)) a.h.step();
        a.bow->Firebtn();
        // Longer than the draw delay of 0.125 s, so an accepted press has had time to release its
        // arrow.
        a.h.stepSeconds(0.5);
        EXPECT_EQ(a.arrowsInFlight(), c.accepted ? 2 : 1);
        EXPECT_EQ(a.bow->arrowCount, c.accepted ? 18 : 19);
        EXPECT_EQ(a.sound->playCount(), c.accepted ? 2 : 1) << "a refused press makes no sound";
    }
}

// The reload rule counts from a release, and none has happened yet during the first draw delay, so
// it refuses none of these presses. Five presses take 5/64 s, about 0.08 s, well inside 0.125 s.
TEST(BowScript, PressesInsideTheDrawDelayAllReleaseButNeverBelowZeroArrows) {
    struct Case {
        int arrows;
        int presses;  // one every frame, all inside the draw delay
        int released;
        int left;
    };
    const std::vector<Case> table = {
        {20, 3, 3, 17},
        {2, 2, 2, 0},
        {1, 2, 1, 0},  // the second release finds no arrow left and does not happen
        {1, 5, 1, 0},
        {0, 1, 0, 0},
        {-1, 1, 0, -1},  // a count set below zero by the scene data stays where it is
    };
    for (const Case& c : table) {
        SCOPED_TRACE("arrows " + std::to_string(c.arrows) + ", presses " + std::to_string(c.presses));
        Archer a;
        // The count is tested again when the arrow is due, not just at the press: with 1 arrow and
        // 2 presses both are pending, and the second finds 0 left.
        a.bow->arrowCount = c.arrows;
        for (int i = 0; i < c.presses; ++i) {
            a.bow->Firebtn();
            a.h.step();
        }
        // Covers the last release and the re-nock one second after it, so the resting arrow must
        // be back even with no arrows left.
        a.h.stepSeconds(2.0);
        EXPECT_EQ(a.arrowsInFlight(), c.released);
        EXPECT_EQ(a.sound->playCount(), c.released);
        EXPECT_EQ(a.bow->arrowCount, c.left);
        EXPECT_TRUE(a.resting->enabled());
    }
}

TEST(BowScript, AnEarlierShotsReNockShowsTheRestingArrowDuringALaterShot) {
    Archer a;
    a.bow->Firebtn();
    // Four frames into the first draw, so two shots are pending and their releases come four
    // frames apart.
    a.h.stepSeconds(0.0625);
    a.bow->Firebtn();
    const double firstRelease = a.stepToRelease();
    const double secondRelease = a.stepToRelease();
    EXPECT_DOUBLE_EQ(secondRelease - firstRelease, 0.0625);
    while (a.now() < firstRelease + 1.0) a.h.step();
    EXPECT_TRUE(a.resting->enabled()) << "shown again while the second shot has 0.0625 s to go";
    // One more frame shows that nothing hides the resting arrow again while the second shot's own
    // re-nock is still pending.
    a.h.step();
    EXPECT_TRUE(a.resting->enabled());
    EXPECT_EQ(a.bow->arrowCount, 18);
}

TEST(BowScript, PickedUpArrowsCountBackWithoutLimitAndPlayTheirSound) {
    Archer a;
    SceneObject& player = *a.h.runtime().find("/Player");
    // The message goes to the Player and must reach the Bow below it. The result, 1, is the number
    // of receivers that took it.
    EXPECT_EQ(a.h.runtime().sendToTree(player, "PickUpArrow", {}, true), 1);
    a.h.runtime().sendToTree(player, "PickUpArrow", {}, true);
    // Two arrows on top of the starting 20: the starting count is no upper limit.
    EXPECT_EQ(a.bow->arrowCount, 22);
    EXPECT_EQ(a.sound->clip, "sounds/pick_up.wav");
    EXPECT_EQ(a.sound->playCount(), 2);
}

TEST(BowScript, ZoomNarrowsTheViewAtFovOverZoomSpeedAndWidensAt120DegreesASecond) {
    struct Case {
        const char* what;
        bool zoomed;
        float zoomSpeed;
        float startFov;
        double seconds;
        float expectedFov;
    };
    // Narrowing runs at FOV / zoomSpeed, here 30 / 2 = 15 degrees a second: after 1 s 60 becomes
    // 45, and after 3 s the result is held at 30 instead of 15. Widening adds 120 a second: 30 +
    // 120 * 0.125 = 45, held at 60.
    const std::vector<Case> table = {
        {"zoomSpeed 0 lands on FOV in the first frame", true, 0.0f, 60.0f, kFrame, 30.0f},
        {"30 / 2 = 15 degrees a second", true, 2.0f, 60.0f, 1.0, 45.0f},
        {"and stops at FOV", true, 2.0f, 60.0f, 3.0, 30.0f},
        {"a narrower view is raised to FOV", true, 2.0f, 20.0f, kFrame, 30.0f},
        {"widening", false, 2.0f, 30.0f, 0.125, 45.0f},
        {"up to 60", false, 2.0f, 30.0f, 1.0, 60.0f},
        {"a wider view is cut to 60", false, 2.0f, 90.0f, kFrame, 60.0f},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.what);
        Archer a;
        a.bow->zoomSpeed = c.zoomSpeed;
        if (c.zoomed) a.bow->Zoom();
        // Set after the zoom toggle but before a frame runs, so the first step already starts from
        // this angle.
        a.camera->setFieldOfView(c.startFov);
        a.h.stepSeconds(c.seconds);
        EXPECT_NEAR(a.camera->fieldOfView, c.expectedFov, 1e-3f);
    }
}

TEST(BowScript, ZoomTogglesAndAPausedGameHoldsTheView) {
    Archer a;
    a.bow->zoomSpeed = 2.0f;
    a.bow->Zoom();
    EXPECT_TRUE(a.bow->zomm);
    a.h.stepSeconds(1.0);
    a.h.runtime().clock().setTimeScale(0.0f);
    // Frames go on running at time scale 0 but game time stands still, so the view stays at the 45
    // degrees reached in the first second.
    a.h.stepSeconds(1.0);
    EXPECT_NEAR(a.camera->fieldOfView, 45.0f, 1e-3f);
    a.bow->zoomSpeed = 0.0f;
    a.h.step();
    EXPECT_EQ(a.camera->fieldOfView, 30.0f) << "an instant zoom needs no time";
    a.h.runtime().clock().setTimeScale(1.0f);
    a.bow->Zoom();
    EXPECT_FALSE(a.bow->zomm);
    a.h.stepSeconds(0.25);
    EXPECT_NEAR(a.camera->fieldOfView, 60.0f, 1e-3f);
}

TEST(BowScript, ABowWithoutSceneReferencesStillCountsItsShots) {
    Harness h(options());
    auto& bow = h.runtime().createObject("Bow").addComponent<BowScript>();
    h.step();
    bow.Firebtn();
    bow.Zoom();
    h.stepSeconds(1.5);
    bow.PickUpArrow();
    // The shot takes one arrow, 20 to 19, and the pick-up returns it. A bow that skipped the shot
    // would end at 21.
    EXPECT_EQ(bow.arrowCount, 20);
    EXPECT_TRUE(h.log().empty());
}

}  // namespace
