/*
 * Tests how the saved or forced level number turns into one active level object, a placed player
 * and a log line. Levels builds the scene with its level objects inactive, and add() then attaches
 * the component under test. One h.step() follows, and the assertions read the scene, the
 * preferences and the log after it. The saved level has to be in the preferences before that step,
 * which is why the fixture's constructor writes it.
 */
#include "flow/level_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "flow/preferences.h"
#include "host/scene/transform.h"
#include "support/game_harness.h"

namespace {

using game::LevelManager;
using game::Preferences;
using host::Handle;
using host::SceneObject;
using host::testing::Harness;

// Differs from each spawnPosition() in both y and z, so a player that was not moved can never pass
// for one placed at a start.
const glm::vec3 kPlayerStart(1.0f, 2.0f, 3.0f);

// Depends on the level, so a start picked one slot off is caught: level 4 gives (40, 0, -5) and
// level 3 gives (30, 0, -5).
glm::vec3 spawnPosition(int level) { return {10.0f * static_cast<float>(level), 0.0f, -5.0f}; }
glm::quat spawnRotation(int level) { return host::eulerDegrees({0.0f, 30.0f * static_cast<float>(level), 0.0f}); }

// Ten inactive level objects, a start point per level (`spawns` of them) and a player.
struct Levels {
    // A spawns value below 10 leaves the higher levels without a start point, while the list of
    // levels stays at ten.
    explicit Levels(int savedLevel, int spawns = 10) : h(testsupport::gameOptions()) {
        Preferences::Instance().Level(savedLevel);
        host::Runtime& rt = h.runtime();
        SceneObject& root = rt.createObject("Levels");
        for (int n = 1; n <= 10; ++n) {
            SceneObject& level = rt.createObject("Level" + std::to_string(n), &root);
            level.setActive(false);
            levels.push_back(level.handle());
        }
        for (int n = 1; n <= spawns; ++n) {
            SceneObject& spawn = rt.createObject("Spawn" + std::to_string(n));
            spawn.transform().setPosition(spawnPosition(n));
            spawn.transform().setRotation(spawnRotation(n));
            spawnPoints.push_back(spawn.handle());
        }
        SceneObject& p = rt.createObject("Player");
        p.transform().setPosition(kPlayerStart);
        player = p.handle();
    }

    // The tweak runs last, after the fixture's own values are in place, so a test can override any
    // of them, such as setting Player back to null.
    LevelManager& add(const std::function<void(LevelManager&)>& tweak = {}) {
        return h.runtime().createObject("LevelManager").addComponent<LevelManager>([&](LevelManager& lm) {
            lm.Levels = levels;
            lm.playerSpawns = spawnPoints;
            lm.Player = player;
            if (tweak) tweak(lm);
        });
    }

    // 1-based numbers of the active level objects.
    [[nodiscard]] std::vector<int> activeLevels() const {
        std::vector<int> out;
        // Index 0 holds level 1, hence the + 1 on the way out.
        for (std::size_t i = 0; i < levels.size(); ++i)
            if (levels[i]->activeSelf()) out.push_back(static_cast<int>(i) + 1);
        return out;
    }

    // Declared first so that it is constructed before the handles and destroyed after them.
    Harness h;
    std::vector<Handle<SceneObject>> levels;
    std::vector<Handle<SceneObject>> spawnPoints;
    Handle<SceneObject> player;
};

void expectNear(glm::vec3 a, glm::vec3 b) {
    EXPECT_NEAR(glm::distance(a, b), 0.0f, 1e-4f) << a.x << "," << a.y << "," << a.z;
}

TEST(LevelManager, SavedLevelIsActivatedAndThePlayerStandsAtItsStart) {
    Levels l(4);
    l.add([](LevelManager& lm) { lm.respawnPlayer = true; });
    l.h.step();
    EXPECT_EQ(l.activeLevels(), std::vector<int>{4});
    expectNear(l.player->transform().position(), spawnPosition(4));
    // Two unit quaternions have a dot product of 1 when they are equal. Level 4 expects a turn of
    // 120 degrees about y.
    EXPECT_NEAR(glm::dot(l.player->transform().rotation(), spawnRotation(4)), 1.0f, 1e-5f);
    EXPECT_TRUE(l.h.logged("level 4"));
}

TEST(LevelManager, TestLevelIsPlayedAndSaved) {
    Levels l(2);
    l.add([](LevelManager& lm) {
        // The saved level is 2 and the forced one 7, so the checks below show both that 7 wins and
        // that it replaces 2 in the preferences.
        lm.testLevel = true;
        lm.testLevelNum = 7;
    });
    l.h.step();
    EXPECT_EQ(l.activeLevels(), std::vector<int>{7});
    // The fallback of 1 differs from 7, so a key that was never written fails here.
    EXPECT_EQ(l.h.runtime().preferences().getInt("level", 1), 7);
    EXPECT_TRUE(l.h.logged("level 7"));
}

TEST(LevelManager, PlayerStaysPutWithoutRespawnOrWithoutPlayer) {
    {
        Levels l(4);
        l.add();  // respawnPlayer off
        l.h.step();
        expectNear(l.player->transform().position(), kPlayerStart);
        EXPECT_EQ(l.activeLevels(), std::vector<int>{4});
    }
    {
        Levels l(4);
        l.add([](LevelManager& lm) {
            // Respawning is on and level 4 has a start point, so the null Player is the one thing
            // that keeps the object in place.
            lm.respawnPlayer = true;
            lm.Player = nullptr;
        });
        l.h.step();
        expectNear(l.player->transform().position(), kPlayerStart);
        EXPECT_EQ(l.activeLevels(), std::vector<int>{4});
    }
}

TEST(LevelManager, LevelOutsideTheListActivatesNothing) {
    struct Case {
        int saved;
        bool test;
        int testNum;
        int shownInLog;
    };
    // 0 and 11 lie just outside the ten levels. The forced cases keep a valid saved level 3, so
    // falling back to it would activate an object and fail the test.
    for (const Case c : {Case{0, false, 1, 0}, Case{11, false, 1, 11}, Case{3, true, 12, 12}, Case{3, true, -1, -1}}) {
        SCOPED_TRACE("level " + std::to_string(c.test ? c.testNum : c.saved));
        Levels l(c.saved);
        l.add([&](LevelManager& lm) {
            lm.respawnPlayer = true;
            lm.testLevel = c.test;
            lm.testLevelNum = c.testNum;
        });
        l.h.step();
        EXPECT_TRUE(l.activeLevels().empty());
        expectNear(l.player->transform().position(), kPlayerStart);
        const std::string n = std::to_string(c.shownInLog);
        EXPECT_TRUE(l.h.logged("LevelManager: no level object for level " + n + " (10 listed); no level activated"));
        EXPECT_TRUE(l.h.logged("level " + n));
    }
}

TEST(LevelManager, TooFewStartsLeaveThePlayerWhereItIs) {
    // Level 4 needs the fourth start and only three exist. The missing start affects the player
    // alone, not the level.
    Levels l(4, /*spawns=*/3);
    l.add([](LevelManager& lm) { lm.respawnPlayer = true; });
    l.h.step();
    expectNear(l.player->transform().position(), kPlayerStart);
    EXPECT_TRUE(l.h.logged("LevelManager: no player start for level 4 (3 listed); the player stays where it is"));
    EXPECT_EQ(l.activeLevels(), std::vector<int>{4}) << "the level itself still starts";
}

}  // namespace
