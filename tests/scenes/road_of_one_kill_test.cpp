// The road of one kill, in a scene file and the real physics world: the fire button draws the
// bow, the shipped arrow template flies into the animals' trigger volumes, their receivers
// empty the bars, the dead animals leave their group and the group's watcher wins the match.

#include <gtest/gtest.h>

#include "creatures/bow_script.h"
#include "flow/preferences.h"
#include "host/ui/image.h"
#include "support/game_harness.h"

namespace {

using game::BowScript;
using host::SceneObject;
using host::testing::Harness;

// Two sharks 15 units ahead of the player, one for each arrow receiver. Shark 1's bar takes
// two arrows (0.4 in steps of 0.2), Shark 2's one (0.3 in a step of 0.3).
constexpr const char* kBay = R"({"objects": [
  {"name": "AdManager", "components": [{"type": "AdManager", "bannerID": "banner", "interstitialID": "inter"}]},
  {"name": "GameManager", "components": [{"type": "GameManager",
    "pnLevelComplete": "/Canvas/LevelComplete", "pnGamePlay": "/Canvas/GamePlay", "pnGameOver": "/Canvas/GameOver",
    "pnPause": "/Canvas/Pause", "pnPleaseWait": "/Canvas/PleaseWait", "pnGameComplete": "/Canvas/GameComplete",
    "levelManager": "/LevelManager#LevelManager"}]},
  {"name": "LevelManager", "components": [{"type": "LevelManager", "Levels": ["/Levels/Level 1", "/Levels/Level 2"]}]},
  {"name": "Canvas", "layer": "UI", "children": [
    {"name": "GamePlay"}, {"name": "LevelComplete", "active": false}, {"name": "GameOver", "active": false},
    {"name": "Pause", "active": false}, {"name": "PleaseWait"}, {"name": "GameComplete", "active": false},
    {"name": "Shark 1 Bar", "components": [{"type": "Image", "fillAmount": 0.4}]},
    {"name": "Shark 2 Bar", "components": [{"type": "Image", "fillAmount": 0.3}]}]},
  {"name": "GameplaySound"},
  {"name": "MainCamera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
  {"name": "Player", "tag": "Player", "layer": "Player", "position": [0, 2, 0], "children": [
    {"name": "Bow", "components": [
      {"type": "AudioSource"},
      {"type": "BowScript", "arrowTemplate": "templates/arrow.json", "launchPosition": "Launch", "anim": "Model",
       "soundFire": "sounds/bow_release.wav", "pickUp": "sounds/pick_up.wav", "arrowGO": "Model/RestingArrow",
       "mainCamera": "/MainCamera"}],
     "children": [
      {"name": "Launch", "position": [0, 0, 1]},
      {"name": "Model", "components": [{"type": "ClipPlayer", "clips": [{"name": "Shot", "length": 0.5, "tracks": [
          {"target": "RestingArrow", "keys": [{"time": 0, "position": [0, 0, 0]}, {"time": 0.5, "position": [0, 0, -0.3]}]}]}]}],
       "children": [{"name": "RestingArrow", "components": [{"type": "MeshRenderer", "shape": "box", "size": [0.03, 0.03, 0.8]}]}]}]}]},
  {"name": "Paths", "children": [
    {"name": "Escape 1", "components": [{"type": "WaypointPath"}],
     "children": [{"name": "A", "position": [0, 1, 25]}, {"name": "B", "position": [0, 1, 60]}]},
    {"name": "Escape 2", "components": [{"type": "WaypointPath"}],
     "children": [{"name": "A", "position": [10, 1, 25]}, {"name": "B", "position": [10, 1, 60]}]}]},
  {"name": "Levels", "children": [
    {"name": "Level 1", "active": false, "children": [
      {"name": "Animals", "components": [{"type": "ChildCount", "childAmmount": 0, "LevelComplete": true, "wait": 1,
                                          "GamplaySound": "/GameplaySound"}],
       "children": [
        {"name": "Shark 1", "tag": "Animal", "layer": "Animal", "position": [0, 1, 15], "components": [
          {"type": "RigidBody", "isKinematic": true},
          {"type": "BoxCollider", "isTrigger": true, "size": [3, 4, 6]},
          {"type": "PathFollower", "speed": 2},
          {"type": "AnimalDestroy", "healthImage": "/Canvas/Shark 1 Bar#Image", "fishpath": "/Paths/Escape 1#WaypointPath"}]},
        {"name": "Shark 2", "tag": "Animal", "layer": "Animal", "position": [10, 1, 15], "components": [
          {"type": "RigidBody", "isKinematic": true},
          {"type": "BoxCollider", "isTrigger": true, "size": [3, 4, 6]},
          {"type": "PathFollower", "speed": 2},
          {"type": "AnimalTakeArrowDamage", "HealthBar": "/Canvas/Shark 2 Bar#Image", "fishPath": "/Paths/Escape 2#WaypointPath"}],
         "children": [{"name": "Blood", "active": false}]}]}]},
    {"name": "Level 2", "active": false, "children": [{"name": "Animals"}]}]}
]})";

// Follows the group's child count from two to one to none, checking at each stage that the win has
// not come early. The waits are tied to the distances, speeds and delays in the scene above, so
// changing one of those may mean changing the times here.
TEST(RoadOfOneKill, FireButtonToBowToArrowToAnimalToWatcherWinsTheMatch) {
    Harness h(testsupport::gameOptions());
    // The bow names its arrow template by this path, so the shipped file is copied into the test's
    // content under the same name before the scene is loaded.
    h.writeContent("templates/arrow.json", testsupport::shippedContent("templates/arrow.json"));
    h.writeContent("scenes/Bay.json", kBay);
    // Both levels are inactive in the scene file, and the preferences choose which one is played,
    // so they are set before loading. Setting the unlocked level to 1 also makes the 2 at the end
    // the result of this win, not of a stored value.
    game::Preferences::Instance().Level(1);
    game::Preferences::Instance().LevelUnlock(1);
    ASSERT_TRUE(h.loadScene("Bay")) << (h.log().empty() ? "" : h.log().back());
    h.step(3);

    host::Runtime& rt = h.runtime();
    BowScript* bow = rt.findComponent<BowScript>();
    ASSERT_NE(bow, nullptr);
    SceneObject* animals = rt.find("/Levels/Level 1/Animals");
    ASSERT_EQ(animals->childCount(), 2u);
    // The bars are held by reference, so each fillAmount() below reads the current value.
    const host::Image& bar1 = *rt.find("/Canvas/Shark 1 Bar")->getComponent<host::Image>();
    const host::Image& bar2 = *rt.find("/Canvas/Shark 2 Bar")->getComponent<host::Image>();
    // Calls the bow's operation by name. A failed ASSERT inside the lambda leaves only the lambda,
    // and the test goes on after it.
    const auto press = [&] { ASSERT_TRUE(rt.call(*bow, "Firebtn")); };

    // Shark 1 (AnimalDestroy): the first arrow halves its bar and sends it fleeing.
    press();
    // The launch point is at z 1, and the near face of Shark 1's box, 6 long and centred on 15, is
    // at z 12. The second has to cover those 11 units of flight and leave the shark time to move
    // off.
    h.stepSeconds(1.0);
    // One step of 0.2 taken from 0.4.
    EXPECT_NEAR(bar1.fillAmount(), 0.2f, 1e-6f);
    // One arrow must count as one contact, although it meets a volume and not a thin surface.
    EXPECT_EQ(h.loggedCount("Enter"), 1);
    EXPECT_EQ(rt.findWithTag("arrow"), nullptr) << "the arrow went with its contact";
    // The shark starts at z 15 and follows its path at speed 2, so passing 15.5 takes about a
    // quarter of a second of swimming after the hit.
    EXPECT_GT(rt.find("/Levels/Level 1/Animals/Shark 1")->transform().position().z, 15.5f) << "on its escape path";

    press();
    // No new aim is needed: the escape path runs along x 0, so the fleeing shark stays in the line
    // of fire.
    h.stepSeconds(1.0);
    EXPECT_EQ(bar1.fillAmount(), 0.0f);
    EXPECT_EQ(animals->childCount(), 1u) << "removed 0.3 s after its bar emptied";
    // One shark is still in the group, so the watcher must not have declared the win.
    EXPECT_FALSE(h.logged("Level Complete"));

    // Shark 2 (ArrowHit on the arrow + AnimalTakeArrowDamage): aim at it, one arrow.
    SceneObject& launch = *rt.find("/Player/Bow/Launch");
    // From the launch point at (0, 2, 1) the target lies at (10, -0.1, 14), about 17.2 units away.
    // Shark 2 has not been hit yet and is still at its starting place.
    const glm::vec3 aim = glm::normalize(glm::vec3(10, 1.9f, 15) - launch.transform().position());
    // quatLookAt turns the negative z axis towards the direction it is given, while arrows leave
    // along positive z, so the aim is negated.
    launch.transform().setRotation(glm::quatLookAt(-aim, glm::vec3(0, 1, 0)));
    press();
    h.stepSeconds(0.6);
    EXPECT_EQ(bar2.fillAmount(), 0.0f);
    // Has to be read while Shark 2 is still in the group, as the lookup by path finds nothing
    // after its removal. That is why the second is split into 0.6 and 0.4.
    EXPECT_TRUE(rt.find("/Levels/Level 1/Animals/Shark 2/Blood")->activeSelf());
    h.stepSeconds(0.4);
    EXPECT_EQ(animals->childCount(), 0u);
    // The scene sets no arrowCount, so this figure depends on the bow's own starting value as well
    // as on the three shots.
    EXPECT_EQ(bow->arrowCount, 17);

    // The watcher waits 1 s, then the match is won and the next level unlocked.
    h.stepSeconds(0.5);
    // The group emptied at some point in the 0.4 s step above, so at most 0.9 s have passed, still
    // short of the watcher's wait.
    EXPECT_FALSE(h.logged("Level Complete"));
    // Now at least 0.5 + 0.7 = 1.2 s have passed since the group emptied, however late in that
    // step it happened.
    h.stepSeconds(0.7);
    EXPECT_EQ(h.loggedCount("Level Complete Fun"), 1);
    EXPECT_TRUE(rt.find("/Canvas/LevelComplete")->activeSelf());
    EXPECT_FALSE(rt.find("/GameplaySound")->activeSelf());
    EXPECT_EQ(game::Preferences::Instance().LevelUnlock(), 2);
}

}  // namespace
