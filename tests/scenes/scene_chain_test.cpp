// The shipped scene chain as a player meets it: the consent screen, the splash, the menu
// panels clicked through with the pointer, the loading screen and the match; a second start
// passes the consent screen on its own. And every scene of the list loads cleanly.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "flow/level_selection.h"
#include "host/audio/audio_source.h"
#include "host/ui/button.h"
#include "host/ui/fade_group.h"
#include "host/ui/image.h"
#include "host/ui/rect_transform.h"
#include "host/ui/text.h"
#include "support/game_harness.h"

namespace {

using host::SceneObject;
using host::testing::Harness;

std::string activeScene(Harness& h) { return h.runtime().activeScene()->name(); }

void startAtTheTop(Harness& h) {
    h.runtime().scenes().load(0);
    h.step();
}

// A tap in the middle of the widget at `path`, through the pointer as a finger would: press,
// release, and the frame that applies whatever the click asked for.
void tap(Harness& h, const std::string& path) {
    SceneObject* widget = h.runtime().find(path);
    ASSERT_NE(widget, nullptr) << path;
    ASSERT_TRUE(widget->activeInHierarchy()) << path << " is not on screen";
    const host::Gui& gui = h.runtime().gui();
    const auto rect =
        host::layoutRect(*widget, static_cast<float>(gui.screenWidth()), static_cast<float>(gui.screenHeight()));
    ASSERT_TRUE(rect) << path << " has no rectangle";
    const glm::vec2 centre{rect->x + rect->width / 2, rect->y + rect->height / 2};
    h.runtime().input().setPointer(centre, true);
    h.step();
    h.runtime().input().setPointer(centre, false);
    h.step(2);
}

bool shown(Harness& h, const std::string& path) {
    SceneObject* o = h.runtime().find(path);
    return o && o->activeInHierarchy();
}

// Steps until `scene` is active or `seconds` have passed; the seconds it took.
double secondsUntil(Harness& h, const std::string& scene, double seconds) {
    const double frame = 1.0 / 60.0;
    double waited = 0.0;
    while (activeScene(h) != scene && waited < seconds) {
        h.step();
        waited += frame;
    }
    return waited;
}

TEST(SceneChain, AFirstStartGoesFromConsentThroughTheMenusIntoTheChosenMatch) {
    Harness h(testsupport::gameOptions(/*projectContent=*/true));
    startAtTheTop(h);
    ASSERT_EQ(activeScene(h), "Consent");
    h.stepSeconds(5.0);
    EXPECT_EQ(activeScene(h), "Consent") << "the screen waits for an answer";

    tap(h, "/Canvas/Consent/Card/Face/Accept");
    ASSERT_EQ(activeScene(h), "Splash");
    h.stepSeconds(2.9);
    EXPECT_EQ(activeScene(h), "Splash");
    EXPECT_LT(secondsUntil(h, "MainMenu", 0.5), 0.5);
    ASSERT_EQ(activeScene(h), "MainMenu");

    // The promotion icon shows the first game of the shipped feed once its thumbnail is in.
    auto* promo = h.runtime().find("/Canvas/MainMenu/PromoIcon")->getComponent<host::FadeGroup>();
    // The feed and its picture are read off the frame: frames go on in real time meanwhile.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (promo->alpha < 1.0f && std::chrono::steady_clock::now() < deadline) {
        h.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(promo->alpha, 1.0f);
    const auto* caption = h.runtime().find("/Canvas/MainMenu/PromoIcon/Face/Caption")->getComponent<host::Text>();
    EXPECT_EQ(caption->text, "Tide Runner");

    tap(h, "/Canvas/MainMenu/Play");
    EXPECT_FALSE(shown(h, "/Canvas/MainMenu"));
    tap(h, "/Canvas/WeaponChoice/Gun 2");
    tap(h, "/Canvas/AnimalChoice/Animal 3");
    ASSERT_TRUE(shown(h, "/Canvas/LevelGrid"));
    EXPECT_FALSE(shown(h, "/Canvas/AnimalChoice"));
    // A fresh install opens level 1 only.
    EXPECT_FALSE(shown(h, "/Canvas/LevelGrid/Level 1/lock"));
    EXPECT_TRUE(shown(h, "/Canvas/LevelGrid/Level 2/lock"));
    EXPECT_FALSE(h.runtime().find("/Canvas/LevelGrid/Level 12")->getComponent<host::Button>()->canPress());

    tap(h, "/Canvas/LevelGrid/Level 1");
    ASSERT_EQ(activeScene(h), "LoadingScene");
    const double loading = secondsUntil(h, "GamePlay", 10.0);
    EXPECT_GE(loading, 5.0) << "the bar fills over 5 s once the match is loaded";
    ASSERT_EQ(activeScene(h), "GamePlay");
    EXPECT_TRUE(h.logged("level 1"));

    // The choices show in the match: gun 2 at once, animal 3 after its wait.
    EXPECT_TRUE(shown(h, "/Boat/GunSelect/Gun 2"));
    EXPECT_FALSE(shown(h, "/Boat/GunSelect/Gun 1"));
    h.stepSeconds(1.1);
    EXPECT_TRUE(shown(h, "/AnimalSelect/Barracuda"));
    EXPECT_FALSE(shown(h, "/AnimalSelect/Shark"));

    h.restart();
    const host::PreferenceStore& saved = h.runtime().preferences();
    EXPECT_EQ(saved.getInt("level", 0), 1);
    EXPECT_EQ(saved.getInt("GunID", 0), 2);
    EXPECT_EQ(saved.getInt("AnimalID", 0), 3);
    EXPECT_EQ(saved.getInt("PolicyAgreed", 0), 1);
}

TEST(SceneChain, ASecondStartPassesTheConsentScreenWithoutInput) {
    Harness h(testsupport::gameOptions(/*projectContent=*/true));
    startAtTheTop(h);
    tap(h, "/Canvas/Consent/Card/Face/Accept");
    ASSERT_EQ(activeScene(h), "Splash");

    h.restart();
    startAtTheTop(h);
    EXPECT_LT(secondsUntil(h, "Splash", 0.1), 0.1);
    h.stepSeconds(3.1);
    EXPECT_EQ(activeScene(h), "MainMenu");
}

// Every file a scene names (pictures, sounds, lock pictures) must be there, or the player sees
// a plain block or hears nothing.
std::set<std::string> missingFiles(Harness& h) {
    std::set<std::string> named;
    h.runtime().forEachObject([&](SceneObject& o) {
        for (auto* image : o.getComponents<host::Image>())
            if (!image->picture.empty() && image->picture.rfind("memory:", 0) != 0) named.insert(image->picture);
        for (auto* source : o.getComponents<host::AudioSource>())
            if (!source->clip.empty()) named.insert(source->clip);
        for (auto* grid : o.getComponents<game::LevelSelection>()) {
            named.insert(grid->lockSprite);
            named.insert(grid->multipleLockSprite.begin(), grid->multipleLockSprite.end());
        }
    });
    std::set<std::string> missing;
    for (const std::string& file : named)
        if (!std::filesystem::exists(h.contentDir() / file)) missing.insert(file);
    return missing;
}

TEST(SceneChain, EveryListedSceneLoadsAndRunsWithoutAnErrorLine) {
    Harness list(testsupport::gameOptions(/*projectContent=*/true));
    const std::vector<std::string> scenes = list.runtime().scenes().sceneList();
    ASSERT_FALSE(scenes.empty());
    EXPECT_EQ(scenes.front(), "Consent");
    for (const std::string& name : scenes) {
        Harness h(testsupport::gameOptions(/*projectContent=*/true));
        EXPECT_TRUE(h.loadScene(name)) << name << ": " << (h.log().empty() ? "" : h.log().back());
        h.stepSeconds(1.0);
        for (const std::string& line : h.log()) {
            for (const char* sign : {".json", "could not", "did not", "ERROR", "No operation", "no target", "unknown"})
                EXPECT_EQ(line.find(sign), std::string::npos) << name << ": " << line;
        }
        EXPECT_EQ(missingFiles(h), std::set<std::string>{}) << name;
    }
}

}  // namespace
