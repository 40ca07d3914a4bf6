// A creature scene file: an attacking creature drops onto a floor, runs at a target creature,
// strikes it from within reach, and the struck target is knocked down and removed lifeTime
// seconds after the first strike while the attacker strikes on at nothing.

#include <gtest/gtest.h>

#include <string>

#include "app/registration.h"
#include "creatures/enemy.h"
#include "host/anim/clip_player.h"
#include "host/physics/character_controller.h"
#include "host/testing/harness.h"
#include "support/game_harness.h"

namespace {

using game::Enemy;
using host::SceneObject;
using host::testing::Harness;

// Counts the "getHit" messages that reach the target.
struct HitCounter : host::Component {
    int hits = 0;
    void getHit() { ++hits; }
    static void describe(host::TypeBuilder<HitCounter>& t) { t.operation("getHit", &HitCounter::getHit); }
};

host::testing::HarnessOptions creatureOptions() {
    host::testing::HarnessOptions o = testsupport::gameOptions();
    o.registerTypes = [](host::TypeRegistry& types) {
        app::registerGameTypes(types);
        types.add<HitCounter>("HitCounter");
    };
    return o;
}

// The target comes first so that, within a frame, its own idle clip is issued before the
// attacker's strike starts its knock-down clip. The attacker starts half a unit above the
// floor, 12 units south of the target.
constexpr const char* kArena = R"({
  "objects": [
    { "name": "Floor", "layer": "Ground", "position": [0, -0.5, 0],
      "components": [ { "type": "BoxCollider", "size": [40, 1, 40] } ] },
    { "name": "Target", "layer": "Player", "position": [0, 0, 8], "components": [
        { "type": "CharacterController" },
        { "type": "ClipPlayer", "clips": [
            { "name": "Idle", "loop": true }, { "name": "knock down full", "length": 1.5 } ] },
        { "type": "Enemy", "behavior": 0, "lifeTime": 2 },
        { "type": "HitCounter" } ] },
    { "name": "Attacker", "layer": "Animal", "position": [0, 0.5, -4], "components": [
        { "type": "CharacterController" },
        { "type": "ClipPlayer", "clips": [
            { "name": "Idle", "loop": true }, { "name": "Run", "loop": true }, { "name": "fight a", "loop": true } ] },
        { "type": "Enemy", "behavior": 4, "targetAttack": "/Target", "attackDist": 2, "targetPosition": [0, 0, -30] } ] }
  ]
})";

TEST(EnemyScene, AnAttackerRunsAtItsTargetStrikesItAndTheTargetIsKnockedDownAndRemoved) {
    Harness h(creatureOptions());
    h.writeContent("scenes/Arena.json", kArena);
    ASSERT_TRUE(h.loadScene("Arena")) << (h.log().empty() ? "" : h.log().back());

    SceneObject* attacker = h.runtime().find("/Attacker");
    SceneObject* target = h.runtime().find("/Target");
    ASSERT_TRUE(attacker && target);
    auto* enemy = attacker->getComponent<Enemy>();
    auto* attackerClips = attacker->getComponent<host::ClipPlayer>();
    auto* targetClips = target->getComponent<host::ClipPlayer>();
    auto* counter = target->getComponent<HitCounter>();
    const host::Handle<SceneObject> struck = target->handle();

    h.stepSeconds(1.0);
    EXPECT_TRUE(attacker->getComponent<host::CharacterController>()->isGrounded()) << "landed on the floor";
    EXPECT_NEAR(attacker->transform().position().y, 0.0f, 0.05f);
    EXPECT_GT(attacker->transform().position().z, -3.0f) << "running north at the target, not at its old goal";
    EXPECT_TRUE(attackerClips->isPlaying("Run"));
    EXPECT_EQ(counter->hits, 0);

    int frames = 0;
    while (!enemy->isAttacking && frames < 600) {
        h.step();
        ++frames;
    }
    ASSERT_TRUE(enemy->isAttacking) << "came within reach";
    const glm::vec3 strikeAt = attacker->transform().position();
    EXPECT_LE(glm::distance(strikeAt, target->transform().position()), 2.0f);
    EXPECT_NEAR(strikeAt.x, 0.0f, 1e-3f);
    EXPECT_NEAR(strikeAt.y, 0.0f, 0.05f) << "on the floor all the way";
    EXPECT_EQ(counter->hits, 1);
    EXPECT_TRUE(targetClips->isPlaying("knock down full")) << "the strike knocks the target down";
    EXPECT_GT(attacker->transform().forward().z, 0.999f) << "facing the target";

    // Struck every frame since; removed two seconds after the first strike.
    h.stepSeconds(2.0 - 2.0 / 60.0);
    ASSERT_TRUE(struck.exists());
    EXPECT_GT(counter->hits, 100);
    EXPECT_TRUE(attackerClips->isPlaying("fight a"));
    EXPECT_FALSE(attackerClips->isPlaying("Run"));
    const float apart = glm::distance(attacker->transform().position(), target->transform().position());
    EXPECT_NEAR(apart, 1.0f, 0.1f) << "no steering while striking, but it drifted on until it leaned on the target";
    h.step(4);
    EXPECT_FALSE(struck.exists());

    h.stepSeconds(0.5);
    EXPECT_TRUE(attackerClips->isPlaying("fight a")) << "striking on at nothing";
    for (const std::string& line : h.log()) EXPECT_EQ(line.find("no clip"), std::string::npos) << line;
}

}  // namespace
