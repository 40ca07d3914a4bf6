/*
 * Runs the consent screen and the ad test panel inside a game harness and checks the results in
 * the scene, the preferences, the opened addresses and the ad calls. ConsentRun writes its own
 * scenes and settings and restarts the game, so a test can accept or quit, restart again and see
 * which scene comes up. Panel builds its objects directly in the runtime, with or without an ad
 * manager. Scene changes and rewards are followed by stepped frames before their outcome is
 * checked.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ads/ad_manager.h"
#include "ads/privacy_policy_controller.h"
#include "ads/sample_scene.h"
#include "host/ui/text.h"
#include "support/game_harness.h"

namespace {

using game::AdManager;
using game::PrivacyPolicyController;
using game::SampleScene;
using host::testing::Harness;

// ---- consent screen ----

// The consent scene first in the list, the menu after it.
struct ConsentRun {
    ConsentRun() : h(testsupport::gameOptions()) {
        // The controller moves on to the scene that follows the current one, so this order is what
        // makes MainMenu the expected result of accepting.
        h.writeContent("scenes/list.json", R"({"scenes": ["Consent", "MainMenu"]})");
        h.writeContent("scenes/Consent.json",
                       R"({"objects": [{"name": "Consent", "components": [{"type": "PrivacyPolicyController"}]}]})");
        h.writeContent("scenes/MainMenu.json", R"({"objects": [{"name": "Menu"}]})");
        h.writeContent("config/settings.json", R"({"studioServer": "https://studio.test"})");
        h.restart();  // the scene list and the settings are read at start
    }

    // A start of the game: the consent scene comes in and runs a few frames.
    void start() {
        // A failed ASSERT returns from this helper alone; the test that called it goes on.
        ASSERT_TRUE(h.loadScene("Consent"));
        h.step(3);
    }
    [[nodiscard]] std::string scene() { return h.runtime().activeScene()->name(); }
    // Looks the object up at each call, so no reference has to survive a scene load or a restart.
    // The object must be named Consent, which is why Loose.json uses that name too.
    PrivacyPolicyController& controller() {
        return *h.runtime().find("/Consent")->getComponent<PrivacyPolicyController>();
    }
    // Tests for the key and not its value, so a stored 0 would count as stored.
    [[nodiscard]] bool agreedKeyStored() { return h.runtime().preferences().hasKey("PolicyAgreed"); }

    Harness h;
};

TEST(PrivacyPolicyController, FirstStartWaitsAcceptMovesOnAndLaterStartsPassThrough) {
    ConsentRun run;
    run.start();
    EXPECT_EQ(run.scene(), "Consent");
    EXPECT_TRUE(run.h.runtime().find("/Consent")->activeSelf());
    EXPECT_FALSE(run.agreedKeyStored());

    ASSERT_TRUE(run.h.runtime().call(run.controller(), "OnClickContinueButton"));
    EXPECT_EQ(run.h.runtime().preferences().getInt("PolicyAgreed", 0), 1);
    EXPECT_FALSE(run.h.runtime().find("/Consent")->activeSelf());
    run.h.step();
    EXPECT_EQ(run.scene(), "MainMenu");

    // Accepting asks for no save of its own; the store writes the key when the run ends.
    run.h.restart();
    // Loads the scene without start(), whose three frames would already have reached the menu and
    // left no Consent object to look at.
    ASSERT_TRUE(run.h.loadScene("Consent"));
    EXPECT_FALSE(run.h.runtime().find("/Consent")->activeSelf()) << "hidden on its first frame";
    run.h.step();
    EXPECT_EQ(run.scene(), "MainMenu") << "no input needed";
}

TEST(PrivacyPolicyController, OnlyAStoredOneCountsAsAccepted) {
    struct Case {
        const char* what;
        std::function<void(host::PreferenceStore&)> store;
        bool passes;
    };
    const Case cases[] = {
        {"absent", [](host::PreferenceStore&) {}, false},
        {"0", [](host::PreferenceStore& p) { p.setInt("PolicyAgreed", 0); }, false},
        {"2", [](host::PreferenceStore& p) { p.setInt("PolicyAgreed", 2); }, false},
        {"-1", [](host::PreferenceStore& p) { p.setInt("PolicyAgreed", -1); }, false},
        {"1", [](host::PreferenceStore& p) { p.setInt("PolicyAgreed", 1); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ConsentRun run;
        c.store(run.h.runtime().preferences());
        // The restart carries the value through the store, so the controller reads it as it would
        // in a later run.
        run.h.restart();
        run.start();
        EXPECT_EQ(run.scene(), c.passes ? "MainMenu" : "Consent");
    }
}

TEST(PrivacyPolicyController, QuitStoresNothingAndTheNextStartAsksAgain) {
    ConsentRun run;
    run.start();
    ASSERT_TRUE(run.h.runtime().call(run.controller(), "OnClickQuitButton"));
    EXPECT_TRUE(run.h.runtime().quitRequested());
    EXPECT_FALSE(run.agreedKeyStored());

    run.h.restart();
    run.start();
    EXPECT_EQ(run.scene(), "Consent");
    EXPECT_TRUE(run.h.runtime().find("/Consent")->activeSelf());
}

TEST(PrivacyPolicyController, PrivacyButtonOpensTheStudiosPageAndTheScreenStays) {
    ConsentRun run;
    run.start();
    ASSERT_TRUE(run.h.runtime().call(run.controller(), "OnClickPrivayButton"));
    run.h.step(2);
    // The expected address is the studioServer setting followed by /Privacy.html. Comparing the
    // whole list also proves that it was opened once.
    EXPECT_EQ(run.h.opener().opened(), std::vector<std::string>{"https://studio.test/Privacy.html"});
    EXPECT_EQ(run.scene(), "Consent");
    EXPECT_TRUE(run.h.runtime().find("/Consent")->activeSelf());
    EXPECT_FALSE(run.agreedKeyStored());
}

TEST(PrivacyPolicyController, ASceneOutsideTheListLoadsNothingAndSaysSo) {
    ConsentRun run;
    // Written after the restart and left out of list.json, so the scene loads by name but has no
    // place in the list.
    run.h.writeContent("scenes/Loose.json",
                       R"({"objects": [{"name": "Consent", "components": [{"type": "PrivacyPolicyController"}]}]})");
    ASSERT_TRUE(run.h.loadScene("Loose"));
    run.controller().OnClickContinueButton();
    run.h.step(2);
    // If a failed search gave -1, adding one would give 0 and load Consent, the first scene in the
    // list.
    EXPECT_EQ(run.scene(), "Loose") << "not the first scene of the list again";
    EXPECT_TRUE(run.h.logged(
        "PrivacyPolicyController: the current scene is not in the scene list; no next scene to load"));
}

// ---- ad test panel ----

struct Panel {
    explicit Panel(bool withManager = true) : h(testsupport::gameOptions()) {
        host::Runtime& rt = h.runtime();
        if (withManager) {
            rt.createObject("Ads").addComponent<AdManager>([](AdManager& m) {
                m.bannerID = "banner";
                m.interstitialID = "inter";
                m.rewardedID = "rewarded";
                m.loadingID = "loading";
                m.splashAppID = "splash-app";
            });
        }
        host::SceneObject& root = rt.createObject("Panel");
        text = &rt.createObject("RewardText", &root).addComponent<host::Text>();
        panel = &root.addComponent<SampleScene>([&](SampleScene& s) { s.rewardText = host::Handle<host::Text>(text); });
        h.step();
        // Drops what the first frame asked of the ad layer, so the tests see the calls made by
        // their own buttons.
        h.ads().clearCalls();
    }
    // The unit must equal the rewardedID set above; the step lets the panel update its text before
    // a test reads it.
    void reward() {
        h.ads().grantReward("rewarded");
        h.step();
    }

    Harness h;
    host::Text* text = nullptr;
    SampleScene* panel = nullptr;
};

TEST(SampleScene, CountsRewardsOnlyWhileEnabled) {
    Panel p;
    p.reward();
    p.reward();
    // The count starts at 1, so two rewards give 1, 2, 3.
    EXPECT_EQ(p.text->text, "3");

    p.panel->setEnabled(false);
    p.reward();
    // A reward granted while the panel is disabled is lost, not kept for later: the count stays 3,
    // and the next reward after enabling makes it 4.
    EXPECT_EQ(p.panel->countReward, 3);
    EXPECT_EQ(p.text->text, "3");

    p.panel->setEnabled(true);
    p.reward();
    EXPECT_EQ(p.text->text, "4") << "subscribed once again, not twice";

    p.panel->object().setActive(false);
    p.reward();
    EXPECT_EQ(p.text->text, "4");
}

TEST(SampleScene, ButtonsReachTheirAdsAndTheGuiAsksForTheSplash) {
    Panel p;
    // The splash counters still hold Panel's first frame. The GUI may ask repeatedly, yet one
    // splash is shown.
    EXPECT_GE(p.h.splash().calls(), 1);
    EXPECT_EQ(p.h.splash().shown(), 1);
    EXPECT_EQ(p.h.splash().appId(), "splash-app");

    host::Runtime& rt = p.h.runtime();
    for (const char* button : {"ShowBanner", "ShowInterstitial", "ShowRewarded", "RequstLoadingInt"})
        ASSERT_TRUE(rt.call(*p.panel, button)) << button;
    p.h.step();  // the loading interstitial fills
    // Kept out of the loop because it needs the interstitial that RequstLoadingInt asked for, and
    // that takes a frame to fill.
    ASSERT_TRUE(rt.call(*p.panel, "ShowLoadingInt"));

    std::vector<std::string> calls;
    for (const auto& c : p.h.ads().calls()) calls.push_back(c.what + " " + c.unit);
    EXPECT_EQ(calls, (std::vector<std::string>{"showBanner banner", "showInterstitial inter", "showRewarded rewarded",
                                               "loadInterstitial loading", "showInterstitial loading"}));
}

TEST(SampleScene, WithoutAnAdManagerEverythingIsANoOp) {
    Panel p(false);
    // The calls still succeed because the handlers exist on the panel; without a manager it is
    // their effect that is missing.
    for (const char* button : {"ShowBanner", "ShowInterstitial", "ShowRewarded", "RequstLoadingInt", "ShowLoadingInt"})
        ASSERT_TRUE(p.h.runtime().call(*p.panel, button)) << button;
    p.h.step(3);
    EXPECT_TRUE(p.h.ads().calls().empty());
    EXPECT_EQ(p.h.splash().calls(), 0);
}

}  // namespace
