// Aiming and the weapons in the shipped match, played through the named inputs as a player
// would: the look axes lay the crosshair on a shark, "Fire1" shoots, and the shark's bar
// shows the hit. Each gun fires, empties its magazine and reloads; missed arrows go; the
// camera input cycles the level's fixed views.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "boat/follow_camera.h"
#include "boat/ship_controller.h"
#include "creatures/arrow_script.h"
#include "creatures/bow_script.h"
#include "creatures/crosshair_simple.h"
#include "creatures/weapon_aim.h"
#include "flow/gun_select.h"
#include "flow/preferences.h"
#include "host/kits/gun.h"
#include "host/kits/path_follower.h"
#include "host/physics/collider.h"
#include "host/render/camera.h"
#include "host/render/mesh_renderer.h"
#include "host/ui/image.h"
#include "host/ui/rect_transform.h"
#include "host/ui/text.h"
#include "support/game_harness.h"

namespace {

using host::SceneObject;
using host::testing::Harness;

// Heading in degrees, 0 along +z and growing towards +x, so (1, 0, 0) gives 90. The length of d
// does not matter. Results lie between −180 and 180, which is why differences of two yaws are
// passed through std::remainder.
float yawOf(glm::vec3 d) { return glm::degrees(std::atan2(d.x, d.z)); }
// Positive pitch looks down: (0, −1, 1) gives 45. Callers therefore subtract the target's pitch
// from the view's when they want a positive value to mean "look further up".
float pitchOf(glm::vec3 d) { return glm::degrees(std::atan2(-d.y, glm::length(glm::vec2(d.x, d.z)))); }

// Level 1 of the shipped match with the weapon chosen in the menu (0 is the bow), down to one
// shark that holds still where a test puts it.
struct Match {
    // The level, gun and animal are stored before the scene loads, so that its components find the
    // choices when they start.
    explicit Match(int gunId = 0, int level = 1) : h(testsupport::gameOptions(/*projectContent=*/true)) {
        game::Preferences::Instance().Level(level);
        game::Preferences::Instance().LevelUnlock(level);
        h.runtime().preferences().setInt("GunID", gunId);
        h.runtime().preferences().setInt("AnimalID", 1);
        // Kept as a member because an ASSERT cannot be used in a constructor. Each test has to
        // check it before it uses the pointers set below.
        loaded = h.loadScene("GamePlay");
        h.step(3);
        const std::string levelPath = "/Levels/Level " + std::to_string(level);
        animals = rt().find(levelPath + "/Animals");
        camera = rt().find("/MainCamera");
        boat = rt().find("/Boat");
    }

    host::Runtime& rt() { return h.runtime(); }

    // The first shark, held still at `metres` from the boat, `bearing` degrees right of its
    // heading; the others are taken out of the water.
    SceneObject& sharkAt(float metres, float bearing) {
        SceneObject& shark = *animals->child(0);
        for (std::size_t i = 1; i < animals->childCount(); ++i) rt().remove(*animals->child(i));
        // With the follower running, the shark would swim on along its path and leave the spot
        // where the test puts it.
        shark.getComponent<host::PathFollower>()->setEnabled(false);
        // The bearing is a turn about the vertical applied on top of the boat's rotation. The
        // shark also takes this rotation, so it faces directly away from the boat.
        const glm::quat heading = glm::angleAxis(glm::radians(bearing), glm::vec3(0, 1, 0)) * boat->transform().rotation();
        shark.transform().setPosition(boat->transform().position() + heading * glm::vec3(0, 0, metres));
        shark.transform().setRotation(heading);
        // Frames are run before returning because callers go on to read the shark's collider
        // bounds for its new place.
        h.step(2);
        return shark;
    }

    // 1 is a full bar and 0 an empty one. The shark must have a child named HealthBar that carries
    // an Image.
    float bar(SceneObject& shark) { return shark.findChild("HealthBar")->getComponent<host::Image>()->fillAmount(); }

    // Lays the crosshair on `target` with the look axes, a little each frame as a thumb would;
    // false when it never got there.
    bool aimAt(glm::vec3 target) {
        host::Input& input = rt().input();
        // The limit turns an aim that cannot settle into a false result instead of an endless
        // loop.
        for (int frame = 0; frame < 240; ++frame) {
            const glm::vec3 view = camera->transform().forward();
            const glm::vec3 to = target - camera->transform().position();
            // Takes the short way round: from a view at −170 to a target at 170 the plain
            // difference is 340, which becomes −20.
            const float yawError = std::remainder(yawOf(to) - yawOf(view), 360.0f);
            const float pitchError = pitchOf(view) - pitchOf(to);
            if (std::abs(yawError) < 0.3f && std::abs(pitchError) < 0.3f) {
                // An axis keeps its value until it is set again, so both are zeroed and one more
                // frame is run. Otherwise the view would go on turning after the aim was reached.
                input.setAxis("Mouse X", 0.0f);
                input.setAxis("Mouse Y", 0.0f);
                h.step();
                return true;
            }
            // Degrees the view turns for one unit of axis, scaled with the field of view: 2 at 60
            // degrees and 1 when zoomed in to 30. Without the scaling the correction would be out
            // of step with the zoomed look.
            const float perUnit = 2.0f * camera->getComponent<host::Camera>()->fieldOfView / 60.0f;
            // Corrects half of the remaining error per frame so that the view closes in without
            // overshooting. Large errors are capped: 90 degrees at a field of view of 60 asks for
            // 22.5 units and gets 4, a turn of 8 degrees.
            input.setAxis("Mouse X", std::clamp(0.5f * yawError / perUnit, -4.0f, 4.0f));
            input.setAxis("Mouse Y", std::clamp(0.5f * pitchError / perUnit, -4.0f, 4.0f));
            h.step();
        }
        input.setAxis("Mouse X", 0.0f);
        input.setAxis("Mouse Y", 0.0f);
        return false;
    }

    // Holds the button for one frame and releases it in the next, so the game sees both changes.
    // Two frames have passed when it returns.
    void press(const std::string& button) {
        rt().input().setButton(button, true);
        h.step();
        rt().input().setButton(button, false);
        h.step();
    }

    // Counts objects that carry an ArrowScript, so an arrow pinned to something would count as
    // well as a flying one.
    int arrowsInFlight() {
        int n = 0;
        rt().forEachObject([&](SceneObject& o) { n += o.getComponent<game::ArrowScript>() ? 1 : 0; });
        return n;
    }

    Harness h;
    bool loaded = false;
    SceneObject* animals = nullptr;
    SceneObject* camera = nullptr;
    SceneObject* boat = nullptr;
};

// Uses the middle of the collider's bounds, not the transform's position, since the collider is
// what a shot has to meet. The shark must carry a collider itself.
glm::vec3 centreOf(SceneObject& shark) { return shark.getComponent<host::Collider>()->bounds().center(); }

// ---- the bow ----

struct Range {
    float metres;
    float bearing;
};

class BowAtRange : public ::testing::TestWithParam<Range> {};

TEST_P(BowAtRange, TheCrosshairOnASharkSendsTheArrowIntoIt) {
    const Range r = GetParam();
    Match m;
    ASSERT_TRUE(m.loaded);
    SceneObject& shark = m.sharkAt(r.metres, r.bearing);
    ASSERT_TRUE(m.aimAt(centreOf(shark))) << "the look axes reach the shark";

    m.press("Fire1");
    // Long enough for the arrow to cover the farthest row, 45 m, and for its contact to be dealt
    // with.
    m.h.stepSeconds(1.5);
    EXPECT_NEAR(m.bar(shark), 0.8f, 1e-6f) << "one arrow's step";
    EXPECT_EQ(m.h.loggedCount("Enter"), 1);
    EXPECT_EQ(m.arrowsInFlight(), 0) << "the arrow went with its contact";
    EXPECT_EQ(m.rt().findComponent<game::BowScript>()->arrowCount, 39);
}

// A bearing of 150 degrees puts the shark almost behind the boat, so the aim has to come most of
// the way round; the other rows lie ahead, to either side.
INSTANTIATE_TEST_SUITE_P(Table, BowAtRange,
                         ::testing::Values(Range{8.0f, 0.0f}, Range{15.0f, -30.0f}, Range{30.0f, 20.0f}, Range{30.0f, 150.0f},
                                           Range{45.0f, -10.0f}));

TEST(Aiming, ZoomKeepsTheCrosshairsSharkInViewAndStillHitsIt) {
    Match m;
    ASSERT_TRUE(m.loaded);
    SceneObject& shark = m.sharkAt(30.0f, -15.0f);
    ASSERT_TRUE(m.aimAt(centreOf(shark)));
    // One press and release is enough, and the narrow view stays on afterwards, so the input works
    // as a switch and not as a button to hold.
    m.press("Zoom");
    m.h.stepSeconds(0.5);
    const host::Camera& lens = *m.camera->getComponent<host::Camera>();
    ASSERT_EQ(lens.fieldOfView, 30.0f);

    // Where the shark is drawn: within a few pixels of the crosshair's middle.
    const host::Gui& gui = m.rt().gui();
    // Brings the shark's middle into the camera's own axes, where z is the distance ahead. The
    // inverse rotation undoes the camera's turn after its position has been taken away.
    const glm::vec3 local = glm::inverse(m.camera->transform().rotation()) * (centreOf(shark) - m.camera->transform().position());
    // Half the height of the view at a distance of 1, about 0.268 for 30 degrees. Dividing by it,
    // and by the aspect ratio for x, brings points inside the view to between −1 and 1.
    const float t = std::tan(glm::radians(lens.fieldOfView) * 0.5f);
    const float aspect = static_cast<float>(gui.screenWidth()) / static_cast<float>(gui.screenHeight());
    // Maps −1 to 1 onto pixels. Screen y grows downwards, hence the minus for the second
    // coordinate; a point straight ahead lands on the middle of the screen.
    const glm::vec2 drawn{(local.x / local.z / (t * aspect) + 1.0f) * 0.5f * static_cast<float>(gui.screenWidth()),
                          (1.0f - local.y / local.z / t) * 0.5f * static_cast<float>(gui.screenHeight())};
    const glm::vec2 cross = m.rt().find("/Canvas/GamePlay/Weapon HUD/Crosshair")->getComponent<game::CrosshairSimple>()->aimPoint(
        gui.screenWidth(), gui.screenHeight());
    // Needed beside the pixel check: dividing by a negative depth would also give a believable
    // pixel for a shark behind the camera.
    EXPECT_GT(local.z, 0.0f);
    EXPECT_LT(glm::distance(drawn, cross), 40.0f) << "drawn at " << drawn.x << ", " << drawn.y;

    m.press("Fire1");
    m.h.stepSeconds(1.5);
    EXPECT_NEAR(m.bar(shark), 0.8f, 1e-6f);
}

struct Offset {
    float degrees;  // crosshair to the side of the shark's middle
    bool hits;
};

class AimAssist : public ::testing::TestWithParam<Offset> {};

// At 30 m a shark's flank is half a metre from its middle: 2 degrees off is beside it, and
// the assist draws the arrow in; 6 degrees off is plain sea.
TEST_P(AimAssist, ACrosshairJustBesideASharkStillHitsItAndOneFarOffDoesNot) {
    const Offset o = GetParam();
    Match m;
    ASSERT_TRUE(m.loaded);
    SceneObject& shark = m.sharkAt(30.0f, 0.0f);
    const glm::vec3 eye = m.camera->transform().position();
    // Swings the line from the eye to the shark sideways about the vertical, keeping its length.
    // At 30 m from the eye, 2 degrees is about 1 m to the side and 6 degrees about 3.1 m.
    const glm::vec3 beside = eye + glm::angleAxis(glm::radians(o.degrees), glm::vec3(0, 1, 0)) * (centreOf(shark) - eye);
    ASSERT_TRUE(m.aimAt(beside));
    m.press("Fire1");
    m.h.stepSeconds(1.5);
    // Compares hit or no hit with the table, without regard to how much the bar dropped.
    EXPECT_EQ(m.bar(shark) < 1.0f, o.hits) << o.degrees << " degrees off";
}

INSTANTIATE_TEST_SUITE_P(Table, AimAssist, ::testing::Values(Offset{2.0f, true}, Offset{-2.0f, true}, Offset{6.0f, false}));

TEST(Aiming, ASharkCrossingTheViewIsLedByTheArrowsFlight) {
    Match m;
    ASSERT_TRUE(m.loaded);
    SceneObject& shark = m.sharkAt(40.0f, -20.0f);
    // It swims across at 5 m/s, farther in the arrow's second of flight than its own length;
    // the player keeps the crosshair on it, then shoots.
    const glm::vec3 across = m.boat->transform().rotation() * glm::vec3(5.0f, 0.0f, 0.0f);
    // quatLookAt turns the −z axis towards the direction it is given. Passing the opposite of the
    // swimming direction therefore points the shark's +z the way it swims.
    shark.transform().setRotation(glm::quatLookAt(-glm::normalize(across), glm::vec3(0, 1, 0)));
    // Moves the shark by hand, one sixtieth of a second at a time: 5 / 60 is about 0.083 m per
    // frame.
    const auto swim = [&] { shark.transform().setPosition(shark.transform().position() + across / 60.0f); };
    host::Input& input = m.rt().input();
    const host::Camera& lens = *m.camera->getComponent<host::Camera>();
    // Steers like aimAt but without stopping once it is on target, because the target moves in
    // each frame. The first 120 frames let the view settle on the shark; the aim then keeps
    // tracking it through the shot and shortly after.
    for (int frame = 0; frame < 150; ++frame) {
        swim();
        const glm::vec3 view = m.camera->transform().forward();
        const glm::vec3 to = centreOf(shark) - m.camera->transform().position();
        const float perUnit = 2.0f * lens.fieldOfView / 60.0f;
        input.setAxis("Mouse X", std::remainder(yawOf(to) - yawOf(view), 360.0f) * 0.5f / perUnit);
        input.setAxis("Mouse Y", (pitchOf(view) - pitchOf(to)) * 0.5f / perUnit);
        // The button goes down for a single frame, written out here because press() would run
        // frames in which the shark stood still.
        if (frame == 120) input.setButton("Fire1", true);
        if (frame == 121) input.setButton("Fire1", false);
        m.h.step();
    }
    input.setAxis("Mouse X", 0.0f);
    input.setAxis("Mouse Y", 0.0f);
    // The shark must keep swimming while the arrow is in the air. If it stopped here, an arrow led
    // correctly would pass in front of it.
    for (int frame = 0; frame < 90; ++frame) {
        swim();
        m.h.step();
    }
    EXPECT_NEAR(m.bar(shark), 0.8f, 1e-6f) << "the arrow met the shark where it had swum to";
}

TEST(Aiming, AnArrowThatMissesGoesOnceBelowTheSeaFloorOrOutOfReach) {
    Match m;
    ASSERT_TRUE(m.loaded);
    SceneObject& shark = m.sharkAt(20.0f, 0.0f);
    // Open sea to the side, and then high into the sky.
    ASSERT_TRUE(m.aimAt(m.boat->transform().position() + glm::vec3(-40.0f, 0.0f, -5.0f)));
    m.press("Fire1");
    // A few frames after the shot the arrow must still be there. Without this check, an arrow that
    // was never launched would pass for one that was cleaned up.
    m.h.step(5);
    EXPECT_EQ(m.arrowsInFlight(), 1);
    m.h.stepSeconds(3.0);
    EXPECT_EQ(m.arrowsInFlight(), 0) << "gone under the sea floor";

    // About 36 m to the side and 4 m up from the camera, so roughly 6 degrees above the horizon.
    // The arrow is still in the air after a second and is given six more to go.
    ASSERT_TRUE(m.aimAt(m.camera->transform().position() + glm::vec3(-30.0f, 4.0f, 20.0f)));
    m.press("Fire1");
    m.h.stepSeconds(1.0);
    EXPECT_EQ(m.arrowsInFlight(), 1);
    m.h.stepSeconds(6.0);
    EXPECT_EQ(m.arrowsInFlight(), 0) << "gone out of reach or under the floor";
    EXPECT_EQ(m.bar(shark), 1.0f);
}

TEST(Aiming, APinnedArrowThatIsRemovedTakesItsAnchorWithIt) {
    // Runs without the shipped project content, so the arrow template has to be written in by hand
    // next to the small raft scene.
    Harness h(testsupport::gameOptions());
    h.writeContent("templates/arrow.json", testsupport::shippedContent("templates/arrow.json"));
    h.writeContent("scenes/Raft.json", R"({"objects": [
      {"name": "Raft", "layer": "Ground", "position": [0, 0, 6], "components": [
        {"type": "RigidBody", "isKinematic": true}, {"type": "BoxCollider", "size": [4, 4, 1]}]}]})");
    ASSERT_TRUE(h.loadScene("Raft"));
    SceneObject* arrow = h.runtime().instantiate("templates/arrow.json", glm::vec3(0, 0, 0));
    ASSERT_NE(arrow, nullptr);
    // The arrow pointer must not be used once the object has been removed. The handle can still be
    // asked whether the object exists.
    const host::Handle<SceneObject> held = arrow->handle();
    SceneObject* raft = h.runtime().find("/Raft");
    h.step(30);
    ASSERT_TRUE(held.exists());
    // Establishes that there is an anchor to clean up; without it the last check would hold even
    // if the arrow had missed the raft.
    ASSERT_EQ(raft->childCount(), 1u) << "pinned: its anchor rides on the raft";

    h.runtime().remove(*arrow);  // as a pick-up does
    h.step(2);
    EXPECT_FALSE(held.exists());
    EXPECT_EQ(raft->childCount(), 0u) << "no anchor left under the raft";
}

// ---- the guns ----

struct GunCase {
    int id;
    float step;        // what one bullet takes off a shark's bar
    int magazine;
    float reloadTime;  // seconds
};

class ChosenGun : public ::testing::TestWithParam<GunCase> {};

TEST_P(ChosenGun, FiresThroughFire1LowersTheBarByItsStepEmptiesAndReloads) {
    const GunCase c = GetParam();
    Match m(c.id);
    ASSERT_TRUE(m.loaded);
    auto* select = m.rt().findComponent<game::GunSelect>();
    host::Gun* gun = select->chosenGun();
    ASSERT_NE(gun, nullptr);
    EXPECT_FALSE(m.rt().find("/Boat/Bow/Model")->activeInHierarchy()) << "the bow is put away";
    const host::Text& count = *m.rt().find("/Canvas/GamePlay/Weapon HUD/Ammo/Count")->getComponent<host::Text>();
    // Read before the first shot, as the base for the ammunition checks further down.
    const int carried = gun->ammunition;
    EXPECT_EQ(count.text, "AMMO " + std::to_string(c.magazine) + " / " + std::to_string(carried));

    SceneObject& shark = m.sharkAt(15.0f, 10.0f);
    ASSERT_TRUE(m.aimAt(centreOf(shark)));
    m.press("Fire1");
    EXPECT_EQ(gun->shotsFired(), 1);
    // Checked straight after the press, so a bullet lowers the bar within two frames, where the
    // arrow tests wait out a flight.
    EXPECT_FLOAT_EQ(m.bar(shark), 1.0f - c.step);
    EXPECT_EQ(gun->roundsLoaded(), c.magazine - 1);
    SceneObject& tracer = *gun->object().findChild("Tracer");
    EXPECT_TRUE(tracer.activeSelf()) << "the shot's streak shows";
    // The streak is stretched along z, so its z scale is its length and can be compared with the
    // distance to the shark. The tolerance is wide because centreOf is the middle of the body, not
    // the point that was struck.
    EXPECT_NEAR(tracer.transform().localScale().z, glm::distance(tracer.transform().position(), centreOf(shark)), 2.5f)
        << "from the muzzle to the shark";
    m.h.stepSeconds(0.1);
    EXPECT_FALSE(tracer.activeSelf());

    // What is loaded into the open sea, Fire1 held, until the magazine is empty.
    ASSERT_TRUE(m.aimAt(m.boat->transform().position() + glm::vec3(-30.0f, 0.0f, -8.0f)));
    m.h.stepSeconds(c.reloadTime);  // a one-round magazine reloads after the first shot
    const int loaded = gun->roundsLoaded();
    const int before = gun->shotsFired();
    // The eight-round gun still has 7 rounds after its first shot, while the one-round gun has had
    // time to load its single round again.
    EXPECT_EQ(loaded, c.magazine == 1 ? 1 : c.magazine - 1);
    m.rt().input().setButton("Fire1", true);
    // Stops on the frame in which the reload begins, or after 600 frames if none does, in which
    // case the checks below fail.
    for (int frame = 0; frame < 600 && !gun->reloading(); ++frame) m.h.step();
    EXPECT_EQ(gun->shotsFired() - before, loaded);
    EXPECT_EQ(gun->roundsLoaded(), 0);
    m.h.step();
    EXPECT_TRUE(m.rt().find("/Canvas/GamePlay/Weapon HUD/Reload")->activeInHierarchy()) << "the HUD shows the reload";
    const int emptied = gun->shotsFired();
    // Stops at 80 per cent of the reload, 0.96 s of 1.2 s, while Fire1 is still held. A gun that
    // ignored its reload would have fired again by now.
    m.h.stepSeconds(c.reloadTime * 0.8);
    EXPECT_EQ(gun->shotsFired(), emptied) << "nothing fires while it reloads";
    // The remaining fifth and a margin of 0.1 s. Fire1 has stayed down, so the next load starts
    // firing without a new press, and the margin is short enough for a single shot.
    m.h.stepSeconds(c.reloadTime * 0.2 + 0.1);
    m.rt().input().setButton("Fire1", false);
    m.h.step();
    EXPECT_EQ(gun->shotsFired(), emptied + 1) << "the first shot of the next load";
    // Ammunition goes down with each shot and not by a magazine at each reload. For the
    // eight-round gun, 8 shots and 1 more leave the carried amount less 9.
    EXPECT_EQ(gun->ammunition, carried - emptied - 1);
    EXPECT_EQ(gun->reloading(), c.magazine == 1) << "a one-round load reloads after every shot";
    // The one-round gun is reloading again at this point, so the count is compared just for the
    // guns that still have rounds loaded.
    if (c.magazine > 1) {
        EXPECT_EQ(count.text, "AMMO " + std::to_string(c.magazine - 1) + " / " + std::to_string(gun->ammunition));
    }
}

// The steps are fractions of a full bar, so the third gun empties it with one bullet.
INSTANTIATE_TEST_SUITE_P(Table, ChosenGun,
                         ::testing::Values(GunCase{1, 0.25f, 8, 1.2f}, GunCase{2, 0.5f, 5, 2.2f}, GunCase{3, 1.0f, 1, 1.6f}));

TEST(Guns, ABulletEmptyingTheBarRemovesTheSharkAndTheBiteVolumeCountsOnce) {
    Match m(3);
    ASSERT_TRUE(m.loaded);
    SceneObject& shark = m.sharkAt(12.0f, 0.0f);
    // Taken while the shark exists, since the reference must not be used after its removal.
    const host::Handle<SceneObject> held = shark.handle();
    // Only the touch volume is tagged: the solid hit box inside it bites nothing.
    int tagged = 0;
    shark.forEachInTree([&](SceneObject& o) { tagged += o.compareTag("Animal") ? 1 : 0; });
    EXPECT_EQ(tagged, 1);
    ASSERT_TRUE(m.aimAt(centreOf(shark)));
    m.press("Fire1");
    // The bar is read before the removal is due: two frames have passed since the trigger, well
    // short of the 0.3 s.
    EXPECT_EQ(m.bar(shark), 0.0f);
    m.h.stepSeconds(0.4);
    EXPECT_FALSE(held.exists()) << "removed 0.3 s after its bar emptied";
}

TEST(Guns, WithTheSharksChosenNoExtraAnimalSwimsAndEverySharkCanBeShot) {
    Match m(2);
    ASSERT_TRUE(m.loaded);
    m.h.stepSeconds(1.5);  // AnimalSelect shows its choice after its wait
    int tagged = 0, targets = 0;
    m.rt().forEachObject([&](SceneObject& o) {
        if (!o.compareTag("Animal") || !o.activeInHierarchy()) return;
        ++tagged;
        // Looks at direct children and counts those whose collider is solid. A collider that is a
        // trigger is the touch volume and does not count as a target.
        for (const auto& part : o.children())
            if (auto* box = part->getComponent<host::Collider>(); box && !box->trigger()) ++targets;
    });
    EXPECT_EQ(tagged, static_cast<int>(m.animals->childCount()));
    EXPECT_EQ(targets, tagged) << "each has a solid hit box";
    EXPECT_EQ(m.rt().find("/AnimalSelect")->getComponentInChildren<host::MeshRenderer>(), nullptr);
}

// ---- steering, touch look and the camera ----

TEST(Aiming, ADragOnTheRightHalfLooksAndOneOnTheLeftOrOnAWidgetDoesNot) {
    Match m;
    ASSERT_TRUE(m.loaded);
    auto* follow = m.camera->getComponent<game::FollowCamera>();
    host::Input& input = m.rt().input();
    // Puts the pointer down and runs a frame before moving it, so the game sees where the drag
    // begins. It then moves in ten equal parts and lifts the pointer where it ended.
    const auto drag = [&](glm::vec2 from, glm::vec2 by) {
        input.setPointer(from, true);
        m.h.step();
        for (int i = 1; i <= 10; ++i) {
            input.setPointer(from + by * (static_cast<float>(i) / 10.0f), true);
            m.h.step();
        }
        input.setPointer(from + by, false);
        m.h.step();
    };
    // Pixel y grows downwards, so the −50 is an upward drag and must raise the look.
    drag({900.0f, 300.0f}, {100.0f, -50.0f});
    EXPECT_GT(follow->look().x, 5.0f) << "turned right";
    EXPECT_GT(follow->look().y, 2.0f) << "and up";
    // The drags that follow must leave the look exactly here, so it is compared without a
    // tolerance.
    const glm::vec2 after = follow->look();

    drag({300.0f, 300.0f}, {100.0f, 0.0f});
    EXPECT_EQ(follow->look(), after) << "the left half steers, it does not look";

    const host::Gui& gui = m.rt().gui();
    const auto fire = host::layoutRect(*m.rt().find("/Canvas/GamePlay/FireButton"), static_cast<float>(gui.screenWidth()),
                                       static_cast<float>(gui.screenHeight()));
    ASSERT_TRUE(fire);
    // Starts 10 pixels inside the button's corner and moves 60 to the right. Where the drag starts
    // is what decides, not where it ends.
    drag({fire->x + 10.0f, fire->y + 10.0f}, {60.0f, 0.0f});
    EXPECT_EQ(follow->look(), after) << "a drag that starts on a widget is the widget's";
}

TEST(Steering, AReleasedKeyStopsTheTurnQuickly) {
    Match m;
    ASSERT_TRUE(m.loaded);
    host::Input& input = m.rt().input();
    // The throttle stays on until the end, so the boat is still under way while its turn dies
    // down.
    input.setAxis("Vertical", 1.0f);
    m.h.stepSeconds(3.0);
    input.setAxis("Horizontal", 1.0f);
    m.h.stepSeconds(1.5);
    input.setAxis("Horizontal", 0.0f);
    // The heading at the moment of release. Whatever is turned over the next three seconds counts
    // as coasting.
    const float released = yawOf(m.boat->transform().forward());
    m.h.stepSeconds(3.0);
    const float coast = std::abs(std::remainder(yawOf(m.boat->transform().forward()) - released, 360.0f));
    EXPECT_LT(coast, 14.0f) << "degrees turned after the key came up";
    input.setAxis("Vertical", 0.0f);
}

TEST(Steering, TheAimHoldsOnASharkWhileTheBoatTurnsAndFollowsTheBoatOnceLeftAlone) {
    Match m;
    ASSERT_TRUE(m.loaded);
    SceneObject& shark = m.sharkAt(20.0f, 15.0f);
    ASSERT_TRUE(m.aimAt(centreOf(shark)));
    const float aimed = yawOf(m.camera->transform().forward());
    const float boatBefore = yawOf(m.boat->transform().forward());
    host::Input& input = m.rt().input();
    input.setAxis("Horizontal", -1.0f);
    m.h.stepSeconds(1.5);
    input.setAxis("Horizontal", 0.0f);
    // Makes sure the boat really turned. If it had kept its heading, a camera that merely followed
    // it would pass the next check too.
    EXPECT_GT(std::abs(std::remainder(yawOf(m.boat->transform().forward()) - boatBefore, 360.0f)), 5.0f) << "it turned";
    EXPECT_LT(std::abs(std::remainder(yawOf(m.camera->transform().forward()) - aimed, 360.0f)), 0.5f);
    m.press("Fire1");
    m.h.stepSeconds(1.0);
    EXPECT_NEAR(m.bar(shark), 0.8f, 1e-6f);

    // Left alone, the view comes round behind the boat again, the look's turn kept.
    m.h.stepSeconds(4.0);
    // Yaw expected of the following camera: the boat's heading plus the sideways turn of the look.
    // The sum may pass 180, which the remainder below takes care of.
    const float behind = yawOf(m.boat->transform().forward()) + m.camera->getComponent<game::FollowCamera>()->look().x;
    EXPECT_LT(std::abs(std::remainder(yawOf(m.camera->transform().forward()) - behind, 360.0f)), 0.5f);
}

TEST(CameraViews, TheCameraInputCyclesEachLevelsOwnViewsAndBackToFollowing) {
    for (int level = 1; level <= 14; ++level) {
        Match m(0, level);
        ASSERT_TRUE(m.loaded) << "level " << level;
        if (!m.camera->activeInHierarchy()) continue;  // on foot: the walker's own camera, no views
        auto* follow = m.camera->getComponent<game::FollowCamera>();
        std::vector<glm::vec3> seen;
        // Six presses are more than any accepted cycle needs, so a camera that never comes back to
        // following fails the check after the loop instead of running on.
        for (int press = 0; press < 6; ++press) {
            m.press("Camera");
            m.h.step();
            if (follow->view() == 0) break;
            // View 0 means following, so the fixed views count from 1 while the list counts from
            // 0: view 2 is entry 1.
            const SceneObject* view = follow->cameraSwitchView[static_cast<std::size_t>(follow->view() - 1)].get();
            ASSERT_NE(view, nullptr);
            EXPECT_TRUE(view->activeInHierarchy()) << "level " << level << ": a view of another level";
            // Compared exactly, because the camera takes over the view's position and does not
            // glide towards it.
            EXPECT_EQ(m.camera->transform().position(), view->transform().position());
            seen.push_back(view->transform().position());
        }
        EXPECT_EQ(follow->view(), 0) << "level " << level << ": back to following";
        EXPECT_GE(seen.size(), 2u) << "level " << level;
        EXPECT_LE(seen.size(), 3u) << "level " << level;
    }
}

TEST(CameraViews, TheCameraButtonSwitchesTheViewAndFiresNothing) {
    Match m;
    ASSERT_TRUE(m.loaded);
    auto* follow = m.camera->getComponent<game::FollowCamera>();
    const host::Gui& gui = m.rt().gui();
    const auto button = host::layoutRect(*m.rt().find("/Canvas/GamePlay/Weapon HUD/CameraButton"),
                                         static_cast<float>(gui.screenWidth()), static_cast<float>(gui.screenHeight()));
    ASSERT_TRUE(button);
    // A tap on the middle of the laid-out button, with the pointer down for one frame and up in
    // the next.
    const glm::vec2 centre{button->x + button->width / 2, button->y + button->height / 2};
    m.rt().input().setPointer(centre, true);
    m.h.step();
    m.rt().input().setPointer(centre, false);
    m.h.step(2);
    EXPECT_EQ(follow->view(), 1);
    m.h.stepSeconds(0.5);
    EXPECT_EQ(m.arrowsInFlight(), 0);
    // A full count shows that no arrow was spent, even one that had already gone by the time the
    // arrows were counted.
    EXPECT_EQ(m.rt().findComponent<game::BowScript>()->arrowCount, 40);
}

// The aim's arrow constants are the arrow template's: a drift between the two would make
// every long shot fall short or long.
TEST(Aiming, TheAimCarriesTheArrowTemplatesSpeedAndGravity) {
    Match m;
    ASSERT_TRUE(m.loaded);
    // No frame is run after this, so the arrow does not fly; it is created just to read the values
    // its template gives it.
    SceneObject* arrow = m.rt().instantiate("templates/arrow.json", glm::vec3(0.0f, -50.0f, 0.0f));
    ASSERT_NE(arrow, nullptr);
    const auto* flight = arrow->getComponent<game::ArrowScript>();
    const auto* aim = m.camera->getComponent<game::WeaponAim>();
    ASSERT_NE(aim, nullptr);
    EXPECT_EQ(aim->arrowSpeed, flight->speed);
    EXPECT_EQ(aim->arrowGravity, flight->arrowGravity);
}

}  // namespace
