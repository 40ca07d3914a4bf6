// A yacht cruising its route in a match: sharks that touch it halt it after the grace, ram
// its health away, and sink it; the match is lost five seconds after the bar empties.

#include <gtest/gtest.h>

#include "boat/yacht_get_animal_hit.h"
#include "host/anim/animator.h"
#include "host/physics/rigid_body.h"
#include "host/testing/harness.h"
#include "host/ui/image.h"
#include "support/game_harness.h"

namespace {

using host::SceneObject;
using host::testing::Harness;

constexpr const char* kHarbour = R"({"objects": [
  {"name": "Canvas", "children": [
    {"name": "GamePlay", "children": [{"name": "YachtHealth", "components": [{"type": "Image"}]}]},
    {"name": "LevelComplete", "active": false},
    {"name": "GameOver", "active": false},
    {"name": "Pause", "active": false},
    {"name": "PleaseWait"},
    {"name": "GameComplete", "active": false}]},
  {"name": "GameManager", "components": [{"type": "GameManager",
    "pnLevelComplete": "/Canvas/LevelComplete", "pnGamePlay": "/Canvas/GamePlay", "pnGameOver": "/Canvas/GameOver",
    "pnPause": "/Canvas/Pause", "pnPleaseWait": "/Canvas/PleaseWait", "pnGameComplete": "/Canvas/GameComplete"}]},
  {"name": "GameplaySound"},
  {"name": "YachtRoute", "components": [{"type": "WaypointPath"}],
   "children": [{"name": "A", "position": [0, 0, 0]}, {"name": "B", "position": [0, 0, 400]}]},
  {"name": "YachtCarrier", "components": [{"type": "PathFollower", "path": "/YachtRoute#WaypointPath", "speed": 2}],
   "children": [{"name": "Yacht", "layer": "Boat", "components": [
     {"type": "RigidBody", "isKinematic": true, "mass": 500},
     {"type": "BoxCollider", "isTrigger": true, "size": [6, 4, 12]},
     {"type": "BoxCollider", "size": [4, 2, 10]},
     {"type": "Animator", "states": ["Idle", "Jerked"],
      "transitions": [{"to": "Jerked", "bool": "isJerked"}, {"to": "Idle", "bool": "isIdle"}]},
     {"type": "YachtGetAnimalHit", "anim": "/YachtCarrier/Yacht#Animator", "HealthBar": "/Canvas/GamePlay/YachtHealth#Image",
      "GameplaySound": "/GameplaySound"}]}]},
  {"name": "Shark", "tag": "Animal", "layer": "Animal", "position": [40, 0, 0],
   "components": [{"type": "RigidBody", "isKinematic": true}, {"type": "SphereCollider", "radius": 0.5}]}
]})";

// Inside the yacht's trigger (half-width 3) and clear of its hull (half-width 2).
const glm::vec3 kSide{2.7f, 0.0f, 0.0f};
const glm::vec3 kAway{40.0f, 0.0f, 0.0f};

struct Harbour {
    Harbour() : h(testsupport::gameOptions()) {
        h.writeContent("scenes/Harbour.json", kHarbour);
        loaded = h.loadScene("Harbour");
        if (!loaded) return;
        host::Runtime& rt = h.runtime();
        carrier = rt.find("/YachtCarrier");
        yacht = rt.find("/YachtCarrier/Yacht");
        shark = rt.find("/Shark");
        bar = rt.find("/Canvas/GamePlay/YachtHealth")->getComponent<host::Image>();
        anim = yacht->getComponent<host::Animator>();
    }

    // The shark swims into the yacht's side, stays a moment and swims off again.
    void touch(double seconds = 0.1) {
        shark->transform().setPosition(yacht->transform().position() + kSide);
        h.stepSeconds(seconds);
        shark->transform().setPosition(kAway);
        h.stepSeconds(0.1);
    }

    [[nodiscard]] bool shown(const char* path) { return h.runtime().find(path)->activeSelf(); }

    Harness h;
    bool loaded = false;
    SceneObject* carrier = nullptr;
    SceneObject* yacht = nullptr;
    SceneObject* shark = nullptr;
    host::Image* bar = nullptr;
    host::Animator* anim = nullptr;
};

TEST(YachtScene, SharksHaltTheYachtAfterTheGraceThenSinkItAndTheMatchIsLost) {
    Harbour s;
    ASSERT_TRUE(s.loaded) << (s.h.log().empty() ? "" : s.h.log().back());

    s.h.stepSeconds(2.0);
    EXPECT_NEAR(s.carrier->transform().position().z, 4.0f, 0.2f) << "cruising";

    // The first touch: jerked while the shark presses on it, idle once it is gone, no harm.
    s.shark->transform().setPosition(s.yacht->transform().position() + kSide);
    s.h.stepSeconds(0.5);
    EXPECT_EQ(s.anim->state(), "Jerked");
    s.shark->transform().setPosition(kAway);
    s.h.stepSeconds(0.1);
    EXPECT_EQ(s.anim->state(), "Idle");
    EXPECT_EQ(s.bar->fillAmount(), 1.0f);

    s.h.stepSeconds(3.0);
    s.touch();
    EXPECT_EQ(s.bar->fillAmount(), 1.0f) << "touches in the grace are free";
    EXPECT_GT(s.carrier->transform().position().z, 10.0f) << "still cruising";

    s.h.stepSeconds(5.0);  // 8 s after the first touch
    const float haltedAt = s.carrier->transform().position().z;
    s.h.stepSeconds(1.0);
    EXPECT_EQ(s.carrier->transform().position().z, haltedAt) << "halted on its path";

    s.touch(1.0);
    EXPECT_FLOAT_EQ(s.bar->fillAmount(), 0.96f) << "a touch that stays a second costs one step";
    for (int i = 2; i < 25; ++i) s.touch();
    EXPECT_GT(s.bar->fillAmount(), 0.0f);
    EXPECT_FALSE(s.h.logged("Game Over Fun"));
    const float afloat = s.yacht->transform().position().y;

    // The last touch, followed frame by frame so the five seconds count from the bar emptying.
    s.shark->transform().setPosition(s.yacht->transform().position() + kSide);
    for (int frame = 0; frame < 10 && s.bar->fillAmount() > 0.0f; ++frame) s.h.step();
    ASSERT_EQ(s.bar->fillAmount(), 0.0f);
    s.shark->transform().setPosition(kAway);
    s.h.stepSeconds(1.0);
    EXPECT_FALSE(s.yacht->getComponent<host::RigidBody>()->kinematic());
    EXPECT_LT(s.yacht->transform().position().y, afloat - 2.0f) << "sinking under gravity";
    EXPECT_EQ(s.carrier->transform().position().z, haltedAt);

    s.h.stepSeconds(3.9);
    EXPECT_FALSE(s.h.logged("Game Over Fun"));
    EXPECT_TRUE(s.shown("/GameplaySound"));
    s.h.stepSeconds(0.2);
    EXPECT_EQ(s.h.loggedCount("Game Over Fun"), 1);
    EXPECT_TRUE(s.shown("/Canvas/GameOver"));
    EXPECT_FALSE(s.shown("/Canvas/GamePlay"));
    EXPECT_FALSE(s.shown("/GameplaySound"));
}

// Physics alone would carry the wreck down to the world's limit. It leaves once it is under
// the sea floor, but never before its sinking has lost the match, five seconds in as ever.
TEST(YachtScene, TheWreckLeavesUnderTheSeaFloorOnceTheMatchIsLost) {
    struct Case {
        const char* what;
        float seaFloorDepth;
        double goneAfter;  // seconds after the bar empties
    };
    // Free fall takes about 2.5 s to 30 m and 6.4 s to 200 m.
    const Case cases[] = {
        {"a floor it passes before the match is lost", 30.0f, 5.0},
        {"a floor deeper than five seconds of sinking", 200.0f, 6.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harbour s;
        ASSERT_TRUE(s.loaded) << (s.h.log().empty() ? "" : s.h.log().back());
        s.yacht->getComponent<game::YachtGetAnimalHit>()->seaFloorDepth = c.seaFloorDepth;
        const host::Handle<SceneObject> wreck = s.yacht->handle();
        const float afloat = s.yacht->transform().position().y;

        s.bar->setFillAmount(0.0f);
        int frame = 0, lostAt = 0;
        float lastSeen = afloat;
        while (wreck.exists() && frame < 60 * 10) {
            lastSeen = wreck->transform().position().y;
            s.h.step();
            ++frame;
            if (lostAt == 0 && s.h.logged("Game Over Fun")) lostAt = frame;
        }
        ASSERT_FALSE(wreck.exists()) << "still in the scene at " << lastSeen;
        EXPECT_NEAR(lostAt / 60.0, 5.0, 0.05);
        EXPECT_GT(frame, lostAt) << "kept until the match was lost";
        EXPECT_NEAR(frame / 60.0, c.goneAfter, 0.15);
        EXPECT_LT(lastSeen, afloat - c.seaFloorDepth + 2.0f);

        s.h.stepSeconds(2.0);
        EXPECT_EQ(s.h.loggedCount("Game Over Fun"), 1);
        EXPECT_TRUE(s.shown("/Canvas/GameOver"));
        EXPECT_FALSE(s.shown("/GameplaySound"));
        EXPECT_NE(s.h.runtime().find("/YachtCarrier"), nullptr) << "only the wreck goes";
    }
}

}  // namespace
