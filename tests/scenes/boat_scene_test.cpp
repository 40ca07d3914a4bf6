// A harbour scene file: the player's boat under throttle runs toward an island, its bow
// probe finds the island's shore and the boat stops there, with the chase camera behind it.

#include <gtest/gtest.h>

#include "boat/ship_controller.h"
#include "host/audio/audio_source.h"
#include "host/render/particle_emitter.h"
#include "host/testing/harness.h"
#include "support/game_harness.h"

namespace {

using game::ShipController;
using host::SceneObject;
using host::testing::Harness;

// The island rises from y = -3 to y = 3 over z = 30 to 50: its shore is 27 units ahead of the
// bow probe, and its top lies 7 units under the probe rays' origins.
constexpr const char* kHarbour = R"({
  "objects": [
    { "name": "Canvas", "layer": "UI", "children": [
        { "name": "Throttle", "components": [ { "type": "Slider" } ] } ] },
    { "name": "Boat", "layer": "Boat", "components": [
        { "type": "AudioSource", "clip": "audio/engine.wav", "loop": true },
        { "type": "ShipController", "controlledByInput": true,
          "raycastPoints": ["Probes/Bow", "Probes/Stern"], "raycastMask": ["Probe"],
          "BoatParticle": ["Wake/Left#ParticleEmitter", "Wake/Right#ParticleEmitter"],
          "BoatEngine": "#AudioSource", "Throttle": "/Canvas/Throttle#Slider", "handle": "Helm#Animator" } ],
      "children": [
        { "name": "Probes", "children": [
            { "name": "Bow", "position": [0, 0, 3] }, { "name": "Stern", "position": [0, 0, -3] } ] },
        { "name": "Wake", "children": [
            { "name": "Left", "position": [-1, 0, -3], "components": [ { "type": "ParticleEmitter" } ] },
            { "name": "Right", "position": [1, 0, -3], "components": [ { "type": "ParticleEmitter" } ] } ] },
        { "name": "Helm", "components": [ { "type": "Animator", "states": ["Idle", "Left", "Right"] } ] },
        { "name": "Hull", "components": [ { "type": "ShipBobble", "control": "..#ShipController" } ],
          "children": [ { "name": "Cabin", "components": [ { "type": "ShipTilt", "control": "../..#ShipController" } ] } ] },
        { "name": "Propeller", "position": [0, -0.5, -3], "components": [ { "type": "WheelMover", "Z": true } ] } ] },
    { "name": "Island", "layer": "Probe", "position": [0, 0, 40],
      "components": [ { "type": "BoxCollider", "size": [30, 6, 20] } ] },
    { "name": "Camera", "position": [0, 4, -6],
      "components": [ { "type": "FollowCamera", "target": "/Boat", "lineOfSightMask": ["Ground"] } ] }
  ]
})";

TEST(BoatScene, TheBoatSailsToTheIslandStopsAtItsShoreAndTheCameraFollows) {
    Harness h(testsupport::gameOptions());
    h.writeContent("scenes/Harbour.json", kHarbour);
    ASSERT_TRUE(h.loadScene("Harbour")) << (h.log().empty() ? "" : h.log().back());

    SceneObject* boat = h.runtime().find("/Boat");
    SceneObject* camera = h.runtime().find("/Camera");
    ASSERT_TRUE(boat && camera);
    auto* ship = boat->getComponent<ShipController>();
    auto* engine = boat->getComponent<host::AudioSource>();
    auto* wake = h.runtime().find("/Boat/Wake/Left")->getComponent<host::ParticleEmitter>();

    h.runtime().input().setAxis("Vertical", 1.0f);
    h.stepSeconds(3.0);
    EXPECT_GT(boat->transform().position().z, 8.0f) << "under way toward the island";
    EXPECT_GT(ship->speed(), 0.9f);
    EXPECT_TRUE(wake->isEmitting());
    EXPECT_GT(engine->pitch, 1.8f) << "the motor sings with the speed";
    EXPECT_EQ(h.loggedCount("Island"), 0);

    h.stepSeconds(7.0);
    const glm::vec3 stopped = boat->transform().position();
    EXPECT_GE(stopped.z + 3.0f, 30.0f) << "the bow is over the island";
    EXPECT_LT(stopped.z + 3.0f, 32.0f) << "it stopped at the shore, not inside the island";
    EXPECT_NEAR(stopped.x, 0.0f, 1e-4f);
    EXPECT_LT(ship->speed(), 1e-3f);
    EXPECT_FALSE(wake->isEmitting());
    EXPECT_FLOAT_EQ(engine->pitch, 0.5f);

    // Throttle still held: it stays put, blocked every frame.
    const int blockedBefore = h.loggedCount("Island");
    EXPECT_GT(blockedBefore, 0);
    h.step(120);
    EXPECT_LT(glm::distance(boat->transform().position(), stopped), 1e-3f);
    EXPECT_EQ(h.loggedCount("Island"), blockedBefore + 120);

    // The camera sits behind and above the stopped boat, looking at it.
    const glm::vec3 pivot = stopped + glm::vec3(0.0f, 1.0f, 0.0f);
    const host::Transform& cam = camera->transform();
    EXPECT_NEAR(glm::distance(cam.position(), pivot), 5.0f, 1e-3f);
    EXPECT_LT(cam.position().z, stopped.z);
    EXPECT_GT(glm::dot(cam.forward(), glm::normalize(pivot - cam.position())), 0.9999f);
}

}  // namespace
