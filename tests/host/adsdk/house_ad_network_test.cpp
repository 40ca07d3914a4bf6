/*
 * Drives the house ad network without a window. The Screen helper feeds it input and frame times,
 * then reads back the drawing commands of the last frame and the events sent so far. Loads are
 * answered and overlays advance only as frames run, so a test makes a call, runs frames and then
 * looks. Time is whatever seconds the test passes in, which makes each countdown exact. Later
 * tests take the settings from files and turn SDL events into input through the shipped mapping.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/adsdk/close_button.h"
#include "host/adsdk/house_ad_network.h"
#include "host/data/json_file.h"
#include "host/input/input.h"
#include "host/input/sdl_input.h"
#include "host/ui/gui.h"
#include "host/util/event.h"
#include "host/util/log.h"

namespace {

using host::BannerPosition;
using host::Gui;
using host::HouseAdNetwork;
using host::HouseAdSettings;
using host::ScreenRect;
using Lines = std::vector<std::string>;

// Every load succeeds, and the times are whole seconds so that frames of 0.25 s land on them
// exactly. Tests change single fields of the returned copy.
HouseAdSettings quick() {
    HouseAdSettings s;
    s.fillRate = 1.0f;
    s.loadLatencySeconds = 1.0f;
    s.rewardCountdownSeconds = 3.0f;
    s.splashSeconds = 2.0f;
    s.closeAfterSeconds = 1.0f;
    s.closeButtons = {"Back"};
    return s;
}

// The network on a 1280x720 screen, with every event written down as "event unit [extra]".
struct Screen {
    // listen() runs in the constructor's body, when events and subs, declared further down,
    // already exist.
    explicit Screen(HouseAdSettings settings = quick()) : net(std::move(settings)) { listen(); }
    explicit Screen(std::filesystem::path settingsFile) : net(std::move(settingsFile)) { listen(); }

    // The handlers keep this Screen's address, so a Screen must stay where it was built.
    void listen() {
        auto& e = net.events();
        const auto unitOnly = [this](const char* name) {
            return [this, name](const std::string& unit) { events.push_back(std::string(name) + " " + unit); };
        };
        const auto withCode = [this](const char* name) {
            return [this, name](const std::string& unit, int code) {
                events.push_back(std::string(name) + " " + unit + " " + std::to_string(code));
            };
        };
        subs.push_back(e.interstitialLoaded.subscribe(unitOnly("interstitialLoaded")));
        subs.push_back(e.interstitialLoadFailed.subscribe(withCode("interstitialLoadFailed")));
        subs.push_back(e.interstitialDisplayFailed.subscribe(withCode("interstitialDisplayFailed")));
        subs.push_back(e.interstitialHidden.subscribe(unitOnly("interstitialHidden")));
        subs.push_back(e.rewardedLoaded.subscribe(unitOnly("rewardedLoaded")));
        subs.push_back(e.rewardedLoadFailed.subscribe(withCode("rewardedLoadFailed")));
        subs.push_back(e.rewardedDisplayFailed.subscribe(withCode("rewardedDisplayFailed")));
        subs.push_back(e.rewardedDisplayed.subscribe(unitOnly("rewardedDisplayed")));
        subs.push_back(e.rewardedClicked.subscribe(unitOnly("rewardedClicked")));
        subs.push_back(e.rewardedHidden.subscribe(unitOnly("rewardedHidden")));
        subs.push_back(e.rewardReceived.subscribe([this](const std::string& unit, const std::string& label, int amount) {
            events.push_back("rewardReceived " + unit + " " + label + " " + std::to_string(amount));
        }));
    }

    // One frame as the runtime runs it: input edges, the network's GUI, then its events.
    void frame(float realSeconds = 0.25f) {
        // Key, button and pointer states are set before frame() is called, so that this call can
        // turn the changes into edges for the network.
        input.beginFrame();
        // Leaves only the commands of the current frame, so the drew... checks speak of the last
        // frame run.
        gui.clear();
        net.onGui(gui, input, realSeconds);
        // Comes after onGui so that an answer falling due in this frame is also delivered in it.
        net.dispatchEvents();
    }
    // Rounds up to whole steps: 1 s makes four frames of 0.25 s, 0.6 s makes three. The 1e-4 stops
    // a rounding error in t from adding one more.
    void frames(float realSeconds, float step = 0.25f) {
        for (float t = 0.0f; t < realSeconds - 1e-4f; t += step) frame(step);
    }
    // Press and release take a frame each, so a click moves the ad on by 0.5 s. pressEscape() and
    // pressButton() cost the same, and the countdown tests reckon with it.
    void click(glm::vec2 at) {
        input.setPointer(at, true);
        frame();
        input.setPointer(at, false);
        frame();
    }
    void pressEscape() {
        input.setKey("escape", true);
        frame();
        input.setKey("escape", false);
        frame();
    }
    void pressButton(const std::string& name) {
        input.setButton(name, true);
        frame();
        input.setButton(name, false);
        frame();
    }
    void loadAndShowInterstitial(const std::string& unit) {
        net.loadInterstitial(unit);
        // Just covers the 1 s load latency of quick(); with a longer one the show would fail as
        // not ready.
        frames(1.0f);
        net.showInterstitial(unit);
        frame();
    }

    [[nodiscard]] bool drewText(const std::string& text) const {
        for (const auto& c : gui.commands())
            if (c.kind == Gui::Command::Kind::Text && c.text == text) return true;
        return false;
    }
    // Only a rect of exactly the screen's size counts, so a banner strip does not.
    [[nodiscard]] bool coveredScreen() const {
        for (const auto& c : gui.commands())
            if (c.kind == Gui::Command::Kind::Rect && c.rect == ScreenRect{0, 0, 1280, 720}) return true;
        return false;
    }
    // Returns copies, which stay valid when the next frame clears the list.
    [[nodiscard]] std::vector<Gui::Command> rects() const {
        std::vector<Gui::Command> out;
        for (const auto& c : gui.commands())
            if (c.kind == Gui::Command::Kind::Rect) out.push_back(c);
        return out;
    }
    [[nodiscard]] glm::vec2 closeButtonCentre() const {
        // Asks the network for its own button rect, so the clicks follow if the layout changes.
        const ScreenRect r = HouseAdNetwork::closeButtonRect(1280, 720);
        return {r.x + r.width / 2, r.y + r.height / 2};
    }
    [[nodiscard]] bool drewRects(const std::vector<ScreenRect>& wanted) const {
        const auto drawn = rects();
        // An empty list counts as not drawn, since all_of would accept it. The rects must match
        // exactly, but others may be drawn around them.
        return !wanted.empty() && std::all_of(wanted.begin(), wanted.end(), [&](const ScreenRect& w) {
            return std::any_of(drawn.begin(), drawn.end(), [&](const Gui::Command& c) { return c.rect == w; });
        });
    }
    // The button's place holds the cross once it closes, and the seconds left before.
    [[nodiscard]] bool drewClose() const {
        // The cross is rebuilt with the same functions and box as the network is expected to use,
        // and both strokes have to be there.
        const auto strokes = host::closeCrossStrokes(HouseAdNetwork::closeButtonRect(1280, 720));
        return drewRects(host::strokeSquares(strokes[0])) && drewRects(host::strokeSquares(strokes[1]));
    }
    [[nodiscard]] bool drewCount(int seconds) const {
        return drewRects(host::countDigitBars(seconds, HouseAdNetwork::closeButtonRect(1280, 720)));
    }

    HouseAdNetwork net;
    Gui gui{1280, 720};
    host::Input input;
    Lines events;
    // Declared last and so destroyed first: the subscriptions end before the list they write to
    // and the network they belong to.
    std::vector<host::Subscription> subs;
};

TEST(HouseAdNetwork, LoadsAnswerAfterTheirLatencyByFillRateAndForcedFailures) {
    struct Case {
        const char* name;
        float fillRate;
        int failFirstLoads;
        Lines answers;  // of three loads in a row
    };
    const Case cases[] = {
        {"always fills", 1.0f, 0, {"interstitialLoaded a", "interstitialLoaded a", "interstitialLoaded a"}},
        {"never fills", 0.0f, 0,
         {"interstitialLoadFailed a 204", "interstitialLoadFailed a 204", "interstitialLoadFailed a 204"}},
        {"two forced failures", 1.0f, 2, {"interstitialLoadFailed a 204", "interstitialLoadFailed a 204", "interstitialLoaded a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HouseAdSettings s = quick();
        s.fillRate = c.fillRate;
        // Forced failures come before the fill rate has its say: with a rate of 1 and two forced
        // failures, only the third load succeeds.
        s.failFirstLoads = c.failFirstLoads;
        Screen screen(s);
        // The same unit is loaded again even when it is already ready, and each load still gets
        // its own answer.
        for (int i = 0; i < 3; ++i) {
            screen.net.loadInterstitial("a");
            screen.frames(0.75f);
            EXPECT_EQ(screen.events.size(), static_cast<std::size_t>(i)) << "no answer before the latency";
            // 0.75 s and 0.25 s add up to the latency of 1 s, so the answer is due in this very
            // frame.
            screen.frames(0.25f);
            ASSERT_EQ(screen.events.size(), static_cast<std::size_t>(i + 1));
        }
        EXPECT_EQ(screen.events, c.answers);
        // Readiness follows the last answer.
        EXPECT_EQ(screen.net.isInterstitialReady("a"), c.answers.back() == "interstitialLoaded a");
        EXPECT_FALSE(screen.net.isRewardedReady("a")) << "readiness is per kind";
    }
}

TEST(HouseAdNetwork, TheSameSeedFillsTheSameLoads) {
    const auto outcomes = [](std::uint32_t seed) {
        HouseAdSettings s = quick();
        s.fillRate = 0.5f;
        s.seed = seed;
        Screen screen(s);
        // All the loads wait side by side and fall due together, so one second is enough for 24
        // answers.
        for (int i = 0; i < 24; ++i) screen.net.loadRewarded("r");
        screen.frames(1.0f);
        return screen.events;
    };
    const Lines first = outcomes(11);
    EXPECT_EQ(first, outcomes(11));
    // The seeds are fixed, so the result is the same on each run of the test and does not hang on
    // luck.
    EXPECT_NE(first, outcomes(12));
    const auto filled = std::count(first.begin(), first.end(), "rewardedLoaded r");
    // About 12 of 24 should fill. The bounds, 5 to 19, only catch a rate that is ignored or badly
    // skewed.
    EXPECT_GT(filled, 4);
    EXPECT_LT(filled, 20);
}

TEST(HouseAdNetwork, BannerStripSitsAtItsPositionInItsColourWhileShown) {
    struct Case {
        BannerPosition position;
        float x, y;
    };
    // A 640x64 strip on a 1280x720 screen.
    const Case cases[] = {
        {BannerPosition::TopLeft, 0, 0},        {BannerPosition::TopCenter, 320, 0},
        {BannerPosition::TopRight, 640, 0},     {BannerPosition::Centered, 320, 328},
        {BannerPosition::BottomLeft, 0, 656},   {BannerPosition::BottomCenter, 320, 656},
        {BannerPosition::BottomRight, 640, 656},
    };
    const glm::vec4 black{0, 0, 0, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.position));
        Screen screen;
        screen.net.createBanner("b", c.position);
        screen.net.setBannerBackgroundColor("b", black);
        screen.frame();
        EXPECT_TRUE(screen.rects().empty()) << "created, not yet shown";
        screen.net.showBanner("b");
        screen.frame();
        ASSERT_EQ(screen.rects().size(), 1u);
        // Centring gives x = (1280 - 640) / 2 = 320 and y = (720 - 64) / 2 = 328; the bottom row
        // starts at 720 - 64 = 656.
        EXPECT_EQ(screen.rects()[0].rect, (ScreenRect{c.x, c.y, 640, 64}));
        EXPECT_EQ(screen.rects()[0].color, black);
        EXPECT_TRUE(screen.drewText(HouseAdNetwork::kTitle));
        EXPECT_TRUE(screen.net.coversPointerAt({c.x + 10, c.y + 10})) << "a press on the strip is the ad's";
        // 70 pixels down is 6 below the strip, which is 64 high, so the press belongs to the game.
        EXPECT_FALSE(screen.net.coversPointerAt({c.x + 10, c.y + 70}));
        screen.net.hideBanner("b");
        screen.frame();
        EXPECT_TRUE(screen.rects().empty());
        // Hiding must also give the pointer back, or an unseen strip would swallow presses.
        EXPECT_FALSE(screen.net.coversPointerAt({c.x + 10, c.y + 10}));
    }
}

TEST(HouseAdNetwork, BannerCallsForAnUncreatedUnitDoNothing) {
    Screen screen;
    screen.net.setBannerBackgroundColor("nobody", {1, 0, 0, 1});
    screen.net.showBanner("nobody");
    screen.net.hideBanner("nobody");
    screen.frame();
    // No command at all: the calls neither fail nor create a banner on the way.
    EXPECT_TRUE(screen.gui.commands().empty());
}

TEST(HouseAdNetwork, InterstitialCoversTheScreenUntilClosedByItsButtonOrEscape) {
    for (bool byEscape : {false, true}) {
        SCOPED_TRACE(byEscape ? "escape" : "close button");
        Screen screen;
        screen.loadAndShowInterstitial("i");
        EXPECT_EQ(screen.net.overlay(), HouseAdNetwork::Overlay::Interstitial);
        EXPECT_TRUE(screen.coveredScreen());
        EXPECT_TRUE(screen.drewText(HouseAdNetwork::kTitle));
        // Lets the count of 1 s run out; until then the cross is not drawn and the ad cannot be
        // closed.
        screen.frames(1.0f);
        EXPECT_TRUE(screen.drewClose());
        EXPECT_FALSE(screen.net.isInterstitialReady("i")) << "a shown ad is used up";
        EXPECT_TRUE(screen.net.coversPointerAt(screen.closeButtonCentre())) << "closing it never fires in the game";

        screen.click({640, 360});
        EXPECT_EQ(screen.net.overlay(), HouseAdNetwork::Overlay::Interstitial) << "a click beside the button";
        if (byEscape) {
            screen.pressEscape();
        } else {
            screen.click(screen.closeButtonCentre());
        }
        EXPECT_EQ(screen.net.overlay(), HouseAdNetwork::Overlay::None);
        EXPECT_FALSE(screen.coveredScreen());
        // Once the ad is gone, the middle of the screen is the game's again.
        EXPECT_FALSE(screen.net.coversPointerAt({640, 360}));
        EXPECT_EQ(screen.events, (Lines{"interstitialLoaded i", "interstitialHidden i"}));
    }
}

TEST(HouseAdNetwork, RewardedVideoGrantsAfterItsCountdownAndOnlyThenCloses) {
    Screen screen;
    screen.net.loadRewarded("r");
    screen.frames(1.0f);
    screen.net.showRewarded("r");
    screen.frame();
    // The first frame already uses 0.25 s; the 2.75 s left are rounded up to 3.
    EXPECT_TRUE(screen.drewText("Reward in 3 s"));
    EXPECT_FALSE(screen.drewClose()) << "no close button during the countdown";
    EXPECT_TRUE(screen.drewCount(3));
    // Escape and the close button have no effect yet, but take 0.5 s each. The click on the ad's
    // middle below is the one reported as rewardedClicked.
    screen.pressEscape();
    screen.click(screen.closeButtonCentre());
    EXPECT_EQ(screen.net.overlay(), HouseAdNetwork::Overlay::Rewarded);
    screen.click({640, 360});
    EXPECT_TRUE(screen.drewText("Reward in 2 s"));  // 1.75 s gone, rounded up

    // Brings the ad to 2.75 s, a frame short of its 3 s, so there must be no reward yet.
    screen.frames(1.0f);
    EXPECT_EQ(screen.events, (Lines{"rewardedLoaded r", "rewardedDisplayed r", "rewardedClicked r"}));
    screen.frames(0.25f);
    EXPECT_TRUE(screen.drewText("Reward granted: 1 coins"));
    EXPECT_TRUE(screen.drewClose());
    screen.click(screen.closeButtonCentre());
    EXPECT_EQ(screen.net.overlay(), HouseAdNetwork::Overlay::None);
    // The order matters to a listener: the reward arrives before the ad is reported hidden.
    EXPECT_EQ(screen.events, (Lines{"rewardedLoaded r", "rewardedDisplayed r", "rewardedClicked r",
                                    "rewardReceived r coins 1", "rewardedHidden r"}));
}

TEST(HouseAdNetwork, AShowThatCannotDisplayFailsAndKeepsTheOtherAdReady) {
    Screen screen;
    // Leaves a failure event behind, which the clear() below drops; it must not disturb the loads
    // that follow.
    screen.net.showInterstitial("never-loaded");
    screen.frame();
    screen.net.loadInterstitial("i");
    screen.net.loadRewarded("r");
    screen.frames(1.0f);
    screen.net.showRewarded("r");
    screen.frame();
    screen.events.clear();

    screen.net.showInterstitial("i");
    screen.frame();
    // -2 is the answer when another overlay is up, -1 when the unit is not loaded, as the next
    // test shows.
    EXPECT_EQ(screen.events, (Lines{"interstitialDisplayFailed i -2"}));
    EXPECT_EQ(screen.net.overlay(), HouseAdNetwork::Overlay::Rewarded);
    // A refused show does not use up the loaded ad, so it can be shown later without a new load.
    EXPECT_TRUE(screen.net.isInterstitialReady("i"));

    // Runs the countdown out so that Escape works; the interstitial kept ready then shows at once.
    screen.frames(3.0f);
    screen.pressEscape();
    screen.net.showInterstitial("i");
    screen.frame();
    EXPECT_EQ(screen.net.overlay(), HouseAdNetwork::Overlay::Interstitial);
}

TEST(HouseAdNetwork, NotReadyShowFailsToDisplay) {
    Screen screen;
    screen.net.showInterstitial("i");
    screen.net.showRewarded("r");
    screen.frame();
    // Both failures wait for the next dispatch and arrive in the order of the calls.
    EXPECT_EQ(screen.events, (Lines{"interstitialDisplayFailed i -1", "rewardedDisplayFailed r -1"}));
    EXPECT_FALSE(screen.coveredScreen());
}

TEST(HouseAdNetwork, SplashShowsOnceForItsSecondsWhateverTheCalls) {
    Screen screen;
    auto splash = screen.net.makeSplashSdk();
    int framesShown = 0;
    for (int i = 0; i < 60; ++i) {  // fifteen seconds of asking every frame
        // Asking again on each frame must neither restart the running splash nor bring it back
        // after its time.
        splash->showSplash("app");
        screen.frame();
        if (screen.net.overlay() == HouseAdNetwork::Overlay::Splash) {
            ++framesShown;
            EXPECT_TRUE(screen.coveredScreen());
        }
    }
    EXPECT_EQ(framesShown, 8);  // its first frame, then two seconds of 0.25 s frames, the last one gone
    EXPECT_EQ(screen.net.overlay(), HouseAdNetwork::Overlay::None);
}

TEST(HouseAdNetwork, SplashWaitsForAnAdOnScreenAndBlocksShowsWhileUp) {
    Screen screen;
    screen.loadAndShowInterstitial("i");
    // The request is held while the interstitial is up and is not repeated below, so the splash
    // has to come up by itself.
    screen.net.showSplash("app");
    screen.frame();
    EXPECT_EQ(screen.net.overlay(), HouseAdNetwork::Overlay::Interstitial);
    screen.frames(1.0f);
    // The two frames of the key press close the interstitial and bring up the splash.
    screen.pressEscape();
    EXPECT_EQ(screen.net.overlay(), HouseAdNetwork::Overlay::Splash);
    screen.net.loadInterstitial("i");
    // The load finishes behind the splash. With the frames of the key press and the one below, at
    // most 1.75 s of the splash's 2 s have passed, so the refusal is due to the overlay and not to
    // a missing ad.
    screen.frames(1.0f);
    screen.events.clear();
    screen.net.showInterstitial("i");
    screen.frame();
    EXPECT_EQ(screen.events, (Lines{"interstitialDisplayFailed i -2"}));
}

// A splash and an interstitial count down in the button's place; nothing the player does
// closes them before the count ends, and each way of closing works after it. A closed splash
// tells the game nothing, as one whose time runs out.
TEST(HouseAdNetwork, SplashAndInterstitialCloseOnlyAfterTheirCount) {
    enum class Way { Tap, Escape, NamedButton };
    for (bool splash : {true, false}) {
        for (Way way : {Way::Tap, Way::Escape, Way::NamedButton}) {
            SCOPED_TRACE(std::string(splash ? "splash, " : "interstitial, ") + std::to_string(static_cast<int>(way)));
            HouseAdSettings s = quick();
            // Long enough that the splash cannot run out during the test and be taken for a closed
            // one.
            s.splashSeconds = 10.0f;
            s.closeAfterSeconds = 2.0f;
            Screen screen(s);
            if (splash) {
                screen.net.showSplash("app");
                screen.frame();
            } else {
                screen.loadAndShowInterstitial("i");
                // Drops the answer to the load, so that only events of the show itself remain to
                // be compared.
                screen.events.clear();
            }
            const HouseAdNetwork::Overlay kind = splash ? HouseAdNetwork::Overlay::Splash : HouseAdNetwork::Overlay::Interstitial;
            ASSERT_EQ(screen.net.overlay(), kind);
            EXPECT_TRUE(screen.drewCount(2));
            EXPECT_FALSE(screen.drewClose());

            // 1.5 s of trying every way to close: the count goes on.
            screen.click(screen.closeButtonCentre());
            screen.pressEscape();
            screen.pressButton("Back");
            EXPECT_EQ(screen.net.overlay(), kind);
            // Less than a second is left and is rounded up, so the count reads 1 until the end.
            EXPECT_TRUE(screen.drewCount(1));
            EXPECT_FALSE(screen.drewCount(2));
            EXPECT_FALSE(screen.net.closable());

            screen.frames(0.5f);
            EXPECT_TRUE(screen.net.closable());
            EXPECT_TRUE(screen.drewClose());
            // The count never shows 0; the cross takes its place instead.
            EXPECT_FALSE(screen.drewCount(0));
            screen.click({640, 360});
            screen.pressButton("Zoom");  // a button the settings do not name
            EXPECT_EQ(screen.net.overlay(), kind) << "only the close button's ways close it";

            switch (way) {
                case Way::Tap: screen.click(screen.closeButtonCentre()); break;
                case Way::Escape: screen.pressEscape(); break;
                case Way::NamedButton: screen.pressButton("Back"); break;
            }
            EXPECT_EQ(screen.net.overlay(), HouseAdNetwork::Overlay::None);
            EXPECT_FALSE(screen.coveredScreen());
            // The interstitial reports that it was hidden, the splash reports nothing.
            EXPECT_EQ(screen.events, splash ? Lines{} : Lines{"interstitialHidden i"});
            if (splash) {
                screen.net.showSplash("app");
                screen.frame();
                EXPECT_EQ(screen.net.overlay(), HouseAdNetwork::Overlay::None) << "a splash shows once per run";
            }
        }
    }
}

TEST(HouseAdNetwork, NoCountShowsTheCloseButtonAtOnce) {
    HouseAdSettings s = quick();
    s.closeAfterSeconds = 0.0f;
    Screen screen(s);
    screen.net.showSplash("app");
    screen.frame();
    // With nothing to count, the cross is there in the splash's first frame, and Escape works
    // right after it.
    EXPECT_TRUE(screen.drewClose());
    screen.pressEscape();
    EXPECT_EQ(screen.net.overlay(), HouseAdNetwork::Overlay::None);
}

// The count and the closing buttons come from the network's file; a bad value there is one
// log line and the default.
TEST(HouseAdNetwork, CountAndCloseButtonsComeFromItsFile) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "reefguard_house_ad_count_test";
    std::filesystem::create_directories(dir);
    // In the second and third cases the count falls back to 2 and "Back" closes nothing, as no
    // button is named by default. In the last, the entry 3 costs one log line while the valid name
    // beside it is kept.
    struct Case {
        const char* json;
        int firstCount;       // the seconds the splash's first frame shows
        float closesAfter;    // seconds of 0.25 s frames until the close button shows
        bool padCloses;       // "Back" closes it
        std::size_t logLines;
    };
    const Case cases[] = {
        {R"({"closeAfterSeconds": 4, "closeButtons": ["Back"], "splashSeconds": 10})", 4, 4.0f, true, 0},
        {R"({"closeAfterSeconds": -1, "splashSeconds": 10})", 2, 2.0f, false, 1},
        {R"({"closeAfterSeconds": "soon", "closeButtons": "Back", "splashSeconds": 10})", 2, 2.0f, false, 2},
        {R"({"closeAfterSeconds": 1, "closeButtons": ["Back", 3], "splashSeconds": 10})", 1, 1.0f, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // The temporary stream closes at the end of the statement, so the whole text is on disk
        // before the network reads it.
        std::ofstream(dir / "ads.json") << c.json;
        Lines logged;
        host::Log log;
        log.setEchoToStderr(false);
        log.addSink([&](std::string_view line) { logged.emplace_back(line); });
        // Collects what is logged while the settings are read and the first frame runs. The
        // previous log has to be put back before this local one is destroyed at the end of the
        // pass, or the current log would dangle.
        host::Log* before = host::Log::setCurrent(&log);

        Screen screen(dir / "ads.json");
        screen.net.showSplash("app");
        screen.frame();
        host::Log::setCurrent(before);
        EXPECT_EQ(logged.size(), c.logLines);
        EXPECT_TRUE(screen.drewCount(c.firstCount));
        // The splash's first frame does not count towards its time. With a count of 4, 3.75 s of
        // further frames leave it closed to the player, and the next one opens it.
        screen.frames(c.closesAfter - 0.25f);
        EXPECT_FALSE(screen.net.closable());
        screen.frame();
        EXPECT_TRUE(screen.net.closable());
        screen.pressButton("Back");
        // The splash lasts 10 s against a count of at most 4, so if it is gone, the button closed
        // it.
        EXPECT_EQ(screen.net.overlay(), c.padCloses ? HouseAdNetwork::Overlay::None : HouseAdNetwork::Overlay::Splash);
    }
    std::filesystem::remove_all(dir);
}

// The shipped ad settings through the shipped controls: the pad's B and Escape close a splash
// once its count is over, and not before; Z, the zoom's key, never does.
TEST(HouseAdNetwork, ShippedAdClosesOnThePadsBOrEscapeAfterItsCount) {
    const std::filesystem::path content = REEFGUARD_SOURCE_CONTENT_DIR;
    const host::InputMapping mapping = host::InputMapping::load(content);
    // Events are filled in by hand, so no window, keyboard or pad is needed.
    const auto keyEvent = [](SDL_Keycode sym, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = sym;
        return e;
    };
    const auto padEvent = [](SDL_GameControllerButton button, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
        e.cbutton.which = 3;
        e.cbutton.button = static_cast<Uint8>(button);
        return e;
    };
    struct Way {
        const char* what;
        SDL_Event down, up;
        bool closes;
    };
    const Way ways[] = {
        {"the pad's B", padEvent(SDL_CONTROLLER_BUTTON_B, true), padEvent(SDL_CONTROLLER_BUTTON_B, false), true},
        {"Escape", keyEvent(SDLK_ESCAPE, true), keyEvent(SDLK_ESCAPE, false), true},
        {"Z", keyEvent(SDLK_z, true), keyEvent(SDLK_z, false), false},
    };
    constexpr float kFrame = 0.05f;
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        Screen screen(content / "config" / "ads.json");
        // A new mapper and Screen for each way, so nothing held down or already shown carries
        // over.
        host::SdlInputMapper mapper(mapping);
        // Press and release go through separate frames, as the network must see the press as an
        // edge of its own.
        const auto press = [&] {
            for (const SDL_Event& e : {way.down, way.up}) {
                mapper.beginEvents(screen.input);
                mapper.handle(e, screen.input);
                screen.frame(kFrame);
            }
        };
        screen.net.showSplash("app");
        screen.frame(kFrame);
        const HouseAdSettings& shipped = screen.net.settings();
        // Without this margin the splash could run out by itself during the second press, which
        // lasts 0.1 s, and pass for closed.
        ASSERT_GT(shipped.splashSeconds, shipped.closeAfterSeconds + 0.5f) << "time to press after the count";
        press();
        EXPECT_EQ(screen.net.overlay(), HouseAdNetwork::Overlay::Splash) << "not during the count";
        // Follows whatever count the shipped file sets; 1000 frames, or 50 s, are only a limit
        // against an endless loop.
        for (int i = 0; i < 1000 && !screen.net.closable(); ++i) screen.frame(kFrame);
        ASSERT_TRUE(screen.net.closable());
        press();
        EXPECT_EQ(screen.net.overlay(), way.closes ? HouseAdNetwork::Overlay::None : HouseAdNetwork::Overlay::Splash);
    }
}

TEST(HouseAdSettings, BadValuesKeepTheirDefaultsWithAReason) {
    struct Case {
        const char* json;
        std::size_t problems;
    };
    // A document that is not an object is one problem, each bad value is one of its own, and an
    // absent key is none.
    const Case cases[] = {
        {R"([1, 2])", 1},
        {R"({"fillRate": 1.5})", 1},
        {R"({"fillRate": "most", "loadLatencySeconds": -1, "rewardLabel": 3})", 3},
        {R"({})", 0},
    };
    const HouseAdSettings defaults;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        std::vector<std::string> problems;
        const HouseAdSettings s = HouseAdSettings::fromJson(nlohmann::json::parse(c.json), &problems);
        EXPECT_EQ(problems.size(), c.problems);
        // A bad value is replaced by the default and not moved to the nearest limit.
        EXPECT_EQ(s.fillRate, defaults.fillRate);
        EXPECT_EQ(s.loadLatencySeconds, defaults.loadLatencySeconds);
        EXPECT_EQ(s.rewardLabel, defaults.rewardLabel);
    }
}

TEST(HouseAdSettings, ShippedFileReadsCleanAndAMissingOneGivesDefaults) {
    std::vector<std::string> problems;
    const auto shipped = std::filesystem::path(REEFGUARD_SOURCE_CONTENT_DIR) / "config" / "ads.json";
    const host::JsonFile file = host::readJsonFile(shipped);
    // Has to stop the test on failure, since the value is dereferenced below.
    ASSERT_TRUE(file.value) << file.error;
    const HouseAdSettings s = HouseAdSettings::fromJson(*file.value, &problems);
    EXPECT_TRUE(problems.empty());
    // At a rate of 0 the shipped game would never get an ad to show.
    EXPECT_GT(s.fillRate, 0.0f);

    const HouseAdSettings missing = host::readHouseAdSettings("/nonexistent/ads.json");
    EXPECT_EQ(missing.fillRate, HouseAdSettings{}.fillRate);
    // A network reading a missing file still answers loads.
    HouseAdNetwork net(std::filesystem::path("/nonexistent/ads.json"));
    int answers = 0;
    // Either answer counts, because whether the load fills depends on the default fill rate and
    // not on the missing file.
    auto loaded = net.events().interstitialLoaded.subscribe([&](const std::string&) { ++answers; });
    auto failed = net.events().interstitialLoadFailed.subscribe([&](const std::string&, int) { ++answers; });
    net.loadInterstitial("i");
    Gui gui(1280, 720);
    host::Input input;
    // One long frame of 5 s is meant to outlast the default latency, so the answer is due in the
    // dispatch that follows.
    net.onGui(gui, input, 5.0f);
    net.dispatchEvents();
    EXPECT_EQ(answers, 1);
}

}  // namespace
