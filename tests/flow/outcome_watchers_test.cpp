/*
 * Tests the two watchers that end a match when a group of animals reaches a given size. Watched
 * builds the outcome panels, the sound and the group, then each test attaches a ChildCount to the
 * group itself or a Counter that points to it. Stepping the harness lets the watcher notice the
 * count, wait, and report to the match controller, which shows a panel. The results are read from
 * the panels' active flags and the order of the log lines.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "flow/child_count.h"
#include "flow/counter.h"
#include "flow/game_manager.h"
#include "flow/level_manager.h"
#include "support/game_harness.h"

namespace {

using game::ChildCount;
using game::Counter;
using game::GameManager;
using host::Handle;
using host::SceneObject;
using host::testing::Harness;
using Lines = std::vector<std::string>;

// A match controller with its two outcome panels, the game-play sound, and a group of
// `animals` children for a watcher to watch.
struct Watched {
    // Passing false for withController leaves out the level manager as well as the GameManager,
    // while the panels, the sound and the group are still there to be checked.
    explicit Watched(int animals, bool withController = true) : h(testsupport::gameOptions()) {
        host::Runtime& rt = h.runtime();
        SceneObject& lost = rt.createObject("GameOver");
        SceneObject& won = rt.createObject("LevelComplete");
        lost.setActive(false);
        won.setActive(false);
        gameOver = lost.handle();
        levelComplete = won.handle();
        sound = rt.createObject("GamplaySound").handle();
        if (withController) {
            // Three levels, level 1 played: a win shows the level-complete panel.
            SceneObject& levels = rt.createObject("Levels");
            std::vector<Handle<SceneObject>> list;
            for (int i = 1; i <= 3; ++i) {
                SceneObject& level = rt.createObject("Level" + std::to_string(i), &levels);
                level.setActive(false);
                list.push_back(level.handle());
            }
            levels.addComponent<game::LevelManager>([&](game::LevelManager& lm) { lm.Levels = list; });
            rt.createObject("GameManager").addComponent<GameManager>([&](GameManager& g) {
                g.pnGameOver = gameOver;
                g.pnLevelComplete = levelComplete;
            });
        }
        SceneObject& g = rt.createObject("Animals");
        for (int i = 0; i < animals; ++i) rt.createObject("Animal" + std::to_string(i), &g);
        group = g.handle();
    }

    // Attaches the watcher to the group, whose children it counts. The setup runs after the sound
    // is assigned, so a test can replace that too.
    ChildCount& childCount(const std::function<void(ChildCount&)>& setup) {
        return group->addComponent<ChildCount>([&](ChildCount& c) {
            c.GamplaySound = sound;
            setup(c);
        });
    }

    // Needs at least one child left. The step gives the watcher a frame in which it sees the
    // smaller group.
    void removeAnimal() {
        h.runtime().remove(*group->child(0));
        h.step();
    }

    // Keeps the order and any repeats, so a test comparing the whole list also catches an outcome
    // reported twice.
    [[nodiscard]] Lines outcomeLines() const {
        Lines out;
        for (const std::string& line : h.log())
            if (line == "Game Over Fun" || line == "Level Complete Fun" || line == "Level Complete")
                out.push_back(line);
        return out;
    }

    // Comes before the handles, so it is constructed first and destroyed last.
    Harness h;
    Handle<SceneObject> gameOver, levelComplete, sound, group;
};

TEST(ChildCount, WinsAfterItsWaitOnceTheLastAnimalIsGone) {
    Watched w(3);
    w.childCount([](ChildCount& c) {
        c.childAmmount = 0;
        c.LevelComplete = true;
        // The wait starts when the count matches, not when the scene starts. That is why the 3.0
        // seconds stepped with one animal left must bring no outcome.
        c.wait = 2.0f;
    });
    w.h.step();
    w.removeAnimal();
    w.removeAnimal();
    w.h.stepSeconds(3.0);
    EXPECT_TRUE(w.outcomeLines().empty()) << "one animal is left";

    w.removeAnimal();
    // Brackets the two-second wait: nothing has happened by about 1.9 seconds, and the win is
    // there after another 0.2.
    w.h.stepSeconds(1.9);
    EXPECT_TRUE(w.outcomeLines().empty());
    EXPECT_TRUE(w.sound->activeSelf());
    w.h.stepSeconds(0.2);
    EXPECT_TRUE(w.levelComplete->activeSelf());
    EXPECT_FALSE(w.sound->activeSelf());
    // It keeps polling and starting routines; the match controller keeps only the first outcome.
    w.h.stepSeconds(3.0);
    EXPECT_EQ(w.outcomeLines(), (Lines{"Level Complete Fun", "Level Complete"}));
}

TEST(ChildCount, CountMatchingOnTheFirstFrameFiresAfterTheWait) {
    // A wait of zero still must not end the match within the first frame; the loss shows up in the
    // 0.1 seconds after it. With a wait of 1, the checks fall on either side of one second.
    for (float wait : {0.0f, 1.0f}) {
        SCOPED_TRACE("wait " + std::to_string(wait));
        Watched w(2);
        w.childCount([&](ChildCount& c) {
            c.childAmmount = 2;
            c.LevelOver = true;
            c.wait = wait;
        });
        w.h.step();
        if (wait > 0.0f) w.h.stepSeconds(wait - 0.05);
        EXPECT_FALSE(w.gameOver->activeSelf());
        w.h.stepSeconds(0.1);
        EXPECT_TRUE(w.gameOver->activeSelf());
        EXPECT_FALSE(w.sound->activeSelf());
        EXPECT_EQ(w.outcomeLines(), Lines{"Game Over Fun"});
    }
}

// The group is empty and childAmmount keeps its default, which has to match zero children for this
// to fire. Both outcomes are reported, the win first, so the loss leaves its log line but its
// panel stays hidden.
TEST(ChildCount, WithBothFlagsTheMatchIsWon) {
    Watched w(0);
    w.childCount([](ChildCount& c) {
        c.LevelComplete = true;
        c.LevelOver = true;
        c.wait = 0.5f;
    });
    w.h.stepSeconds(1.0);
    EXPECT_TRUE(w.levelComplete->activeSelf());
    EXPECT_FALSE(w.gameOver->activeSelf());
    EXPECT_EQ(w.outcomeLines(), (Lines{"Level Complete Fun", "Level Complete", "Game Over Fun"}));
}

TEST(OutcomeWatchers, DoNothingWithoutAMatchController) {
    // With no animals both watchers have their condition met from the start, so the missing
    // controller is the only thing holding back an outcome.
    Watched w(0, /*withController=*/false);
    w.childCount([](ChildCount& c) {
        c.LevelComplete = true;
        c.LevelOver = true;
    });
    w.h.runtime().createObject("Counter").addComponent<Counter>([&](Counter& c) { c.enemies = w.group; });
    // One second is longer than the Counter's half-second delay, so a report would have been made
    // by now.
    w.h.stepSeconds(1.0);
    EXPECT_TRUE(w.outcomeLines().empty());
    EXPECT_TRUE(w.sound->activeSelf()) << "no match to end, so the sound plays on";
}

TEST(Counter, EmptyGroupLosesHalfASecondAfterTheFirstFrame) {
    Watched w(0);
    w.h.runtime().createObject("Counter").addComponent<Counter>([&](Counter& c) { c.enemies = w.group; });
    w.h.step();
    w.h.stepSeconds(0.45);
    EXPECT_FALSE(w.gameOver->activeSelf());
    w.h.stepSeconds(0.1);
    EXPECT_TRUE(w.gameOver->activeSelf());
    // The group is still empty for two more seconds, and the single line expected below shows that
    // the loss is not reported again.
    w.h.stepSeconds(2.0);
    EXPECT_EQ(w.outcomeLines(), Lines{"Game Over Fun"});
}

// With one animal present, two seconds pass without a loss. Once it is gone, two seconds at time
// scale 0 must not use up the delay, and 0.55 seconds of running time then completes it.
TEST(Counter, LosesOnlyOnceTheGroupEmptiesAndNotWhilePaused) {
    Watched w(1);
    w.h.runtime().createObject("Counter").addComponent<Counter>([&](Counter& c) { c.enemies = w.group; });
    w.h.stepSeconds(2.0);
    EXPECT_FALSE(w.gameOver->activeSelf());

    w.removeAnimal();
    w.h.runtime().clock().setTimeScale(0.0f);
    w.h.stepSeconds(2.0);
    EXPECT_FALSE(w.gameOver->activeSelf()) << "the delay counts game time";
    w.h.runtime().clock().setTimeScale(1.0f);
    w.h.stepSeconds(0.55);
    EXPECT_TRUE(w.gameOver->activeSelf());
}

TEST(Counter, WithoutAGroupItLogsAndWatchesNothing) {
    Watched w(0);
    // The enemies handle is left unset. One second is enough for an empty group to lose, so the
    // absence of outcome lines shows that nothing was watched.
    w.h.runtime().createObject("Counter").addComponent<Counter>();
    w.h.stepSeconds(1.0);
    EXPECT_TRUE(w.h.logged("Counter on /Counter has no enemies group; it watches nothing"));
    EXPECT_TRUE(w.outcomeLines().empty());
}

}  // namespace
