// The level's briefing on the shipped match, as a player meets it: every level opens on its
// own text, naming what that level puts at stake; the match runs behind it; its button
// closes it by tap, Enter or the pad's A; the autoplay bot finds that button; and it goes
// with the HUD when the level ends, so it never sits over an outcome panel.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "bot/menus.h"
#include "bot/sight.h"
#include "flow/level_manager.h"
#include "flow/preferences.h"
#include "host/input/sdl_input.h"
#include "host/ui/rect_transform.h"
#include "host/ui/text.h"
#include "support/game_harness.h"
#include "support/shipped_match.h"

namespace {

using game::Preferences;
using host::SceneObject;

const char* const kHud = "/Canvas/GamePlay";
const char* const kPanel = "/Canvas/GamePlay/Briefing/Panel";
const char* const kWords = "/Canvas/GamePlay/Briefing/Panel/Card/Face/Words";
const char* const kClose = "/Canvas/GamePlay/Briefing/Panel/Card/Face/Close";
const char* const kLevelComplete = "/Canvas/LevelComplete";

// Searches the whole tree below `o` depth first and stops at the first match. The name of `o`
// itself is not tested, so an object without children gives false.
bool hasDescendant(const SceneObject& o, const std::function<bool(const std::string&)>& named) {
    for (std::size_t i = 0; i < o.childCount(); ++i) {
        const SceneObject& c = *o.child(i);
        if (named(c.name()) || hasDescendant(c, named)) return true;
    }
    return false;
}

std::string lower(std::string s) {
    // The lambda takes `unsigned char` because std::tolower is undefined for negative values,
    // which a plain `char` can hold for bytes outside ASCII.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

using Match = testsupport::ShippedMatch;

TEST(Briefing, EveryLevelOpensOnItsOwnTextNamingWhatItPutsAtStake) {
    std::set<std::string> seen;
    int levels = 0;
    // The level count is known only once a match runs, so `level == 1` lets the first pass in
    // while `levels` is still 0. After that the count read from the match is the bound.
    for (int level = 1; level == 1 || level <= levels; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        Match m;
        m.start(level);
        levels = m.levelCount();
        EXPECT_TRUE(m.shown(kPanel));
        const std::string words = m.text(kWords);
        EXPECT_GT(words.size(), 40u) << words;
        EXPECT_TRUE(seen.insert(words).second) << "shared with another level: " << words;
        EXPECT_FALSE(m.h.logged("MissionUI: no briefing for level " + std::to_string(level)));

        // The text speaks of what this level's sharks go for, and of nothing it lacks.
        const SceneObject* stage = m.rt().findComponent<game::LevelManager>()->currentLevelObject();
        // An ASSERT rather than an EXPECT, because `stage` is dereferenced just below.
        ASSERT_NE(stage, nullptr);
        const std::string said = lower(words);
        const bool yacht = hasDescendant(*stage, [](const std::string& n) { return n == "Yacht"; });
        const bool beach = hasDescendant(*stage, [](const std::string& n) { return n == "Beach"; });
        // rfind with start position 0 matches only at the front of the name. "Fish 1" counts,
        // while "Fishes" does not, as the prefix ends in a space.
        const bool school = hasDescendant(*stage, [](const std::string& n) { return n.rfind("Fish ", 0) == 0; });
        // Comparing two bools checks both directions: a text that mentions a yacht the level lacks
        // fails, and so does a level with a yacht its text leaves out.
        EXPECT_EQ(said.find("yacht") != std::string::npos, yacht) << words;
        EXPECT_EQ(said.find("beach") != std::string::npos, beach) << words;
        EXPECT_EQ(said.find("school") != std::string::npos, school) << words;
    }
    // Catches a count that disagrees with the loop: if the match reported 0 levels, the first pass
    // would still add one text and 1 would not equal 0.
    EXPECT_EQ(static_cast<int>(seen.size()), levels);
}

TEST(Briefing, ItsButtonClosesItByTapEnterOrPadAWhileTheMatchRunsOn) {
    struct Way {
        const char* what;
        std::function<void(Match&)> press;
    };
    const std::vector<Way> ways = {
        {"tap", [](Match& m) { m.tap(kClose); }},
        {"Enter", [](Match& m) { m.key(SDLK_RETURN); }},
        {"pad A", [](Match& m) { m.pad(SDL_CONTROLLER_BUTTON_A); }},
    };
    // Each way gets a new match, since a briefing closed by the previous way could not show
    // whether this one works.
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        Match m;
        m.start(2);
        const double opened = m.rt().clock().gameTime();
        m.h.stepSeconds(1.0);
        EXPECT_EQ(m.rt().clock().timeScale(), 1.0f) << "the briefing does not stop the match";
        EXPECT_GT(m.rt().clock().gameTime() - opened, 0.9);
        ASSERT_TRUE(m.shown(kPanel));

        way.press(m);
        EXPECT_FALSE(m.shown(kPanel));
        // The panel's path lies under the HUD's, so hiding the whole HUD could also make the panel
        // disappear. This tells the two apart.
        EXPECT_TRUE(m.shown(kHud));
        EXPECT_EQ(m.rt().clock().timeScale(), 1.0f);
        m.h.stepSeconds(0.5);
        EXPECT_FALSE(m.shown(kPanel)) << "closed stays closed";
    }
}

TEST(Briefing, TheBotSeesItsCloseButtonFirst) {
    Match m;
    m.start(1);
    m.h.step(3);
    const bot::Sight sight = bot::look(m.rt());
    const auto tap = bot::nextTap(sight, bot::MenuChoices{});
    // `tap` is an optional and is dereferenced below, so an empty one has to end the test here.
    ASSERT_TRUE(tap.has_value());
    EXPECT_EQ(tap->button->path, kClose);
    EXPECT_TRUE(tap->button->bindsTo("btnCloseBriefing"));
}

TEST(Briefing, LeftOpenItGoesWithTheHudWhenTheLevelEndsAndEnterPressesNext) {
    Match m;
    m.start(1);
    ASSERT_TRUE(m.shown(kPanel));
    SceneObject* animals = m.rt().findComponent<game::LevelManager>()->currentLevelObject()->findChild("Animals");
    ASSERT_NE(animals, nullptr);
    // The index climbs while objects are removed, so the loop needs the child list to stay
    // unchanged until a later step. If entries left at once, removing child 0 would move child 1
    // into its place and the loop would pass over it.
    for (std::size_t i = 0; i < animals->childCount(); ++i) m.rt().remove(*animals->child(i));
    // The cap of 600 frames turns a level that never completes into a failed assertion instead of
    // an endless loop.
    for (int frame = 0; frame < 600 && !m.shown(kLevelComplete); ++frame) m.h.step();
    ASSERT_TRUE(m.shown(kLevelComplete));
    EXPECT_FALSE(m.shown(kPanel));

    m.h.stepSeconds(0.7);
    m.key(SDLK_RETURN);
    // The match began on level 1, so a stored 2 shows that Enter reached the outcome panel's
    // button and was not spent on the briefing left open.
    EXPECT_EQ(Preferences::Instance().Level(), 2);
}

}  // namespace
