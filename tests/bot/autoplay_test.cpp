// The autoplay bot on the shipped content, headless, as a player meets the game: a player
// who does nothing loses every level; from a fresh install the bot taps its way into level 1,
// wins it and goes on to level 2; started in the match, it wins level 1 and goes on by the
// panel's next button; and it wins every other level.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bot/autoplay.h"
#include "flow/preferences.h"
#include "host/ui/text.h"
#include "support/game_harness.h"

namespace {

using bot::Outcome;
using host::testing::Harness;

constexpr double kFrame = 1.0 / 60.0;

std::string activeScene(Harness& h) { return h.runtime().activeScene()->name(); }

// The bot plays every frame until `done` holds or `seconds` of frames have passed; whether
// `done` came.
template <class Done>
bool playUntil(Harness& h, bot::Autoplay& player, double seconds, Done done) {
    for (double t = 0.0; t < seconds; t += kFrame) {
        if (done()) return true;
        player.beforeFrame(h.runtime());
        h.step();
    }
    return done();
}

bool matchOver(const bot::Autoplay& player) { return player.match() && player.match()->outcome != Outcome::None; }

// A harness on the shipped content with `level` chosen, as the level grid leaves the save.
void startLevel(Harness& h, int level) {
    game::Preferences::Instance().Level(level);
    game::Preferences::Instance().LevelUnlock(level);
    ASSERT_TRUE(h.loadScene("GamePlay")) << (h.log().empty() ? "" : h.log().back());
    ASSERT_TRUE(h.logged("level " + std::to_string(level)));
}

// Levels where the animals beat a player who does nothing within five minutes: every level
// the match has. A level that cannot be lost that way waits for its threats to be made to
// keep coming, and stays out of this list until then.
constexpr int kLostByDoingNothing[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};

class DoingNothing : public ::testing::TestWithParam<int> {};

TEST_P(DoingNothing, LosesTheLevel) {
    const int level = GetParam();
    Harness h(testsupport::gameOptions(/*projectContent=*/true));
    startLevel(h, level);
    bot::AutoplayOptions options;
    options.idle = true;
    bot::Autoplay idle(options);
    EXPECT_TRUE(playUntil(h, idle, 300.0, [&] { return matchOver(idle); }));
    ASSERT_TRUE(idle.match());
    EXPECT_EQ(idle.match()->outcome, Outcome::Lost);
    EXPECT_EQ(idle.match()->shots, 0);
    EXPECT_TRUE(idle.actions().empty()) << idle.actions().front();
    EXPECT_TRUE(h.logged("Game Over Fun"));
    EXPECT_FALSE(h.logged("Level Complete"));
    EXPECT_EQ(game::Preferences::Instance().LevelUnlock(), level) << "nothing opens";
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, DoingNothing, ::testing::ValuesIn(kLostByDoingNothing),
                         [](const ::testing::TestParamInfo<int>& info) { return "level_" + std::to_string(info.param); });

TEST(Autoplay, FromAFreshInstallTapsThroughTheMenusIntoLevelOneWinsItAndGoesOnToLevelTwo) {
    Harness h(testsupport::gameOptions(/*projectContent=*/true));
    h.runtime().scenes().load(0);
    h.step();
    ASSERT_EQ(activeScene(h), "Consent");

    bot::Autoplay player;
    std::vector<std::string> scenes{activeScene(h)};
    const auto followScenes = [&] {
        if (activeScene(h) != scenes.back()) scenes.push_back(activeScene(h));
    };
    ASSERT_TRUE(playUntil(h, player, 60.0, [&] {
        followScenes();
        return activeScene(h) == "GamePlay" && h.logged("level 1");
    })) << "stuck on " << activeScene(h);
    EXPECT_EQ(scenes, (std::vector<std::string>{"Consent", "Splash", "MainMenu", "LoadingScene", "GamePlay"}));

    // Taps only, each on a button bound to the step a player takes.
    const std::vector<std::string> menus = player.actions();
    EXPECT_TRUE(std::all_of(menus.begin(), menus.end(), [](const std::string& a) { return a.rfind("tap ", 0) == 0; }))
        << menus.back();
    const auto tapped = [&](const std::vector<std::string>& done, const std::string& operation) {
        return std::any_of(done.begin(), done.end(),
                           [&](const std::string& a) { return a.find("(" + operation + ")") != std::string::npos; });
    };
    for (const char* step : {"OnClickContinueButton", "btn_Play", "btnBarrow", "animalslections", "btnSelectLevel"})
        EXPECT_TRUE(tapped(menus, step)) << step;
    EXPECT_EQ(game::Preferences::Instance().Level(), 1);

    // The match, won; its panel's next button; level 2 through the loading screen.
    ASSERT_TRUE(playUntil(h, player, 300.0, [&] {
        followScenes();
        return h.logged("level 2");
    })) << "stuck on " << activeScene(h);
    EXPECT_EQ(scenes.back(), "GamePlay");
    EXPECT_EQ(scenes.end()[-2], "LoadingScene");
    ASSERT_EQ(player.finished().size(), 1u);
    EXPECT_EQ(player.finished().front().outcome, Outcome::Won);
    EXPECT_TRUE(tapped(player.actions(), "btn_Next"));

    h.restart();
    const host::PreferenceStore& saved = h.runtime().preferences();
    EXPECT_EQ(saved.getInt("PolicyAgreed", 0), 1) << "the consent tap was saved";
    EXPECT_EQ(saved.getInt("levelUnlock", 0), 2);
    EXPECT_EQ(saved.getInt("level", 0), 2);
}

// The level-1 win, the level-complete panel and the next level through its button.
TEST(Autoplay, WinsLevelOneAndGoesOnToLevelTwo) {
    Harness h(testsupport::gameOptions(/*projectContent=*/true));
    startLevel(h, 1);
    bot::Autoplay player;
    ASSERT_TRUE(playUntil(h, player, 300.0, [&] { return matchOver(player); }));
    const bot::MatchScore won = *player.match();
    EXPECT_EQ(won.outcome, Outcome::Won);
    EXPECT_TRUE(h.logged("Level Complete"));
    EXPECT_TRUE(h.runtime().find("/Canvas/LevelComplete")->activeInHierarchy());
    EXPECT_EQ(game::Preferences::Instance().LevelUnlock(), 2);
    EXPECT_GT(won.shots, 0);
    EXPECT_GT(won.hits, 0);
    ASSERT_FALSE(won.health.empty()) << "the HUD's bars were read";
    EXPECT_GT(won.health.front().fill, 0.0f);
    // The result panel tells the player what the bot counted on its own.
    const auto shown = [&](const char* path) { return h.runtime().find(path)->getComponent<host::Text>()->text; };
    EXPECT_EQ(shown("/Canvas/LevelComplete/Card/Face/Tally/Shots/Value"), std::to_string(won.shots));
    EXPECT_EQ(shown("/Canvas/LevelComplete/Card/Face/Tally/Hits/Value").rfind(std::to_string(won.hits) + " (", 0), 0u)
        << "hits and their share of the shots";

    // Next, through the loading screen, into level 2.
    ASSERT_TRUE(playUntil(h, player, 20.0, [&] { return h.logged("level 2"); }));
    EXPECT_EQ(activeScene(h), "GamePlay");
    EXPECT_TRUE(std::any_of(player.actions().begin(), player.actions().end(),
                            [](const std::string& a) { return a.find("(btn_Next)") != std::string::npos; }));
    EXPECT_EQ(player.finished().size(), 1u);

    h.restart();
    EXPECT_EQ(h.runtime().preferences().getInt("levelUnlock", 0), 2) << "the unlock was saved";
}

// Levels the bot wins, playing as a player who hits most of its shots: every level. A level it
// cannot win waits for the balance work, out of this list until then.
constexpr int kWonByTheBot[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};

class Playing : public ::testing::TestWithParam<int> {};

TEST_P(Playing, WinsTheLevel) {
    const int level = GetParam();
    Harness h(testsupport::gameOptions(/*projectContent=*/true));
    startLevel(h, level);
    bot::Autoplay player;
    ASSERT_TRUE(playUntil(h, player, 300.0, [&] { return matchOver(player); }));
    EXPECT_EQ(player.match()->outcome, Outcome::Won);
    // The last level shows the game-complete panel instead, and opens nothing more.
    const bool panel = h.runtime().find("/Canvas/LevelComplete")->activeInHierarchy() ||
                       h.runtime().find("/Canvas/GameComplete")->activeInHierarchy();
    EXPECT_TRUE(panel);
    const int levels = static_cast<int>(h.runtime().find("/Levels")->childCount());
    EXPECT_EQ(game::Preferences::Instance().LevelUnlock(), std::min(level + 1, levels));
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, Playing, ::testing::ValuesIn(kWonByTheBot),
                         [](const ::testing::TestParamInfo<int>& info) { return "level_" + std::to_string(info.param); });

// On foot the bot walks to the arrows stuck in the pier and collects them on its way to a win.
TEST(OnFootBot, WinsEachPierLevelWithAnArrowPickedUp) {
    for (int level : {5, 6}) {
        SCOPED_TRACE("level " + std::to_string(level));
        Harness h(testsupport::gameOptions(/*projectContent=*/true));
        startLevel(h, level);
        bot::Autoplay player;
        ASSERT_TRUE(playUntil(h, player, 300.0, [&] { return matchOver(player); }));
        EXPECT_EQ(player.match()->outcome, Outcome::Won);
        EXPECT_GE(player.arrowsPickedUp(), 1);
        EXPECT_GT(player.match()->hits, 0);
        EXPECT_EQ(player.match()->health.front().name, "PlayerHealth") << "the PLAYER bar is the one on screen";
    }
}

}  // namespace
