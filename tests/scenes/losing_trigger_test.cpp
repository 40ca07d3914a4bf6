// A sea animal that swims into a losing trigger (the beach) ends the match; other bodies
// passing through do not.

#include <gtest/gtest.h>

#include "flow/game_manager.h"
#include "host/testing/harness.h"
#include "support/game_harness.h"

namespace {

using host::SceneObject;
using host::testing::Harness;

// Two kinematic bodies swim parallel lanes at x 5 and x -5. The beach is 40 wide around x 0, so it
// spans both lanes, and 4 deep around z 20. Both bodies have the same collider, so it is the
// shark's tag and layer that set it apart from the dinghy. The GameOver panel starts inactive so
// that its appearance can be tested.
constexpr const char* kBeach = R"({"objects": [
  {"name": "Canvas", "children": [{"name": "GamePlay"}, {"name": "GameOver", "active": false}]},
  {"name": "GameManager", "components": [{"type": "GameManager", "pnGamePlay": "/Canvas/GamePlay", "pnGameOver": "/Canvas/GameOver"}]},
  {"name": "Beach", "layer": "Trigger", "position": [0, 0, 20],
   "components": [{"type": "BoxCollider", "isTrigger": true, "size": [40, 4, 4]}, {"type": "GameOver"}]},
  {"name": "Shark", "tag": "Animal", "layer": "Animal", "position": [5, 0, 0],
   "components": [{"type": "RigidBody", "isKinematic": true}, {"type": "SphereCollider", "radius": 0.5},
                  {"type": "PathFollower", "path": "/SharkRoute#WaypointPath", "speed": 10}]},
  {"name": "SharkRoute", "components": [{"type": "WaypointPath"}],
   "children": [{"name": "A", "position": [5, 0, 0]}, {"name": "B", "position": [5, 0, 40]}]},
  {"name": "Dinghy", "tag": "Player", "layer": "Boat", "position": [-5, 0, 0],
   "components": [{"type": "RigidBody", "isKinematic": true}, {"type": "SphereCollider", "radius": 0.5},
                  {"type": "PathFollower", "path": "/DinghyRoute#WaypointPath", "speed": 20}]},
  {"name": "DinghyRoute", "components": [{"type": "WaypointPath"}],
   "children": [{"name": "A", "position": [-5, 0, 0]}, {"name": "B", "position": [-5, 0, 40]}]}
]})";

TEST(LosingTrigger, AnAnimalReachingTheBeachLosesTheMatchAndOtherBodiesDoNot) {
    Harness h(testsupport::gameOptions());
    h.writeContent("scenes/Beach.json", kBeach);
    ASSERT_TRUE(h.loadScene("Beach")) << (h.log().empty() ? "" : h.log().back());

    // The dinghy is at about z 24 by now, while the shark is only near 12, so a loss logged here
    // could not be the shark's doing.
    h.stepSeconds(1.2);  // the dinghy (20 units/s) has passed the beach at z 18..22
    EXPECT_GT(h.runtime().find("/Dinghy")->transform().position().z, 22.0f);
    EXPECT_FALSE(h.logged("Game Over Fun"));

    h.stepSeconds(1.0);  // the shark (10 units/s) reaches z 18 after 1.8 s
    EXPECT_EQ(h.loggedCount("Game Over Fun"), 1);
    EXPECT_TRUE(h.runtime().find("/Canvas/GameOver")->activeSelf());
    // At 2.2 s the shark is around z 22, still at the beach. Two more seconds cover the rest of
    // its path to z 40, so both its stay and its exit fall within this wait.
    h.stepSeconds(2.0);
    EXPECT_EQ(h.loggedCount("Game Over Fun"), 1) << "staying and leaving do nothing";
}

}  // namespace
