// The match's panels on the shipped content, used as a player would: a won level shows its
// tally and next leads on (by tap, Enter or the pad's A); a lost one offers replay; Escape
// or Start pauses and resume goes on; every panel's buttons reach the match controller;
// the victory sounds out before the match's sound pauses; the HUD names its bars and shows
// the level, its objective and the animals left; the level grid has a button per level.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "boat/yacht_get_hit.h"
#include "flow/game_manager.h"
#include "flow/level_manager.h"
#include "flow/preferences.h"
#include "host/audio/audio_source.h"
#include "host/audio/audio_system.h"
#include "host/input/sdl_input.h"
#include "host/ui/button.h"
#include "host/ui/button_focus.h"
#include "host/ui/image.h"
#include "host/ui/rect_transform.h"
#include "host/ui/text.h"
#include "support/game_harness.h"
#include "support/shipped_match.h"

namespace {

using game::GameManager;
using game::Preferences;
using host::SceneObject;
using host::testing::Harness;

const char* const kHud = "/Canvas/GamePlay";
const char* const kLevelComplete = "/Canvas/LevelComplete";
const char* const kGameOver = "/Canvas/GameOver";
const char* const kPause = "/Canvas/Pause";
const char* const kGameComplete = "/Canvas/GameComplete";
const char* const kPleaseWait = "/Canvas/PleaseWait";

// The shipped match, and what these tests do to it.
struct Match : testsupport::ShippedMatch {
    // The level's animals gone, as the last kill leaves it; the watcher wins the match.
    void clearLevel() {
        SceneObject* animals = rt().findComponent<game::LevelManager>()->currentLevelObject()->findChild("Animals");
        // The index moves on after each removal, so this loop relies on remove leaving the child
        // list as it is until a later frame; if the list shrank at once, every second animal would
        // be skipped.
        for (std::size_t i = 0; i < animals->childCount(); ++i) rt().remove(*animals->child(i));
        // Stops at either panel, because the last level ends in GameComplete and not
        // LevelComplete. The limit of 600 frames keeps a match that never ends from hanging the
        // test; callers must check which panel came up.
        for (int frame = 0; frame < 600 && !shown(kLevelComplete) && !shown(kGameComplete); ++frame) h.step();
    }
    // Long enough for the panel's arming time to pass.
    void settle() { h.stepSeconds(0.7); }
};

// An object counts as under itself, since the walk starts at the object and not at its parent.
bool under(const SceneObject& o, const SceneObject& ancestor) {
    for (const SceneObject* p = &o; p; p = p->parent())
        if (p == &ancestor) return true;
    return false;
}

// "1:05" from a number of game seconds, as the player reads the panel.
std::string clock(double seconds) {
    // Fractions are dropped, not rounded, and seconds below ten get a leading zero: 125.9 becomes
    // 125 and reads "2:05", and 600 reads "10:00".
    const int total = static_cast<int>(std::floor(seconds));
    return std::to_string(total / 60) + (total % 60 < 10 ? ":0" : ":") + std::to_string(total % 60);
}

// One way to press a panel's button. Only the tap uses the button's path; Enter and the pad ignore
// it and press whatever has the focus, so a test that names a button also proves that this button
// is the focused one.
struct Way {
    const char* what;
    std::function<void(Match&, const std::string& button)> press;
};

// The ways to press a panel's button: a finger on it, or Enter or the pad's A on the focus.
const std::vector<Way>& pressWays() {
    static const std::vector<Way> ways = {
        {"tap", [](Match& m, const std::string& button) { m.tap(button); }},
        {"Enter", [](Match& m, const std::string&) { m.key(SDLK_RETURN); }},
        {"pad A", [](Match& m, const std::string&) { m.pad(SDL_CONTROLLER_BUTTON_A); }},
    };
    return ways;
}

// Each way of pressing gets a fresh match, because the press ends by leaving the scene.
TEST(MatchPanels, AWonLevelShowsItsTallyAndNextStartsTheNextLevel) {
    for (const Way& way : pressWays()) {
        SCOPED_TRACE(way.what);
        Match m;
        m.start(1);
        GameManager* gm = GameManager::instance.get();
        ASSERT_NE(gm, nullptr);
        m.h.stepSeconds(3.0);
        // What the weapons report as they shoot: four released, three struck.
        for (const char* report : {"ShotFired", "ShotHit", "ShotFired", "ShotHit", "ShotFired", "ShotFired", "ShotHit"})
            m.rt().call(*gm, report);
        m.clearLevel();

        ASSERT_TRUE(m.shown(kLevelComplete));
        EXPECT_FALSE(m.shown(kHud));
        // Taken on the game clock with no frame stepped since the panel came up, so it can be
        // compared with the panel's time once both are cut to whole seconds.
        const double played = m.rt().clock().gameTime() - m.startedAt;
        const std::string tally = std::string(kLevelComplete) + "/Card/Face/Tally/";
        EXPECT_EQ(m.text(tally + "Time/Value"), clock(played));
        EXPECT_EQ(m.text(tally + "Shots/Value"), "4");
        // Three hits of four shots: 3 / 4 is 75%.
        EXPECT_EQ(m.text(tally + "Hits/Value"), "3 (75%)");
        m.rt().call(*gm, "ShotFired");
        EXPECT_EQ(gm->shots(), 4) << "an arrow loosed after the win does not count";
        // The win itself unlocks level 2; no button has been pressed yet.
        EXPECT_EQ(Preferences::Instance().LevelUnlock(), 2);

        m.settle();
        way.press(m, std::string(kLevelComplete) + "/Card/Face/Next");
        // The chosen level changes with the press itself, while the scene is looked at only after
        // one more frame.
        EXPECT_EQ(Preferences::Instance().Level(), 2);
        m.h.step();
        EXPECT_EQ(m.scene(), "LoadingScene");
    }
}

TEST(MatchPanels, NextThroughTheLoadingScreenStartsLevelTwoWithItsLabels) {
    Match m;
    m.start(1);
    m.clearLevel();
    m.settle();
    m.tap(std::string(kLevelComplete) + "/Card/Face/Next");
    m.h.step();
    ASSERT_EQ(m.scene(), "LoadingScene");
    // Waits for the loading screen to hand over, for at most 900 frames; the assertion after the
    // loop tells an arrival from a timeout.
    for (int frame = 0; frame < 900 && m.scene() != "GamePlay"; ++frame) m.h.step();
    ASSERT_EQ(m.scene(), "GamePlay");
    // Two more frames in the new scene before its log line and labels are read.
    m.h.step(2);
    EXPECT_TRUE(m.h.logged("level 2"));
    EXPECT_TRUE(m.shown(kHud));
    EXPECT_FALSE(m.shown(kLevelComplete));
    EXPECT_EQ(m.text("/Canvas/GamePlay/Status/Level"), "Level 2 of " + std::to_string(m.levelCount()));
}

TEST(MatchPanels, ALostMatchOffersReplayWhichPlaysTheSameLevelAgain) {
    for (const Way& way : pressWays()) {
        SCOPED_TRACE(way.what);
        Match m;
        // The level played and the highest unlocked level differ on purpose: the checks at the end
        // can then tell that replay keeps level 3 and that a loss leaves the unlock at 5.
        m.start(3, 5);
        m.h.stepSeconds(1.0);
        // The loss is called straight on the controller, so no animal has to swim to the beach
        // first.
        GameManager::instance->GameOver();
        m.h.step();
        ASSERT_TRUE(m.shown(kGameOver));
        EXPECT_FALSE(m.shown(kHud));
        EXPECT_EQ(m.text(std::string(kGameOver) + "/Card/Face/Tally/Time/Value"), "0:01");

        // A key or pad press in the panel's first moments belongs to the fight, not to it.
        if (std::string(way.what) != "tap") {
            way.press(m, std::string(kGameOver) + "/Card/Face/Replay");
            m.h.step();
            EXPECT_EQ(m.scene(), "GamePlay");
            EXPECT_TRUE(m.shown(kGameOver));
        }
        // The same press must work once the arming time is over, which shows that the earlier one
        // was ignored for its timing and not because the button is dead.
        m.settle();
        way.press(m, std::string(kGameOver) + "/Card/Face/Replay");
        m.h.step();
        EXPECT_EQ(m.scene(), "LoadingScene");
        EXPECT_EQ(Preferences::Instance().Level(), 3);
        EXPECT_EQ(Preferences::Instance().LevelUnlock(), 5);
    }
}

TEST(MatchPanels, PauseStopsTheMatchAndResumeGoesOn) {
    // One way into the pause paired with one way out of it; the names only label a failure.
    struct Case {
        const char* pause;
        std::function<void(Match&)> pauses;
        const char* resume;
        std::function<void(Match&)> resumes;
    };
    const std::vector<Case> cases = {
        {"Escape", [](Match& m) { m.key(SDLK_ESCAPE); }, "a tap on resume",
         [](Match& m) { m.tap(std::string(kPause) + "/Card/Face/Resume"); }},
        {"Start", [](Match& m) { m.pad(SDL_CONTROLLER_BUTTON_START); }, "Start", [](Match& m) {
             m.pad(SDL_CONTROLLER_BUTTON_START);
         }},
        {"a tap on the pause button", [](Match& m) { m.tap("/Canvas/GamePlay/PauseButton"); }, "Enter",
         [](Match& m) { m.key(SDLK_RETURN); }},
        {"Escape", [](Match& m) { m.key(SDLK_ESCAPE); }, "Escape", [](Match& m) { m.key(SDLK_ESCAPE); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pause) + ", then " + c.resume);
        Match m;
        m.start(1);
        c.pauses(m);
        ASSERT_TRUE(m.shown(kPause));
        EXPECT_FALSE(m.shown(kHud));
        EXPECT_EQ(m.rt().clock().timeScale(), 0.0f);
        SceneObject* shark = m.rt().find("/Levels/Level 1/Animals")->child(0);
        const glm::vec3 before = shark->transform().position();
        // The frames go on while the time scale is 0, so the positions can be compared exactly:
        // any movement at all is a failure. The second also outlasts the panel's arming time, so
        // the resuming press below counts.
        m.h.stepSeconds(1.0);
        EXPECT_EQ(shark->transform().position(), before) << "the sharks stand still";
        EXPECT_TRUE(m.shown(kPause)) << "the pause does not end by itself";

        c.resumes(m);
        EXPECT_FALSE(m.shown(kPause));
        EXPECT_TRUE(m.shown(kHud));
        EXPECT_EQ(m.rt().clock().timeScale(), 1.0f);
    }
}

TEST(MatchPanels, MainMenuFromThePauseLeavesForTheMenuHalfASecondLater) {
    Match m;
    m.start(1);
    m.key(SDLK_ESCAPE);
    m.h.stepSeconds(0.5);  // a tap this soon after the panel opens would be a stray one
    m.tap(std::string(kPause) + "/Card/Face/MainMenu");
    EXPECT_TRUE(m.shown(kPleaseWait));
    // The tap lifts the pause's time scale of 0 at once, while the please-wait panel is up and
    // before the scene changes.
    EXPECT_EQ(m.rt().clock().timeScale(), 1.0f);
    // Just over the half second that the change to the menu takes.
    m.h.stepSeconds(0.6);
    EXPECT_EQ(m.scene(), "MainMenu");
}

TEST(MatchPanels, WinningTheLastLevelShowsGameCompleteAndPlayAgainReplaysIt) {
    Match m;
    Preferences::Instance().Level(1);
    // This first load only serves to count the levels; start then begins the match again on the
    // last one.
    ASSERT_TRUE(m.h.loadScene("GamePlay"));
    const int last = m.levelCount();
    m.start(last);
    m.clearLevel();
    ASSERT_TRUE(m.shown(kGameComplete));
    EXPECT_FALSE(m.shown(kLevelComplete));
    m.settle();
    m.key(SDLK_RETURN);
    m.h.step();
    EXPECT_EQ(m.scene(), "LoadingScene");
    // There is no level after the last, so replaying must leave the number where it is.
    EXPECT_EQ(Preferences::Instance().Level(), last);
}

// Every panel is a screen of its own: a backdrop over the match, words, and large buttons,
// each labelled and bound to the match controller, one of them focused.
TEST(MatchPanels, EveryPanelIsDrawnAndBindsItsButtonsToTheMatchController) {
    using Calls = std::set<std::string>;
    // A panel and the exact set of controller calls its buttons must make. A set ignores order and
    // repeats, so two buttons with the same call count once.
    struct Case {
        const char* panel;
        Calls calls;
    };
    const std::vector<Case> cases = {
        {kLevelComplete, {"btn_Next", "btn_Replay", "btn_MainMenu", "btn_moreFun"}},
        {kGameOver, {"btn_Replay", "btn_MainMenu"}},
        {kPause, {"btn_resume", "btn_MainMenu"}},
        {kGameComplete, {"btn_Replay", "btn_MainMenu", "btn_moreFun"}},
        {kHud, {"btn_pause"}},
    };
    Match m;
    m.start(1);
    const host::Gui& gui = m.rt().gui();
    const float sw = static_cast<float>(gui.screenWidth()), sh = static_cast<float>(gui.screenHeight());
    const GameManager* gm = GameManager::instance.get();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel);
        // Everything is hidden first so that the panel under test is the only one up. It is
        // switched on directly, without winning, losing or pausing, so this test covers the
        // panels' content and not how they are reached.
        for (const char* p : {kHud, kLevelComplete, kGameOver, kPause, kGameComplete}) m.rt().find(p)->setActive(false);
        SceneObject* panel = m.rt().find(c.panel);
        panel->setActive(true);
        m.h.step(2);

        const bool hud = std::string(c.panel) == kHud;
        Calls calls;
        bool covered = false;
        panel->forEachInTree([&](SceneObject& o) {
            // A rectangle may be missing for an object, so it is checked before each use.
            const auto rect = host::layoutRect(o, sw, sh);
            // An image counts as a backdrop when it is at least half opaque and at least as large
            // as the screen in both directions.
            if (const auto* image = o.getComponent<host::Image>(); image && rect && image->color.a >= 0.5f)
                covered = covered || (rect->width >= sw && rect->height >= sh);
            const auto* button = o.getComponent<host::Button>();
            // Leaves the callback for this object only; the walk over the rest of the panel goes
            // on.
            if (!button || button->onClick.empty()) return;
            // Set once a binding concerns this panel's check. On the HUD that takes a target that
            // is the controller; on the other panels any binding counts, so the settings button is
            // spared the target check but still has to pass the size, position and label checks.
            bool ours = false;
            for (const host::ButtonBinding& b : button->onClick) {
                // The HUD's other buttons (fire, zoom) belong to the weapons.
                if (hud && b.target.get() != gm) continue;
                ours = true;
                // The pause panel's settings button opens the settings panel, which comes back here.
                if (b.call == "btnOpenSettings") continue;
                EXPECT_EQ(b.target.get(), gm) << o.path();
                calls.insert(b.call);
            }
            if (!ours) return;
            // A failed assertion in this lambda returns from the lambda alone. It guards the uses
            // of the rectangle below, and the remaining buttons are still checked.
            ASSERT_TRUE(rect) << o.path();
            EXPECT_GE(std::min(rect->width, rect->height), 56.0f) << o.path() << " is large enough for a thumb";
            EXPECT_TRUE(rect->x >= 0 && rect->y >= 0 && rect->x + rect->width <= sw && rect->y + rect->height <= sh)
                << o.path() << " lies on the screen";
            const auto* label = o.getComponent<host::Text>();
            // A button can carry its words itself or leave them to its children; for children only
            // their presence is checked.
            EXPECT_TRUE((label && !label->text.empty()) || o.childCount() > 0) << o.path() << " says what it does";
        });
        // Equality works in both directions: a call that no button makes fails, and so does one
        // that is not in the table.
        EXPECT_EQ(calls, c.calls);
        // The HUD lies over the running match, so it needs neither a backdrop nor a focused
        // button.
        if (hud) continue;
        EXPECT_TRUE(covered) << "a backdrop covers the match behind the panel";
        const auto* focus = panel->getComponent<host::ButtonFocus>();
        ASSERT_NE(focus, nullptr);
        ASSERT_NE(focus->focused(), nullptr) << "a button has the focus for Enter and the pad";
        // Without this a focus left on a button of some other panel would pass.
        EXPECT_TRUE(under(focus->focused()->object(), *panel));
    }
}

TEST(MatchPanels, TheVictorySoundsOutBeforeTheMatchSoundPauses) {
    Match m;
    m.start(1);
    m.clearLevel();
    auto* fanfare = m.rt().find(kLevelComplete)->getComponent<host::AudioSource>();
    ASSERT_NE(fanfare, nullptr);
    m.h.step();
    EXPECT_TRUE(fanfare->isClipPlaying()) << "the fanfare starts with the panel";
    EXPECT_FALSE(m.rt().audio().globalPause());
    bool heardToTheEnd = false;
    for (int frame = 0; frame < 120 && !m.rt().audio().globalPause(); ++frame) {
        // Overwritten on every pass and read before the step, so it ends up holding the fanfare's
        // state in the last frame before the global pause. Read after that step, a clip silenced
        // by the pause could be mistaken for one that had finished.
        heardToTheEnd = !fanfare->isClipPlaying();
        m.h.step();
    }
    ASSERT_TRUE(m.rt().audio().globalPause()) << "the match's sound pauses a second after the win";
    EXPECT_TRUE(heardToTheEnd) << "the fanfare had ended before the pause held it";
}

TEST(MatchPanels, ALostMatchSoundsItsDefeatAndKeepsItsSound) {
    Match m;
    m.start(1);
    GameManager::instance->GameOver();
    m.h.step(2);
    auto* call = m.rt().find(kGameOver)->getComponent<host::AudioSource>();
    ASSERT_NE(call, nullptr);
    EXPECT_TRUE(call->isClipPlaying());
    // Defeat must have a sound of its own, not the victory's clip.
    EXPECT_NE(call->clip, m.rt().find(kLevelComplete)->getComponent<host::AudioSource>()->clip);
    // Longer than the second after which a won match pauses its sound, so a pause wrongly shared
    // with the loss would show here.
    m.h.stepSeconds(1.2);
    EXPECT_FALSE(m.rt().audio().globalPause());
}

// The bars say whose they are; the yacht's bar shows exactly where a yacht reports into it;
// the status names the level, its objective and the animals still to beat.
TEST(MatchPanels, TheHudLabelsTheRunningLevel) {
    int levels = 0;
    {
        Match first;
        first.start(1);
        levels = first.levelCount();
        EXPECT_EQ(first.text("/Canvas/GamePlay/BoatHealth/Tag"), "BOAT");
        EXPECT_EQ(first.text("/Canvas/GamePlay/YachtHealth/Tag"), "YACHT");
    }
    std::vector<int> yachtLevels;
    for (int level = 1; level <= levels; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        Match m;
        m.start(level);
        m.h.step();
        SceneObject* bar = m.rt().find("/Canvas/GamePlay/YachtHealth");
        // Worked out from the level itself: true when at least one yacht in it has its HealthBar
        // set to this very bar. Yachts without a bar are passed over. No list of yacht levels is
        // needed, and the bar must be hidden on levels where nothing reports into it.
        bool reported = false;
        m.rt().findComponent<game::LevelManager>()->currentLevelObject()->forEachInTree([&](SceneObject& o) {
            if (const auto* yacht = o.getComponent<game::YachtGetHit>(); yacht && yacht->HealthBar)
                reported = reported || &yacht->HealthBar->object() == bar;
        });
        EXPECT_EQ(bar->activeInHierarchy(), reported);
        if (reported) yachtLevels.push_back(level);

        EXPECT_EQ(m.text("/Canvas/GamePlay/Status/Level"), "Level " + std::to_string(level) + " of " + std::to_string(levels));
        EXPECT_FALSE(m.text("/Canvas/GamePlay/Status/Objective").empty()) << "every level has its objective";
        SceneObject* animals = m.rt().findComponent<game::LevelManager>()->currentLevelObject()->findChild("Animals");
        ASSERT_NE(animals, nullptr);
        // Counted before the removal, so the expected text follows from the level's own content:
        // with four animals the label must go from "Animals left: 4" to "Animals left: 3".
        const std::size_t count = animals->childCount();
        EXPECT_EQ(m.text("/Canvas/GamePlay/Status/AnimalsLeft"), "Animals left: " + std::to_string(count));
        m.rt().remove(*animals->child(0));
        m.h.step(2);
        EXPECT_EQ(m.text("/Canvas/GamePlay/Status/AnimalsLeft"), "Animals left: " + std::to_string(count - 1));
    }
    EXPECT_FALSE(yachtLevels.empty());
    EXPECT_EQ(yachtLevels.front(), 3) << "the first yacht sails on level 3";
}

// ---- the level grid ----

int shownLevelButtons(Harness& h) {
    int shown = 0;
    SceneObject* grid = h.runtime().find("/Canvas/LevelGrid");
    for (std::size_t i = 0; i < grid->childCount(); ++i) {
        SceneObject* child = grid->child(i);
        // Visibility is judged through all parents, so a hidden grid gives 0 even when its buttons
        // are active themselves.
        if (child->name().rfind("Level ", 0) == 0 && child->activeInHierarchy()) ++shown;
    }
    return shown;
}

TEST(LevelGrid, ShowsAButtonForEveryLevelOfTheMatch) {
    int levels = 0;
    {
        // The expected number comes from the shipped match and not from a constant, so adding a
        // level without a button for it fails this test.
        Match match;
        match.start(1);
        levels = match.levelCount();
    }

    Harness h(testsupport::gameOptions(/*projectContent=*/true));
    ASSERT_TRUE(h.loadScene("MainMenu"));
    // The grid has to be switched on before counting, since buttons under a hidden parent do not
    // count as shown.
    h.runtime().find("/Canvas/LevelGrid")->setActive(true);
    h.step(2);
    EXPECT_EQ(shownLevelButtons(h), levels);
}

// Builds a menu of five buttons and varies only the scene it takes the level list from. Three
// listed levels leave three buttons showing; in the cases where no list can be had, all five stay,
// so a bad setting never locks the player out of the levels.
TEST(LevelGrid, FollowsTheLevelListOfTheNamedScene) {
    struct Case {
        const char* what;
        const char* levelsScene;
        const char* playScene;  // scenes/Play.json, or null for none
        int shown;
        const char* logged;     // a piece of the log line, or null for none
    };
    const std::vector<Case> cases = {
        {"three levels listed", "Play",
         R"({"objects": [{"name": "Setup", "children": [{"name": "Levels", "components": [
            {"type": "LevelManager", "Levels": ["/A", "/B", "/C"]}]}]}]})",
         3, nullptr},
        {"no level list", "Play", R"({"objects": [{"name": "Empty"}]})", 5, "no LevelManager with Levels"},
        {"no such scene", "Elsewhere", nullptr, 5, "every button shows"},
        {"a path out of the content", "../../etc/passwd", nullptr, 5, "is refused"},
        {"nothing named", "", nullptr, 5, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h(testsupport::gameOptions());
        if (c.playScene) h.writeContent("scenes/Play.json", c.playScene);
        std::string buttons, refs;
        // Writes the buttons and the references to them in step. For i = 3 this gives a button
        // named "Level 3" with argument 3 and a lock child, and the reference
        // "/Canvas/LevelGrid/Level 3#Button". The comma goes before every entry but the first,
        // which keeps both lists valid JSON.
        for (int i = 1; i <= 5; ++i) {
            const std::string n = std::to_string(i);
            buttons += std::string(i > 1 ? "," : "") + R"({"name": "Level )" + n +
                       R"(", "components": [{"type": "Button", "onClick": [{"target": "/Canvas/LevelGrid#LevelSelection", "call": "btnSelectLevel", "arg": )" +
                       n + R"(}]}], "children": [{"name": "lock", "components": [{"type": "Image"}]}]})";
            refs += std::string(i > 1 ? "," : "") + "\"/Canvas/LevelGrid/Level " + n + "#Button\"";
        }
        h.writeContent("scenes/Menu.json", R"({"objects": [{"name": "Canvas", "children": [{"name": "LevelGrid",
            "components": [{"type": "LevelSelection", "levels": [)" + refs + R"(], "levelsScene": ")" + c.levelsScene +
                                               R"("}], "children": [)" + buttons + "]}]}]}");
        ASSERT_TRUE(h.loadScene("Menu")) << (h.log().empty() ? "" : h.log().back());
        h.step();
        EXPECT_EQ(shownLevelButtons(h), c.shown);
        // A case that expects no log line counts as satisfied from the start; the others need one
        // line that contains the given piece.
        bool said = c.logged == nullptr;
        for (const std::string& line : h.log())
            if (c.logged && line.find(c.logged) != std::string::npos) said = true;
        EXPECT_TRUE(said) << (c.logged ? c.logged : "");
    }
}

}  // namespace
