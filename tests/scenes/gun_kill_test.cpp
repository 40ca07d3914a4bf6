// A gun's bullets on an animal's body, in a scene file and the real physics world: the first
// hit halves its bar and sends it fleeing at speed 5, the second removes it.

#include <gtest/gtest.h>

#include "host/kits/gun.h"
#include "host/kits/path_follower.h"
#include "host/ui/image.h"
#include "support/game_harness.h"

namespace {

using host::SceneObject;
using host::testing::Harness;

// The gun looks down +z at a shark whose escape path leads straight away from it.
constexpr const char* kRange = R"({"objects": [
  {"name": "Gun", "position": [0, 1, 0], "components": [
    {"type": "AudioSource"}, {"type": "Gun", "rateOfFire": 4, "range": 100, "shotSound": "sounds/gunshot.wav"}]},
  {"name": "Bar", "components": [{"type": "Image"}]},
  {"name": "Escape", "components": [{"type": "WaypointPath"}],
   "children": [{"name": "A", "position": [0, 1, 20]}, {"name": "B", "position": [0, 1, 60]}]},
  {"name": "Animals", "children": [
    {"name": "Shark", "tag": "Animal", "layer": "Animal", "position": [0, 1, 15], "components": [
      {"type": "RigidBody", "isKinematic": true},
      {"type": "BoxCollider", "size": [2, 2, 4]},
      {"type": "AudioSource"},
      {"type": "PathFollower", "speed": 2},
      {"type": "Hit_Body", "healthImage": "/Bar#Image", "fishpath": "/Escape#WaypointPath",
       "hitSounds": ["sounds/thud.wav"], "decayEffect": "templates/splash.json", "decayDuration": 0.5}]}]}
]})";

// Two shots on the same shark, with the state read after each one. The first shot must leave the
// bar at half, the log line and the decay effect at once, and the second must empty the bar but
// remove the body only after a short delay.
TEST(GunKill, TheSecondBulletOnAnAnimalsBodyRemovesIt) {
    Harness h(testsupport::gameOptions());
    h.writeContent("templates/splash.json", R"({"name": "Splash"})");
    h.writeContent("scenes/Range.json", kRange);
    ASSERT_TRUE(h.loadScene("Range")) << (h.log().empty() ? "" : h.log().back());
    h.step(3);

    host::Runtime& rt = h.runtime();
    SceneObject* animals = rt.find("/Animals");
    // Held as a handle, not a raw pointer, because the test goes on asking whether the shark
    // exists after it has been removed.
    const host::Handle<SceneObject> shark = rt.find("/Animals/Shark");
    const host::Image& bar = *rt.find("/Bar")->getComponent<host::Image>();
    // The button is down for exactly one stepped frame. It is released without another step, so
    // the next frame the test runs is the first to see it up.
    const auto shoot = [&] {
        rt.input().setButton("Fire1", true);
        h.step();
        rt.input().setButton("Fire1", false);
    };

    shoot();
    EXPECT_EQ(bar.fillAmount(), 0.5f);
    EXPECT_EQ(h.loggedCount("Animal"), 1);
    EXPECT_NE(rt.find("/Splash"), nullptr) << "the kit leaves its decay effect";
    const host::PathFollower& follower = *shark->getComponent<host::PathFollower>();
    EXPECT_EQ(follower.speed, 5.0f);
    // One second at speed 5 takes the shark from z 15 to about 20, past the bound of 19; at its
    // old speed of 2 it would be near 17. The second also outlasts the decay duration of 0.5.
    h.stepSeconds(1.0);
    EXPECT_TRUE(shark.exists());
    EXPECT_GT(shark->transform().position().z, 19.0f) << "fleeing along its escape path";
    EXPECT_EQ(rt.find("/Splash"), nullptr) << "gone after its decay duration";

    shoot();
    EXPECT_EQ(bar.fillAmount(), 0.0f);
    EXPECT_EQ(h.loggedCount("Animal"), 2);
    // The body outlives the second hit for a moment: still there after 0.25 s, gone by 0.35 s.
    h.stepSeconds(0.25);
    EXPECT_TRUE(shark.exists());
    h.stepSeconds(0.1);
    EXPECT_FALSE(shark.exists());
    EXPECT_EQ(animals->childCount(), 0u);
}

}  // namespace
