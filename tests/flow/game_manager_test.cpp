/*
 * Drives a match controller through starting, pausing, losing, winning and leaving, and checks
 * what becomes of the panels, time scale, sound, saved progress, ad requests and active scene.
 * Match builds the scene in code and stops short of the first frame, so a test can look at the
 * state on creation before calling start(). Outcomes are then reported by direct calls, buttons
 * are pressed by method name, and time is stepped to reach the delayed parts. Level and unlocked
 * level pass through the Preferences singleton, and GameManager::instance is how the controller is
 * found from outside. The last tests cover the trigger that reports a loss when an animal enters
 * it.
 */
#include "flow/game_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/ad_manager.h"
#include "flow/game_over.h"
#include "flow/level_manager.h"
#include "flow/preferences.h"
#include "host/physics/collider.h"
#include "support/game_harness.h"

namespace {

using game::GameManager;
using game::Preferences;
using host::Handle;
using host::SceneObject;
using host::testing::Harness;

// Tests fill this with designated initializers, which must keep the order of the fields. Levels
// count from 1, and unlock is the highest level open to the player.
struct Setup {
    int levels = 10;
    int level = 1;
    int unlock = 1;
    bool withAds = false;
};

// A game-play scene built in code: the match panels, a level list, optionally the ad manager,
// and the controller, created but not yet past its first frame (call start()).
struct Match {
    // The order matters: scenes and preferences first, then the ad manager, then panels and
    // levels, and the controller last, because it asks for an ad as soon as it is created and its
    // references must point at objects that exist.
    explicit Match(Setup s = {}) : h(testsupport::gameOptions()) {
        // Empty scenes are enough: the tests check which scene becomes active, not what is in it.
        h.writeContent("scenes/LoadingScene.json", R"({"objects":[]})");
        h.writeContent("scenes/MainMenu.json", R"({"objects":[]})");
        Preferences::Instance().Level(s.level);
        Preferences::Instance().LevelUnlock(s.unlock);
        host::Runtime& rt = h.runtime();

        if (s.withAds) {
            auto& ads = rt.createObject("Ads").addComponent<game::AdManager>([](game::AdManager& m) {
                m.bannerID = "banner";
                m.interstitialID = "inter";
                m.rewardedID = "rewarded";
                m.loadingID = "loading";
                m.moreFun = "https://example.com/more";
            });
            // What the loading screen did before this scene came in.
            ads.RequestLoadingInterstitial();
            // Gives the request a frame to be handled, then drops the recorded calls, so the list
            // starts with what the controller itself asks for.
            h.step();
            h.ads().clearCalls();
        }

        SceneObject& canvas = rt.createObject("Canvas");
        auto panel = [&](const char* name, bool active) {
            SceneObject& p = rt.createObject(name, &canvas);
            p.setActive(active);
            return p.handle();
        };
        gamePlay = panel("GamePlay", true);
        pause = panel("Pause", false);
        gameOver = panel("GameOver", false);
        levelComplete = panel("LevelComplete", false);
        gameComplete = panel("GameComplete", false);
        // Starts visible, as a cover over the scene, so that the controller's first frame has
        // something to take away.
        pleaseWait = panel("PleaseWait", true);

        SceneObject& levelsObject = rt.createObject("Levels");
        std::vector<Handle<SceneObject>> levelObjects;
        for (int i = 1; i <= s.levels; ++i) {
            SceneObject& level = rt.createObject("Level" + std::to_string(i), &levelsObject);
            // Hidden at first; showing the chosen level is left to the match's own start.
            level.setActive(false);
            levelObjects.push_back(level.handle());
        }
        levelManager = &levelsObject.addComponent<game::LevelManager>(
            [&](game::LevelManager& lm) { lm.Levels = levelObjects; });

        // levelManager is left empty: the controller finds it on its first frame.
        gm = &rt.createObject("GameManager").addComponent<GameManager>([&](GameManager& g) {
            g.pnGamePlay = gamePlay;
            g.pnPause = pause;
            g.pnGameOver = gameOver;
            g.pnLevelComplete = levelComplete;
            g.pnGameComplete = gameComplete;
            g.pnPleaseWait = pleaseWait;
        });
    }

    void start() { h.step(); }
    // Goes by method name like a button in scene data. The result is ignored, so a misspelt name
    // shows up in the checks that follow and not here.
    void press(const char* button) { h.runtime().call(*gm, button); }
    [[nodiscard]] std::string sceneName() { return h.runtime().activeScene()->name(); }
    [[nodiscard]] float timeScale() { return h.runtime().clock().timeScale(); }
    [[nodiscard]] bool soundPaused() { return h.runtime().audio().globalPause(); }

    // The match's outcome lines, in order.
    [[nodiscard]] std::vector<std::string> outcomeLines() const {
        // Lines are compared whole, which keeps "Level Complete" apart from "Level Complete Fun".
        // The "Fun" lines mark an outcome being reported, even when the other outcome came first;
        // plain "Level Complete" appears when the winning path really runs.
        std::vector<std::string> out;
        for (const std::string& line : h.log())
            if (line == "Game Over Fun" || line == "Level Complete Fun" || line == "Level Complete")
                out.push_back(line);
        return out;
    }

    // Shows and hides asked of the ad network, as "what unit".
    [[nodiscard]] std::vector<std::string> adRequests() {
        std::vector<std::string> out;
        for (const auto& call : h.ads().calls())
            if (call.what.rfind("show", 0) == 0 || call.what.rfind("hide", 0) == 0)
                out.push_back(call.what + " " + call.unit);
        return out;
    }

    Harness h;
    Handle<SceneObject> gamePlay, pause, gameOver, levelComplete, gameComplete, pleaseWait;
    game::LevelManager* levelManager = nullptr;
    GameManager* gm = nullptr;
};

// An empty handle or a removed object counts as not shown. The object's own flag is read, so a
// hidden parent makes no difference.
bool shown(const Handle<SceneObject>& o) { return o && o->activeSelf(); }

using Lines = std::vector<std::string>;

TEST(GameManager, FirstFrameRestartsTimeAndSoundAndUncoversTheScene) {
    Match m;
    // Leaves time and sound stopped, as a paused match might, so the first frame has both to
    // restart.
    m.h.runtime().clock().setTimeScale(0.0f);
    m.h.runtime().audio().setGlobalPause(true);
    EXPECT_EQ(GameManager::instance.get(), m.gm) << "registered on creation";
    m.start();
    EXPECT_EQ(m.timeScale(), 1.0f);
    EXPECT_FALSE(m.soundPaused());
    EXPECT_FALSE(shown(m.pleaseWait));
    EXPECT_EQ(m.gm->levelManager.get(), m.levelManager);
}

// The first outcome decides the match. The later win is still logged, but without the plain "Level
// Complete" line, and the unlocked level stays at 3 instead of going to 4.
TEST(GameManager, LostThenWonShowsOnlyTheLostPath) {
    Match m({.levels = 10, .level = 3, .unlock = 3});
    m.start();
    m.gm->GameOver();
    m.gm->LevelComplete();
    EXPECT_TRUE(shown(m.gameOver));
    EXPECT_FALSE(shown(m.gamePlay));
    // Twice the one-second delay after an outcome, so a late part of the winning path would have
    // shown itself by now.
    m.h.stepSeconds(2.0);
    EXPECT_FALSE(shown(m.levelComplete));
    EXPECT_FALSE(shown(m.gameComplete));
    EXPECT_EQ(m.outcomeLines(), (Lines{"Game Over Fun", "Level Complete Fun"}));
    EXPECT_EQ(Preferences::Instance().LevelUnlock(), 3);
    EXPECT_FALSE(m.soundPaused());
    EXPECT_EQ(m.timeScale(), 1.0f) << "the scene keeps running behind the panel";
}

// The mirror case: the loss is logged after the win has run, and its panel stays hidden. Level 3
// was the highest one open, so the win raises the unlocked level to 4.
TEST(GameManager, WonThenLostRunsOnlyTheWonPath) {
    Match m({.levels = 10, .level = 3, .unlock = 3});
    m.start();
    m.gm->LevelComplete();
    m.gm->GameOver();
    EXPECT_TRUE(shown(m.levelComplete));
    EXPECT_FALSE(shown(m.gamePlay));
    m.h.stepSeconds(2.0);
    EXPECT_FALSE(shown(m.gameOver));
    EXPECT_EQ(m.outcomeLines(), (Lines{"Level Complete Fun", "Level Complete", "Game Over Fun"}));
    EXPECT_EQ(Preferences::Instance().LevelUnlock(), 4);
}

TEST(GameManager, RepeatedOutcomesInOneFrameActOnce) {
    {
        Match m({.withAds = true});
        m.start();
        m.h.ads().clearCalls();
        // Stands for several sources reporting the same loss within one frame. Without a guard the
        // log and both ad requests would come three times.
        for (int source = 0; source < 3; ++source) m.gm->GameOver();
        // Just past the one-second delay, so the interstitial is in the list and a doubled one
        // would be too.
        m.h.stepSeconds(1.1);
        EXPECT_EQ(m.h.loggedCount("Game Over Fun"), 1);
        EXPECT_EQ(m.adRequests(), (Lines{"showBanner banner", "showInterstitial inter"}));
    }
    {
        Match m({.levels = 10, .level = 3, .unlock = 3});
        m.start();
        for (int source = 0; source < 3; ++source) m.gm->LevelComplete();
        m.h.stepSeconds(1.1);
        EXPECT_EQ(m.outcomeLines(), (Lines{"Level Complete Fun", "Level Complete"}));
        EXPECT_EQ(Preferences::Instance().LevelUnlock(), 4) << "unlocked once";
    }
}

TEST(GameManager, WinningUnlocksOnlyTheNextOfTheHighestLevel) {
    struct Case {
        int level, unlock, levels;
        int unlockAfter;
        bool gameComplete;
    };
    // Level 3 of 3 unlocked opens level 4. Level 2 with 4 unlocked is a replay and opens nothing.
    // On the last level, 10 of 10 or 1 of 1, there is no next one: the number stays and the
    // game-complete panel takes the place of the level-complete one.
    const Case cases[] = {
        {3, 3, 10, 4, false},
        {2, 4, 10, 4, false},
        {10, 10, 10, 10, true},
        {1, 1, 1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + ", unlocked " + std::to_string(c.unlock) + " of " +
                     std::to_string(c.levels));
        Match m({.levels = c.levels, .level = c.level, .unlock = c.unlock});
        m.start();
        m.gm->LevelComplete();
        EXPECT_EQ(Preferences::Instance().LevelUnlock(), c.unlockAfter);
        // Reads the stored value past the singleton, with 1 as the fallback for a missing key, and
        // does so before any further frame has run.
        EXPECT_EQ(m.h.runtime().preferences().getInt("levelUnlock", 1), c.unlockAfter) << "saved at once";
        EXPECT_EQ(shown(m.levelComplete), !c.gameComplete);
        EXPECT_EQ(shown(m.gameComplete), c.gameComplete);
        EXPECT_FALSE(shown(m.gamePlay));
        EXPECT_EQ(Preferences::Instance().Level(), c.level);
    }
}

TEST(GameManager, NextAndReplayLoadTheLoadingScene) {
    struct Case {
        const char* button;
        int level, levels;
        int levelAfter;
    };
    // Next moves from level 3 to 4 but stays at 10 when there are only 10 levels. Replay leaves
    // the level alone.
    const Case cases[] = {
        {"btn_Next", 3, 10, 4},
        {"btn_Next", 10, 10, 10},
        {"btn_Replay", 3, 10, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " on level " + std::to_string(c.level) + " of " +
                     std::to_string(c.levels));
        Match m({.levels = c.levels, .level = c.level, .unlock = c.level});
        m.start();
        m.gm->LevelComplete();
        m.press(c.button);
        EXPECT_EQ(Preferences::Instance().Level(), c.levelAfter);
        EXPECT_TRUE(shown(m.pleaseWait));
        // The button changes the level and shows the wait panel at once; the scene itself changes
        // on the following step.
        m.h.step();
        EXPECT_EQ(m.sceneName(), "LoadingScene");
    }
}

TEST(GameManager, PauseStopsGameTimeAndResumeRestartsIt) {
    Match m;
    m.start();
    m.press("btn_pause");
    EXPECT_EQ(m.timeScale(), 0.0f);
    EXPECT_TRUE(shown(m.pause));
    EXPECT_FALSE(shown(m.gamePlay));
    m.press("btn_resume");
    EXPECT_EQ(m.timeScale(), 1.0f);
    EXPECT_FALSE(shown(m.pause));
    EXPECT_TRUE(shown(m.gamePlay));
}

TEST(GameManager, MainMenuFromThePausePanelLeavesHalfASecondLater) {
    Match m;
    m.start();
    m.press("btn_pause");
    // Pressed while game time stands still, so the time scale has to be back at 1 on leaving the
    // pause.
    m.press("btn_MainMenu");
    EXPECT_EQ(m.timeScale(), 1.0f);
    EXPECT_TRUE(shown(m.pleaseWait));
    // 0.45 s is just short of the half second and 0.45 + 0.1 = 0.55 s just past it, so the two
    // checks enclose the moment of the change.
    m.h.stepSeconds(0.45);
    EXPECT_NE(m.sceneName(), "MainMenu");
    m.h.stepSeconds(0.1);
    EXPECT_EQ(m.sceneName(), "MainMenu");
}

TEST(GameManager, AdRequestsOfCreationPauseAndResume) {
    Match m({.withAds = true});
    // Asked before start(), so this request belongs to the controller's creation; hiding the
    // banner follows on the first frame.
    EXPECT_EQ(m.adRequests(), (Lines{"showInterstitial loading"})) << "on creation";
    m.start();
    EXPECT_EQ(m.adRequests(), (Lines{"showInterstitial loading", "hideBanner banner"}));
    m.h.ads().clearCalls();
    m.press("btn_pause");
    EXPECT_EQ(m.adRequests(), (Lines{"showBanner banner", "showInterstitial inter"}));
    m.h.ads().clearCalls();
    m.press("btn_resume");
    EXPECT_EQ(m.adRequests(), (Lines{"hideBanner banner"}));
}

TEST(GameManager, OutcomeShowsTheBannerAtOnceAndTheInterstitialASecondLater) {
    struct Case {
        bool won;
        bool soundPausedAfter;
    };
    // Losing and winning ask for the same ads at the same times. They differ in the sound: after a
    // win it is paused once the delay is over, after a loss it plays on.
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.won ? "won" : "lost");
        Match m({.withAds = true});
        m.start();
        m.h.ads().clearCalls();
        c.won ? m.gm->LevelComplete() : m.gm->GameOver();
        EXPECT_EQ(m.adRequests(), (Lines{"showBanner banner"}));
        // 0.9 s and then 1.1 s in total lie on either side of the one-second delay. The sound is
        // checked at both, which shows that its pause comes with the interstitial and not with the
        // panel.
        m.h.stepSeconds(0.9);
        EXPECT_EQ(m.adRequests(), (Lines{"showBanner banner"}));
        EXPECT_FALSE(m.soundPaused());
        m.h.stepSeconds(0.2);
        EXPECT_EQ(m.adRequests(), (Lines{"showBanner banner", "showInterstitial inter"}));
        EXPECT_EQ(m.soundPaused(), c.soundPausedAfter);
    }
}

// A game-play scene as scene data names it, with every field bound by path.
std::string gamePlayScene() {
    // Objects are named by their path from the root, and a "#" adds the component wanted on that
    // object. Here levelManager is bound in the data, whereas Match leaves it for the controller
    // to find.
    return R"({"objects":[
        {"name":"Canvas","children":[
            {"name":"GamePlay"},
            {"name":"Pause","active":false},
            {"name":"GameOver","active":false},
            {"name":"LevelComplete","active":false},
            {"name":"GameComplete","active":false},
            {"name":"PleaseWait"}]},
        {"name":"Levels","components":[{"type":"LevelManager","Levels":["/Levels/L1","/Levels/L2"]}],
         "children":[{"name":"L1","active":false},{"name":"L2","active":false}]},
        {"name":"GameManager","components":[{"type":"GameManager",
            "pnGamePlay":"/Canvas/GamePlay","pnPause":"/Canvas/Pause","pnGameOver":"/Canvas/GameOver",
            "pnLevelComplete":"/Canvas/LevelComplete","pnGameComplete":"/Canvas/GameComplete",
            "pnPleaseWait":"/Canvas/PleaseWait","levelManager":"/Levels#LevelManager"}]}
    ]})";
}

TEST(GameManager, SoundStaysPausedAfterAWinUntilTheNextMatchStarts) {
    Match m({.levels = 2});
    // The scene has to be written before loadScene can find it by name.
    m.h.writeContent("scenes/GamePlay.json", gamePlayScene());
    m.start();
    m.gm->LevelComplete();
    // Far beyond the delay, to show that no timer brings the sound back; the first frame of the
    // next controller does.
    m.h.stepSeconds(5.0);
    EXPECT_TRUE(m.soundPaused());

    ASSERT_TRUE(m.h.loadScene("GamePlay"));
    EXPECT_FALSE(m.soundPaused());
    // The instance now names the loaded scene's controller. From here on objects are looked up by
    // path, because the handles and pointers in Match belong to the scene before.
    GameManager* next = GameManager::instance.get();
    ASSERT_NE(next, nullptr);
    host::Runtime& rt = m.h.runtime();
    EXPECT_FALSE(rt.find("/Canvas/PleaseWait")->activeSelf());
    // The level was never changed from 1, and winning does not change it, so L1 is the one shown.
    EXPECT_TRUE(rt.find("/Levels/L1")->activeSelf());
    // The loss is acted on although the match before was won: the decided outcome does not carry
    // over to a new controller.
    EXPECT_TRUE(rt.call(*next, "GameOver"));
    EXPECT_TRUE(rt.find("/Canvas/GameOver")->activeSelf());
    EXPECT_FALSE(rt.find("/Canvas/GamePlay")->activeSelf());
}

TEST(GameManager, MoreFunOpensTheMoreFunAddress) {
    Match m({.withAds = true});
    m.start();
    m.press("btn_moreFun");
    // The address comes from the ad manager's moreFun field. The harness's opener records it, so
    // the test can read back what was asked for.
    EXPECT_EQ(m.h.opener().opened(), (Lines{"https://example.com/more"}));
}

// The tag decides, not the name: the boat has no "Animal" tag and changes nothing, the shark has
// it and loses the match. The trigger is handed colliders directly, so no physics step is
// involved.
TEST(LosingTrigger, OnlyAnAnimalLosesTheMatch) {
    Match m;
    m.start();
    host::Runtime& rt = m.h.runtime();
    auto& trigger = rt.createObject("Trigger").addComponent<game::GameOver>();
    SceneObject& boat = rt.createObject("Boat");
    SceneObject& shark = rt.createObject("Shark");
    shark.setTag("Animal");

    trigger.onTriggerBegin(boat.addComponent<host::Collider>());
    EXPECT_FALSE(shown(m.gameOver));
    trigger.onTriggerBegin(shark.addComponent<host::Collider>());
    EXPECT_TRUE(shown(m.gameOver));
    EXPECT_EQ(m.h.loggedCount("Game Over Fun"), 1);
}

// No GameManager is created here, so an animal entering finds nobody to report to. The call must
// get through without a failure and leave no loss in the log.
TEST(LosingTrigger, DoesNothingWithoutAMatchController) {
    Harness h(testsupport::gameOptions());
    auto& trigger = h.runtime().createObject("Trigger").addComponent<game::GameOver>();
    SceneObject& shark = h.runtime().createObject("Shark");
    shark.setTag("Animal");
    trigger.onTriggerBegin(shark.addComponent<host::Collider>());
    h.step();
    EXPECT_FALSE(h.logged("Game Over Fun"));
}

}  // namespace
