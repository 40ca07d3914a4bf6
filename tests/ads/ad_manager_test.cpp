/*
 * Drives AdManager against the harness's scripted ad network, splash service and address opener,
 * and checks the calls that reach them. Every test builds its own Harness and gets its manager
 * from addManager or from a scene written as JSON. Ad events such as a failure, a close or a
 * reward are queued and reach the manager in a later step, so tests act, step and then count. The
 * last tests cover the static Instance() and a second manager arriving with a later scene.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ads/ad_manager.h"
#include "support/game_harness.h"

namespace {

using game::AdManager;
using host::testing::Harness;

// Calls the ad manager from its own creation, before the manager's, as a caller placed
// earlier in a scene would.
struct EarlyCaller : host::Component {
    // What Instance() returned during onCreate, kept so that a test can compare it with the
    // manager in the scene.
    AdManager* found = nullptr;
    void onCreate() override { found = AdManager::Instance(); }
};

// Assigning registerTypes replaces any callback already in the options, so the game's own types
// are registered here again beside EarlyCaller; scene JSON can then name both.
host::testing::HarnessOptions options() {
    host::testing::HarnessOptions o = testsupport::gameOptions();
    o.registerTypes = [](host::TypeRegistry& types) {
        app::registerGameTypes(types);
        types.add<EarlyCaller>("EarlyCaller");
    };
    return o;
}

// The fields are filled in a callback given to addComponent, because the manager reads them while
// it is being created; setting them on the returned reference would be too late. The tweak runs
// last and so can override any of these defaults.
AdManager& addManager(Harness& h, const std::function<void(AdManager&)>& tweak = {}) {
    return h.runtime().createObject("Ads").addComponent<AdManager>([&](AdManager& m) {
        m.sdkKey = "sdk-key";
        m.moreFun = "https://games.example.com/more";
        m.bannerPosition = 5;
        m.bannerID = "banner";
        m.interstitialID = "inter";
        m.rewardedID = "rewarded";
        m.loadingID = "loading";
        m.splashAppID = "splash-app";
        if (tweak) tweak(m);
    });
}

// Flattens the recorded calls to "what unit", or just "what" when there is no unit, so that one
// comparison checks both the calls and their order.
std::vector<std::string> sdkCalls(const host::ScriptedAdNetwork& ads) {
    std::vector<std::string> out;
    for (const auto& c : ads.calls()) out.push_back(c.unit.empty() ? c.what : c.what + " " + c.unit);
    return out;
}

// Searches the objects themselves instead of asking Instance(), which could only ever show one
// manager and would hide a duplicate.
std::vector<AdManager*> allManagers(Harness& h) {
    std::vector<AdManager*> out;
    h.runtime().forEachObject([&](host::SceneObject& o) {
        for (AdManager* m : o.getComponents<AdManager>()) out.push_back(m);
    });
    return out;
}

// Shared by the scenes that hold a manager each, so both managers ask for the same units and their
// requests add up under one name.
constexpr const char* kManagerUnits =
    R"("bannerID": "banner", "interstitialID": "inter", "rewardedID": "rewarded", "loadingID": "loading")";

TEST(AdManager, CreationSetsUpTheSdkAtOnceAndKeepsTheManagerAcrossLoads) {
    Harness h(options());
    h.writeContent("scenes/Next.json", R"({"objects": []})");
    AdManager& manager = addManager(h);

    // Nothing waits for the "initialised" event.
    EXPECT_EQ(sdkCalls(h.ads()),
              (std::vector<std::string>{"setSdkKey sdk-key", "initialize", "loadInterstitial inter",
                                        "loadRewarded rewarded", "createBanner banner",
                                        "setBannerBackgroundColor banner"}));
    EXPECT_EQ(h.ads().bannerPosition("banner"), host::BannerPosition::BottomCenter);
    EXPECT_EQ(h.ads().bannerColor("banner"), glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(AdManager::Instance(), &manager);

    // A handle can still be asked whether its component exists after the load, when a plain
    // pointer might dangle.
    host::Handle<AdManager> kept(&manager);
    ASSERT_TRUE(h.loadScene("Next"));
    h.step();
    EXPECT_TRUE(kept.exists());
    EXPECT_EQ(AdManager::Instance(), kept.get());
    // Still one: the same manager was carried over, and no new one was set up.
    EXPECT_EQ(h.ads().count("initialize"), 1);
}

TEST(AdManager, BannerPositionOutOfRangeIsClampedWithALogLine) {
    struct Case {
        int stored;
        host::BannerPosition used;
        const char* logLine;  // null: nothing logged
    };
    // 0 and 6 are the ends of the valid range; -1 and 7 are the first values beyond them and are
    // pulled back to the nearer end.
    const Case cases[] = {
        {0, host::BannerPosition::TopLeft, nullptr},
        {3, host::BannerPosition::Centered, nullptr},
        {6, host::BannerPosition::BottomRight, nullptr},
        {-1, host::BannerPosition::TopLeft, "AdManager: bannerPosition -1 is not a banner position; using 0"},
        {7, host::BannerPosition::BottomRight, "AdManager: bannerPosition 7 is not a banner position; using 6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Harness h(options());
        addManager(h, [&](AdManager& m) { m.bannerPosition = c.stored; });
        EXPECT_EQ(h.ads().bannerPosition("banner"), c.used);
        if (c.logLine) {
            EXPECT_TRUE(h.logged(c.logLine));
        } else {
            // The whole log must be empty here, so a valid position may not cause a line of any
            // wording.
            EXPECT_TRUE(h.log().empty());
        }
    }
}

TEST(AdManager, AdRequestsAreReachableByName) {
    Harness h(options());
    AdManager& manager = addManager(h);
    h.step();

    EXPECT_TRUE(h.runtime().call(manager, "ShowBanner"));
    EXPECT_TRUE(h.ads().bannerVisible("banner"));
    EXPECT_TRUE(h.runtime().call(manager, "HideBanner"));
    EXPECT_FALSE(h.ads().bannerVisible("banner"));
    for (const char* name : {"ShowInterstitial", "ShowRewarded", "RequestLoadingInterstitial",
                             "ShowLoadingInterstitial", "RateUs", "MoreFun", "ShowSplashAd"}) {
        // These are only looked up, not called, so the check depends on no loaded ad and opens no
        // address.
        EXPECT_NE(manager.type().findOperation(name), nullptr) << name;
    }
}

TEST(AdManager, ShowRequestsSkipAdsThatAreNotLoaded) {
    Harness h(options());
    // Set before the manager exists, since its creation already sends the first loads.
    h.ads().setFillLoads(false);
    AdManager& manager = addManager(h);
    h.step();
    // Drops the set-up calls, so the empty list below speaks for the show requests alone.
    h.ads().clearCalls();

    manager.ShowInterstitial();
    manager.ShowRewarded();
    manager.ShowLoadingInterstitial();
    h.step(2);

    EXPECT_TRUE(h.ads().calls().empty()) << "no show and no new load";
    EXPECT_FALSE(manager.isRewardedAvailable());
}

TEST(AdManager, ShowRequestsShowLoadedAdsOfTheirUnit) {
    Harness h(options());
    AdManager& manager = addManager(h);
    // Creation loads only the ordinary interstitial and the rewarded ad; the loading unit has to
    // be requested.
    manager.RequestLoadingInterstitial();
    h.step();
    EXPECT_TRUE(manager.isRewardedAvailable());

    manager.ShowInterstitial();
    manager.ShowRewarded();
    manager.ShowLoadingInterstitial();

    EXPECT_TRUE(h.ads().isShowing("inter"));
    EXPECT_TRUE(h.ads().isShowing("rewarded"));
    EXPECT_TRUE(h.ads().isShowing("loading"));
    // The ordinary and the loading interstitial go through the same SDK call with different units,
    // hence two.
    EXPECT_EQ(h.ads().count("showInterstitial"), 2);
    EXPECT_EQ(h.ads().count("showRewarded"), 1);
}

TEST(AdManager, FailedLoadIsRetriedThreeSecondsOfGameTimeLater) {
    struct Case {
        const char* load;
        const char* unit;
    };
    for (const Case& c : {Case{"loadInterstitial", "inter"}, Case{"loadRewarded", "rewarded"}}) {
        SCOPED_TRACE(c.load);
        Harness h(options());
        // Two failures cover the first load and its first retry, so the third load is the one that
        // fills.
        h.ads().failNextLoads(c.unit, 2);
        addManager(h);
        h.step();  // the failure arrives

        // A paused game does not retry.
        h.runtime().clock().setTimeScale(0.0f);
        // Frames go by but game time stands still, so a retry timed in frames or real time would
        // show up here as a second load.
        h.step(600);
        EXPECT_EQ(h.ads().count(c.load, c.unit), 1);
        h.runtime().clock().setTimeScale(1.0f);

        // 2.9 s and then 0.2 s more bracket the 3 s delay: no retry at 2.9, one by 3.1.
        h.stepSeconds(2.9);
        EXPECT_EQ(h.ads().count(c.load, c.unit), 1);
        h.stepSeconds(0.2);
        EXPECT_EQ(h.ads().count(c.load, c.unit), 2);

        // The retry failed too: another one 3 s after that failure, then the load fills.
        h.stepSeconds(2.8);
        EXPECT_EQ(h.ads().count(c.load, c.unit), 2);
        // The first retry goes out about 3.0 s in and its failure starts a new wait, due shortly
        // after 6.0 s. The steps so far reach 3.1 + 2.8 = 5.9 s, and this one reaches 6.1 s.
        h.stepSeconds(0.2);
        EXPECT_EQ(h.ads().count(c.load, c.unit), 3);
        // Long enough for three more retries, so a timer left running after the successful load
        // would be noticed.
        h.stepSeconds(10.0);
        EXPECT_EQ(h.ads().count(c.load, c.unit), 3);
    }
}

TEST(AdManager, ClosedOrUndisplayableAdIsReplacedAtOnce) {
    struct Case {
        const char* what;
        bool fill;
        std::function<void(Harness&, AdManager&)> act;
        const char* load;
        const char* unit;
    };
    // With nothing filled, the SDK fails to display whatever it is asked to show.
    const Case cases[] = {
        {"interstitial closed", true,
         [](Harness& h, AdManager& m) {
             m.ShowInterstitial();
             h.ads().closeAd("inter");
         },
         "loadInterstitial", "inter"},
        {"rewarded closed", true,
         [](Harness& h, AdManager& m) {
             m.ShowRewarded();
             h.ads().closeAd("rewarded");
         },
         "loadRewarded", "rewarded"},
        {"interstitial failed to display", false, [](Harness& h, AdManager&) { h.ads().showInterstitial("inter"); },
         "loadInterstitial", "inter"},
        {"rewarded failed to display", false, [](Harness& h, AdManager&) { h.ads().showRewarded("rewarded"); },
         "loadRewarded", "rewarded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h(options());
        // Must precede addManager: the loads sent at creation decide whether there is an ad to
        // show and close.
        h.ads().setFillLoads(c.fill);
        AdManager& manager = addManager(h);
        h.step();
        c.act(h, manager);
        // Read after the act but before the step that delivers its event, so the difference is
        // exactly the replacement load, whatever the set-up had already asked for.
        const int before = h.ads().count(c.load, c.unit);
        h.step();
        EXPECT_EQ(h.ads().count(c.load, c.unit), before + 1);
    }
}

TEST(AdManager, LoadingInterstitialClosedOrFailedReloadsTheOrdinaryUnit) {
    Harness h(options());
    AdManager& manager = addManager(h);
    manager.RequestLoadingInterstitial();
    h.step();
    manager.ShowLoadingInterstitial();
    ASSERT_TRUE(h.ads().isShowing("loading"));

    h.ads().closeAd("loading");
    h.step();
    // One load from the set-up and one in answer to the close.
    EXPECT_EQ(h.ads().count("loadInterstitial", "inter"), 2);
    // Still only the explicit request: closing the loading ad does not fetch another of its own
    // unit.
    EXPECT_EQ(h.ads().count("loadInterstitial", "loading"), 1);

    h.ads().failNextLoads("loading", 1);
    manager.RequestLoadingInterstitial();
    h.step();
    // Just past the 3 s retry delay that starts when the failure arrives.
    h.stepSeconds(3.1);
    EXPECT_EQ(h.ads().count("loadInterstitial", "inter"), 3);
    // The two explicit requests and no more; the retry went to the ordinary unit, whose count rose
    // from 2 to 3.
    EXPECT_EQ(h.ads().count("loadInterstitial", "loading"), 2);
}

TEST(AdManager, RewardCallsEachSubscriberOnceInOrderUntilItLeaves) {
    Harness h(options());
    addManager(h);
    std::vector<std::string> heard;
    // The event is static, so subscribing needs no manager. The returned Subscription holds the
    // listener in place until it is reset, and must outlive the rewards it should hear.
    host::Subscription first = AdManager::OnRewardedVideoCompleted.subscribe([&] { heard.push_back("first"); });
    host::Subscription second = AdManager::OnRewardedVideoCompleted.subscribe([&] { heard.push_back("second"); });

    h.ads().grantReward("rewarded");
    h.step();
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "second"}));

    first.reset();
    h.ads().grantReward("rewarded");
    h.step();
    // The list keeps growing across rewards: two entries from the first, then one from the only
    // listener left.
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "second", "second"}));

    second.reset();
    h.ads().grantReward("rewarded");
    h.step();
    // The third reward finds no listener and adds nothing.
    EXPECT_EQ(heard.size(), 3u);
}

TEST(AdManager, SplashAdAskedEveryFrameShowsOnce) {
    Harness h(options());
    AdManager& manager = addManager(h);
    for (int i = 0; i < 120; ++i) {
        manager.ShowSplashAd();
        h.step();
    }
    // All 120 requests reach the splash service, which shows the ad for one of them; the manager
    // itself does not hold repeats back.
    EXPECT_EQ(h.splash().calls(), 120);
    EXPECT_EQ(h.splash().shown(), 1);
    EXPECT_EQ(h.splash().appId(), "splash-app");
}

TEST(AdManager, RateUsAndMoreFunOpenTheirAddresses) {
    struct Case {
        const char* storeAddress;
        const char* rateUs;
    };
    // No slash, one slash and two slashes at the end of the store address must all give the same
    // link, with a single slash before the path.
    const Case cases[] = {
        {"https://shop.example.org", "https://shop.example.org/store/apps/details?id=com.studio.reef"},
        {"https://shop.example.org/", "https://shop.example.org/store/apps/details?id=com.studio.reef"},
        {"https://shop.example.org//", "https://shop.example.org/store/apps/details?id=com.studio.reef"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storeAddress);
        Harness h(options());
        h.writeContent("config/settings.json", std::string(R"({"applicationId": "com.studio.reef", "storeAddress": ")") +
                                                   c.storeAddress + R"("})");
        // The settings were written after the harness started, so it is restarted to take them up
        // before the manager is created.
        h.restart();
        AdManager& manager = addManager(h);

        manager.RateUs();
        manager.MoreFun();

        // The order follows the two calls above; the second address is the moreFun value from
        // addManager, opened unchanged.
        EXPECT_EQ(h.opener().opened(), (std::vector<std::string>{c.rateUs, "https://games.example.com/more"}));
    }
}

TEST(AdManager, SecondManagerInALaterSceneLeavesAndStopsListening) {
    Harness h(options());
    h.writeContent("scenes/Boot.json", std::string(R"({"objects": [{"name": "Ads", "components": [
        {"type": "AdManager", "sdkKey": "first-key", "splashAppID": "first", )") +
                                           kManagerUnits + "}]}]}");
    // Key and splash id differ from the first scene's, so the checks below can tell which manager
    // made a call; the ad units are the same on purpose.
    h.writeContent("scenes/MainMenu.json", std::string(R"({"objects": [{"name": "Ads", "components": [
        {"type": "AdManager", "sdkKey": "second-key", "splashAppID": "second", )") +
                                               kManagerUnits + R"(}]}, {"name": "Menu"}]})");
    ASSERT_TRUE(h.loadScene("Boot")) << (h.log().empty() ? "" : h.log().back());
    AdManager* first = AdManager::Instance();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(h.loadScene("MainMenu")) << (h.log().empty() ? "" : h.log().back());

    EXPECT_EQ(allManagers(h), std::vector<AdManager*>{first});
    EXPECT_EQ(AdManager::Instance(), first);
    EXPECT_NE(h.runtime().find("/Menu"), nullptr);
    // The second one still set the SDK up before it went.
    EXPECT_EQ(h.ads().count("setSdkKey"), 2);
    // The SDK is left with the key it was given last, although the manager that gave it is gone.
    EXPECT_EQ(h.ads().sdkKey(), "second-key");
    EXPECT_EQ(h.ads().count("initialize"), 2);
    EXPECT_EQ(h.ads().count("loadInterstitial", "inter"), 2);
    EXPECT_EQ(h.ads().count("loadRewarded", "rewarded"), 2);
    EXPECT_EQ(h.ads().count("createBanner", "banner"), 2);

    int rewards = 0;
    host::Subscription sub = AdManager::OnRewardedVideoCompleted.subscribe([&] { ++rewards; });
    h.ads().grantReward("rewarded");
    h.step();
    // A duplicate still listening would raise the event a second time and make this 2.
    EXPECT_EQ(rewards, 1);

    // Cleared so that the count below holds only the reload after this close; two listening
    // managers would make it 2.
    h.ads().clearCalls();
    first->ShowInterstitial();
    h.ads().closeAd("inter");
    h.step();
    EXPECT_EQ(h.ads().count("loadInterstitial", "inter"), 1);

    first->ShowSplashAd();
    // The surviving manager keeps its own splash id and takes nothing from the duplicate.
    EXPECT_EQ(h.splash().appId(), "first");
}

// The duplicate lives through the frame that loads its scene, and that frame delivers what
// the SDK queued the frame before.
TEST(AdManager, EventsQueuedBeforeASceneWithADuplicateReachOnlyTheRegisteredManager) {
    Harness h(options());
    h.writeContent("scenes/Boot.json", std::string(R"({"objects": [{"name": "Ads", "components": [
        {"type": "AdManager", "sdkKey": "first-key", )") +
                                           kManagerUnits + "}]}]}");
    h.writeContent("scenes/MainMenu.json", std::string(R"({"objects": [{"name": "Ads", "components": [
        {"type": "AdManager", "sdkKey": "second-key", )") +
                                               kManagerUnits + "}]}]}");
    ASSERT_TRUE(h.loadScene("Boot")) << (h.log().empty() ? "" : h.log().back());
    AdManager* first = AdManager::Instance();
    ASSERT_NE(first, nullptr);
    first->ShowRewarded();
    ASSERT_TRUE(h.ads().isShowing("rewarded"));
    int rewards = 0;
    host::Subscription sub = AdManager::OnRewardedVideoCompleted.subscribe([&] { ++rewards; });

    // The player finishes the video and closes it in the frame before the load.
    h.ads().grantReward("rewarded");
    // No step follows the reward and the close, so both are still queued when the next scene loads
    // and are delivered while the duplicate is alive.
    h.ads().closeAd("rewarded");
    // The baseline is taken before the load, with the replacement for the closed video still to
    // come.
    const int loadsBefore = h.ads().count("loadRewarded", "rewarded");
    ASSERT_TRUE(h.loadScene("MainMenu")) << (h.log().empty() ? "" : h.log().back());
    h.step();

    // If the duplicate also handled the queued reward, subscribers would hear it twice.
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(allManagers(h), std::vector<AdManager*>{first});
    // One load for the closed video, one from the duplicate's own set-up.
    EXPECT_EQ(h.ads().count("loadRewarded", "rewarded"), loadsBefore + 2);
}

TEST(AdManager, InstanceRegistersAManagerItFindsAndKeepsItsObject) {
    Harness h(options());
    // EarlyCaller is listed before AdManager on the same object, so its onCreate runs first and
    // Instance() has to find a manager that has not registered itself yet.
    h.writeContent("scenes/Boot.json", R"({"objects": [{"name": "Ads", "components": [
        {"type": "EarlyCaller"}, {"type": "AdManager", "sdkKey": "k"}]}]})");
    h.writeContent("scenes/MainMenu.json", R"({"objects": [{"name": "Menu"}]})");
    ASSERT_TRUE(h.loadScene("Boot")) << (h.log().empty() ? "" : h.log().back());
    host::SceneObject* ads = h.runtime().find("/Ads");
    ASSERT_NE(ads, nullptr);
    AdManager* manager = ads->getComponent<AdManager>();
    EXPECT_EQ(ads->getComponent<EarlyCaller>()->found, manager);

    ASSERT_TRUE(h.loadScene("MainMenu"));
    h.step();
    // Registering through Instance() must also keep the object across loads; otherwise it would
    // leave with its scene.
    EXPECT_EQ(allManagers(h), std::vector<AdManager*>{manager});
    EXPECT_EQ(AdManager::Instance(), manager);
    // Being found early neither skips the manager's own set-up nor runs it twice.
    EXPECT_EQ(h.ads().count("setSdkKey", "k"), 1);
}

TEST(AdManager, InstanceIsNullWhenNoManagerExists) {
    // Asked before the Harness is built, so there is no runtime to search and the call must cope
    // with that.
    EXPECT_EQ(AdManager::Instance(), nullptr) << "no runtime";

    Harness h(options());
    EXPECT_EQ(AdManager::Instance(), nullptr);

    AdManager& manager = addManager(h);
    ASSERT_EQ(AdManager::Instance(), &manager);
    h.runtime().remove(manager.object());
    // Removal takes effect at the end of the frame, so a step is needed before the manager is gone
    // and Instance() has to forget it.
    h.step();
    EXPECT_EQ(AdManager::Instance(), nullptr);
}

}  // namespace
