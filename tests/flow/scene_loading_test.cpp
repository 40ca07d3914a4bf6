// The loaders and splashes that move the game from scene to scene without a button, and the
// one object kept across every scene change.

#include <gtest/gtest.h>

#include <string>

#include "ads/ad_manager.h"
#include "flow/loading.h"
#include "host/ui/image.h"
#include "host/ui/text.h"
#include "support/game_harness.h"

namespace {

using host::SceneObject;
using host::testing::Harness;

// Turns a count of harness steps into seconds.
constexpr float kFrame = 1.0f / 60.0f;

std::string activeScene(Harness& h) { return h.runtime().activeScene()->name(); }

// The loading screen with a bar that starts empty and a text, loading `level`.
std::string loadingScreen(bool autoload, const std::string& level) {
    // The loader finds its bar and text by object path and component type. The text starts as
    // "Loading", so a test can tell a loader that never ran from one that wrote "0%".
    return R"({"objects":[
        {"name":"Canvas","children":[
            {"name":"Bar","components":[{"type":"Image","fillAmount":0}]},
            {"name":"Percent","components":[{"type":"Text","text":"Loading"}]}]},
        {"name":"Loader","components":[{"type":"Loading","load":"/Canvas/Bar#Image",
            "text":"/Canvas/Percent#Text","level":")" +
           level + R"(","autoload":)" + (autoload ? "true" : "false") + R"(}]}
    ]})";
}

// A harness with the ad manager of the run already kept across loads, as the start-up
// scenes leave it, and a small game-play scene to load.
struct Loader {
    explicit Loader(bool autoload = true, const std::string& level = "GamePlay") : h(testsupport::gameOptions()) {
        h.writeContent("scenes/LoadingScene.json", loadingScreen(autoload, level));
        h.writeContent("scenes/GamePlay.json", R"({"objects":[{"name":"Sea"}]})");
        // "loading" is the unit that loadingRequests() counts.
        h.runtime().createObject("Ads").addComponent<game::AdManager>(
            [](game::AdManager& m) { m.loadingID = "loading"; });
        // Gives the new ad manager a frame first, so that clearCalls() leaves only the requests
        // made by the loading screen.
        h.step();
        h.ads().clearCalls();
    }

    // Looked up afresh on each call and dereferenced unchecked: use it and percent() only while
    // the loading screen is active, as the GamePlay scene has no Canvas.
    [[nodiscard]] host::Image& bar() { return *h.runtime().find("/Canvas/Bar")->getComponent<host::Image>(); }
    [[nodiscard]] std::string percent() {
        return h.runtime().find("/Canvas/Percent")->getComponent<host::Text>()->text;
    }
    [[nodiscard]] int loadingRequests() { return h.ads().count("loadInterstitial", "loading"); }

    Harness h;
};

TEST(Loading, TheNextSceneShowsSixAndAHalfSecondsAfterTheLoadingScreen) {
    Loader l;
    ASSERT_TRUE(l.h.loadScene("LoadingScene"));
    EXPECT_EQ(l.percent(), "0%");
    EXPECT_EQ(l.loadingRequests(), 1);

    int frames = 1;  // the frame that brought the loading screen in
    // Steps to a time counted from the loading screen's first frame, or until the scene changes,
    // so that frames then holds the moment of the change. The 1e-4 keeps rounding from adding a
    // frame when the target falls exactly on one.
    auto runUntil = [&](double seconds) {
        while (activeScene(l.h) == "LoadingScene" && frames * kFrame < seconds - 1e-4) {
            l.h.step();
            ++frames;
        }
    };
    runUntil(1.0);
    EXPECT_NEAR(l.bar().fillAmount(), 0.0f, 1e-6f) << "nothing was loaded yet when the first step read the progress";
    // At 4 s the bar has run 2.5 of its 5 s, hence 0.5. The tolerance of 0.02 is 0.1 s, or six
    // frames.
    runUntil(4.0);
    // The scene was ready after a frame; from 1.5 s the bar fills over 5 s.
    EXPECT_NEAR(l.bar().fillAmount(), 0.5f, 0.02f);
    // 10 s is only a ceiling: the change is due at 1.5 + 5 = 6.5 s, and the check below allows one
    // and a half frames either way.
    runUntil(10.0);
    EXPECT_EQ(activeScene(l.h), "GamePlay");
    EXPECT_NEAR(frames * kFrame, 6.5, 1.5 * kFrame);
    EXPECT_EQ(l.loadingRequests(), 1) << "one request per loading screen";
}

TEST(Loading, WhatTheLoaderDoesOnTheLoadingScreensFirstFrame) {
    struct Case {
        const char* what;
        bool autoload;
        const char* level;
        float scaleBefore;
        float scaleAfter;
        const char* percentText;
        int loadingRequests;
        const char* sceneAfter8s;
    };
    const Case cases[] = {
        // The pause panel stopped game time: the loader restarts it before anything waits.
        {"entered from the pause panel", true, "GamePlay", 0.0f, 1.0f, "0%", 1, "GamePlay"},
        {"autoload off", false, "GamePlay", 0.0f, 0.0f, "Loading", 0, "LoadingScene"},
        {"a scene that never loads", true, "Nowhere", 1.0f, 1.0f, "0%", 1, "LoadingScene"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Loader l(c.autoload, c.level);
        // Set after the Loader has taken its own step and before the load, so the loading screen's
        // first frame meets this scale.
        l.h.runtime().clock().setTimeScale(c.scaleBefore);
        ASSERT_TRUE(l.h.loadScene("LoadingScene"));
        EXPECT_EQ(l.h.runtime().clock().timeScale(), c.scaleAfter);
        EXPECT_EQ(l.percent(), c.percentText);
        EXPECT_EQ(l.loadingRequests(), c.loadingRequests);
        // Longer than the 6.5 s a working load takes, so a loading screen still up by now is stuck
        // or was never started.
        l.h.stepSeconds(8.0);
        EXPECT_EQ(activeScene(l.h), c.sceneAfter8s);
        if (activeScene(l.h) == "LoadingScene") {
            EXPECT_EQ(l.bar().fillAmount(), 0.0f) << "the bar has not moved";
        }
    }
}

TEST(Loading, ABarThatNeverReachesTheLoadKeepsStepping) {
    Loader l(true, "Nowhere");
    ASSERT_TRUE(l.h.loadScene("LoadingScene"));
    EXPECT_TRUE(l.h.logged("Scene \"Nowhere\" is not in the scene list; nothing loaded"));
    // The pointer may be kept through the loop because the scene is never replaced.
    auto* loader = l.h.runtime().find("/Loader")->getComponent<game::Loading>();
    for (int i = 0; i < 6; ++i) {
        l.h.stepSeconds(1.5);
        // Either a scheduled _Loading call or a running bar tween must exist at each sample; with
        // neither, nothing would wake the loader again. The samples run from 1.5 s to 9 s, past
        // the time of a normal load.
        EXPECT_TRUE(loader->isCallPending("_Loading") || l.bar().fillTweening()) << "after " << 1.5 * (i + 1) << " s";
    }
}

TEST(Loading, WithoutABarTheSceneComesInWhenLoaded) {
    Harness h(testsupport::gameOptions());
    h.writeContent("scenes/LoadingScene.json", R"({"objects":[{"name":"Loader","components":[
        {"type":"Loading","level":"GamePlay","autoload":true}]}]})");
    h.writeContent("scenes/GamePlay.json", R"({"objects":[{"name":"Sea"}]})");
    ASSERT_TRUE(h.loadScene("LoadingScene"));
    EXPECT_TRUE(h.logged("Loading: no progress bar on /Loader; the scene comes in when loaded"));
    // Three frames are far less than the 1.5 s step and the 5 s fill, so this passes only if the
    // loader skips both. There is no ad manager in this harness either.
    h.step(3);
    EXPECT_EQ(activeScene(h), "GamePlay");
}

TEST(LoadingScene, RestartsTimeShowsTheBusyIndicatorAndLoadsTheGame) {
    Harness h(testsupport::gameOptions());
    h.writeContent("scenes/LoadingScene.json",
                   R"({"objects":[{"name":"Loader","components":[{"type":"LoadingScene"}]}]})");
    h.writeContent("scenes/GamePlay.json", R"({"objects":[{"name":"Sea"}]})");
    // Stopped time is what a pause leaves behind; the component has to set it going again.
    h.runtime().clock().setTimeScale(0.0f);
    ASSERT_TRUE(h.loadScene("LoadingScene"));
    EXPECT_EQ(h.runtime().clock().timeScale(), 1.0f);
    EXPECT_TRUE(h.runtime().busyIndicator().running());
    EXPECT_EQ(h.runtime().busyIndicator().style(), host::BusyIndicator::Style::Large);
    h.step();
    EXPECT_EQ(activeScene(h), "GamePlay");
}

TEST(Splashes, EachSplashMovesOnAfterItsTime) {
    struct Case {
        const char* component;
        double seconds;
        const char* next;
        bool busyIndicator;
    };
    for (const Case c : {Case{"SplashScene", 3.0, "MainMenu", true}, Case{"Splash", 5.0, "SampleScene", false}}) {
        SCOPED_TRACE(c.component);
        Harness h(testsupport::gameOptions());
        h.writeContent("scenes/Start.json",
                       std::string(R"({"objects":[{"name":"Splash","components":[{"type":")") + c.component +
                           R"("}]}]})");
        // Both targets exist in each case, so a splash that picks the wrong one shows as a wrong
        // scene name, not as a failed load.
        h.writeContent("scenes/MainMenu.json", R"({"objects":[]})");
        h.writeContent("scenes/SampleScene.json", R"({"objects":[]})");
        ASSERT_TRUE(h.loadScene("Start"));
        EXPECT_EQ(h.runtime().busyIndicator().running(), c.busyIndicator);
        if (c.busyIndicator) {
            EXPECT_EQ(h.runtime().busyIndicator().style(), host::BusyIndicator::Style::Large);
        }
        // Stops a tenth of a second short, for example at 2.9 s of 3, to catch a splash that
        // leaves early.
        h.stepSeconds(c.seconds - 0.1);
        EXPECT_EQ(activeScene(h), "Start");
        h.stepSeconds(0.1);
        // Two frames more leave room for the scene change once the time is up.
        h.step(2);
        EXPECT_EQ(activeScene(h), c.next);
    }
}

// Counts over the whole runtime, so an object kept from an earlier scene and a copy in the new one
// both count.
int objectsNamed(Harness& h, const std::string& name) {
    int n = 0;
    h.runtime().forEachObject([&](SceneObject& o) { n += o.name() == name ? 1 : 0; });
    return n;
}

TEST(DontDestroyOnLoad, OnlyTheFirstCopyOfARunSurvives) {
    Harness h(testsupport::gameOptions());
    h.writeContent("scenes/MainMenu.json",
                   R"({"objects":[{"name":"Music","components":[{"type":"DontDestroyOnLoad"}]},{"name":"Menu"}]})");
    h.writeContent("scenes/Other.json", R"({"objects":[{"name":"Sea"}]})");

    ASSERT_TRUE(h.loadScene("MainMenu"));
    // A handle can still be asked whether its object exists after the object is destroyed; a plain
    // pointer could not.
    const host::Handle<SceneObject> first = h.runtime().find("/Music")->handle();
    ASSERT_TRUE(h.loadScene("Other"));
    EXPECT_TRUE(first.exists());
    ASSERT_TRUE(h.loadScene("MainMenu"));
    h.step();
    // The message is logged for both copies, including the one then removed, so it does not count
    // survivors.
    EXPECT_EQ(h.loggedCount("Dont destroy : Music"), 2);
    EXPECT_EQ(objectsNamed(h, "Music"), 1);
    EXPECT_TRUE(first.exists());

    // A new run keeps its own first copy again.
    h.restart();
    ASSERT_TRUE(h.loadScene("MainMenu"));
    ASSERT_TRUE(h.loadScene("Other"));
    // If the memory of a first copy outlived the restart, the new run's Music would be removed as
    // a duplicate and this would be 0.
    EXPECT_EQ(objectsNamed(h, "Music"), 1);
}

}  // namespace
