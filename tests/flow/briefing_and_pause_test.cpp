/*
 * Checks four small pieces of match flow: the mission briefing panel, the typewriter text, the
 * pause tied to the cursor lock, and the keys that set the speed of time. Each fixture builds a
 * fresh runtime with the component under test, and the tests then drive it frame by frame through
 * input, clock and direct calls. The runtime's time scale links the last three: the cursor pause
 * and the time keys write it, and the typewriter's pauses are measured by it. The briefing instead
 * reads the current level from the Preferences singleton, which has to be set before the first
 * step.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/auto_type.h"
#include "flow/key_press_paused.h"
#include "flow/lock_cursor.h"
#include "flow/mission_ui.h"
#include "flow/preferences.h"
#include "host/ui/button.h"
#include "host/ui/pointer_router.h"
#include "host/ui/rect_transform.h"
#include "host/ui/text.h"
#include "support/game_harness.h"

namespace {

using game::AutoType;
using game::KeyPressPaused;
using game::LockCursor;
using game::MissionUI;
using game::Preferences;
using host::Platform;
using host::SceneObject;
using host::Text;
using host::testing::Harness;

// ---- briefing ----

struct Briefing {
    // The level goes into Preferences before the component exists, because the briefing is chosen
    // on the first frame. The panel starts hidden and the text starts as "unset", so both the
    // opening and the writing of the text can be seen.
    explicit Briefing(int level) : h(testsupport::gameOptions()) {
        Preferences::Instance().Level(level);
        host::Runtime& rt = h.runtime();
        SceneObject& p = rt.createObject("panelMission");
        p.setActive(false);
        panel = p.handle();
        text = &rt.createObject("txtMission", &p).addComponent<Text>([](Text& t) { t.text = "unset"; });
        ui = &rt.createObject("MissionUI").addComponent<MissionUI>([&](MissionUI& m) {
            m.panelMission = panel;
            m.txtMission = host::Handle<Text>(text);
            // Levels count from 1 and the list from 0, so level 2 shows entry 1, "Guard the
            // divers".
            m.missions = {"Clear the bay", "Guard the divers", "Hunt the great white"};
        });
    }
    Harness h;
    host::Handle<SceneObject> panel;
    Text* text = nullptr;
    MissionUI* ui = nullptr;
};

TEST(MissionUI, OpensOnTheLevelsBriefingAndItsButtonsCloseAndReopenIt) {
    Briefing b(2);
    b.h.step();
    EXPECT_TRUE(b.panel->activeSelf());
    EXPECT_EQ(b.text->text, "Guard the divers");
    EXPECT_EQ(b.h.runtime().clock().timeScale(), 1.0f) << "game play runs while the briefing is open";

    // Calls the method by its name, as a button bound in scene data would; the assertion fails if
    // the name is not known to the runtime.
    ASSERT_TRUE(b.h.runtime().call(*b.ui, "btnCloseBriefing"));
    EXPECT_FALSE(b.panel->activeSelf());
    ASSERT_TRUE(b.h.runtime().call(*b.ui, "btnOpenBriefing"));
    EXPECT_TRUE(b.panel->activeSelf());
    EXPECT_EQ(b.text->text, "Guard the divers");
}

// With three briefings, level 0 falls just before the list and level 4 just after it. The panel
// opens all the same and the text keeps its old value. Three frames are run to show that the
// message is not logged again on later ones.
TEST(MissionUI, ALevelWithoutABriefingOpensThePanelAndLogsOnce) {
    for (int level : {0, 4}) {
        SCOPED_TRACE(level);
        Briefing b(level);
        b.h.step(3);
        EXPECT_TRUE(b.panel->activeSelf());
        EXPECT_EQ(b.text->text, "unset");
        EXPECT_EQ(b.h.loggedCount("MissionUI: no briefing for level " + std::to_string(level)), 1);
    }
}

// Neither the panel nor the text is bound. There is nothing to compare: the test passes when
// opening, closing and stepping get through without a failure.
TEST(MissionUI, EmptyReferencesAreNoOps) {
    Harness h(testsupport::gameOptions());
    Preferences::Instance().Level(1);
    auto& ui = h.runtime().createObject("MissionUI").addComponent<MissionUI>([](MissionUI& m) { m.missions = {"Clear the bay"}; });
    h.step();
    ui.btnCloseBriefing();
    ui.btnOpenBriefing();
    h.step();
}

// ---- typewriter ----

// Frames of 0.125 s: a 0.2 s pause is over on the second frame after it starts.
struct Typist {
    // The frame length is set before the harness is built. 0.125 is exact in binary, so adding up
    // frames brings no rounding: one frame is short of 0.2 s and two make 0.25 s.
    Typist() : h([] {
          auto o = testsupport::gameOptions();
          o.frameDelta = 0.125f;
          return o;
      }()) {
        host::Runtime& rt = h.runtime();
        text = &rt.createObject("Text").addComponent<Text>([](Text& t) { t.text = "old"; });
        typist = &rt.createObject("AutoType").addComponent<AutoType>();
        h.step();
    }
    // The text after each of `frames` frames.
    std::vector<std::string> watch(int frames) {
        std::vector<std::string> seen;
        for (int i = 0; i < frames; ++i) {
            h.step();
            seen.push_back(text->text);
        }
        return seen;
    }
    // Relies on the typing routines being the sole work in this runtime's scheduler, so a pending
    // entry means that a message is still being typed.
    [[nodiscard]] bool typing() { return h.runtime().scheduler().pendingCount() > 0; }

    Harness h;
    Text* text = nullptr;
    AutoType* typist = nullptr;
};

TEST(AutoType, TypesOneCharacterThenAFramePlusTheLetterPauseForEach) {
    // Two characters each; the second message's are two- and three-byte sequences.
    struct Case {
        const char* message;
        const char* first;
    };
    // The typist must advance by whole UTF-8 sequences. Going byte by byte would show a broken
    // first character and take five turns for the second message instead of two.
    for (const Case& c : {Case{"ok", "o"}, Case{"\xC3\xA9\xE2\x80\x94", "\xC3\xA9"}}) {
        SCOPED_TRACE(c.message);
        Typist t;
        t.typist->typeText(t.text, c.message);
        EXPECT_EQ(t.text->text, c.first) << "the first character shows at once";
        // Frame 1 ends the one-frame wait; 0.2 s of game time is over on frame 3.
        EXPECT_EQ(t.watch(3), (std::vector<std::string>{c.first, c.first, c.message}));
        EXPECT_TRUE(t.typing());
        // The last character appeared on frame 3. Frame 4 ends its one-frame wait and the pause
        // runs over frames 5 and 6, so after these two frames the routine is still pending and one
        // more ends it.
        t.watch(2);
        EXPECT_TRUE(t.typing()) << "the last character still has its frame and pause";
        t.watch(1);
        EXPECT_FALSE(t.typing());
        EXPECT_EQ(t.text->text, c.message);
    }
}

// The one-frame wait passes even at scale 0, but the letter pause does not move. That is why two
// frames at normal speed are enough for the "b" afterwards, where an undisturbed run needs three.
TEST(AutoType, ThePauseIsGameTimeAndStandsStillAtScaleZero) {
    Typist t;
    t.typist->typeText(t.text, "ab");
    t.h.runtime().clock().setTimeScale(0.0f);
    t.watch(20);
    EXPECT_EQ(t.text->text, "a");
    t.h.runtime().clock().setTimeScale(1.0f);
    t.watch(2);
    EXPECT_EQ(t.text->text, "ab");
}

// The second call does not stop the first routine. Counted from that call, the first is one frame
// ahead: it adds "b" on frame 2 and "c" on frame 5, while the second adds "y" on frame 3. The
// shared text therefore grows from "x" to "xb", "xby" and "xbyc".
TEST(AutoType, ASecondCallClearsTheTextAndBothRoutinesAppend) {
    Typist t;
    t.typist->typeText(t.text, "abc");
    t.watch(1);
    t.typist->typeText(t.text, "xy");
    EXPECT_EQ(t.text->text, "x");
    EXPECT_EQ(t.watch(6), (std::vector<std::string>{"x", "xb", "xby", "xby", "xbyc", "xbyc"}));
    t.watch(3);
    EXPECT_FALSE(t.typing()) << "the first routine ends with its own last character";
    EXPECT_EQ(t.text->text, "xbyc");
}

TEST(AutoType, EmptyMessageOrMissingTextEndsAtOnce) {
    Typist t;
    // An empty message still clears the "old" text that the fixture put there.
    t.typist->typeText(t.text, "");
    EXPECT_EQ(t.text->text, "");
    EXPECT_FALSE(t.typing());
    t.typist->typeText(nullptr, "hi");
    // Typing two characters takes six frames, so eight would show a routine that had started in
    // spite of the missing text.
    t.watch(8);
    EXPECT_FALSE(t.typing());
    EXPECT_EQ(t.text->text, "");
}

// ---- cursor pause ----

// A runtime that answers the platform query as `platform`, with the cursor hint as a screen
// text on the LockCursor's object.
struct CursorRun {
    // The platform is fixed in the options, before the runtime starts, since the component's first
    // frame already depends on it. The hint's text and rectangle sit on the same object as
    // LockCursor, which restyles them on each change between paused and playing.
    explicit CursorRun(Platform platform)
        : h([platform] {
              host::testing::HarnessOptions o = testsupport::gameOptions();
              o.platform = platform;
              return o;
          }()) {
        SceneObject& o = h.runtime().createObject("CursorHint");
        rect = &o.addComponent<host::RectTransform>([](host::RectTransform& r) { r.size = {400, 40}; });
        hint = &o.addComponent<Text>();
        o.addComponent<LockCursor>();
    }
    void step(int frames = 1) { h.step(frames); }
    host::Input& input() { return h.runtime().input(); }
    [[nodiscard]] float scale() { return h.runtime().clock().timeScale(); }
    // Lays the hint out on a 1280 by 720 screen. The result is dereferenced unchecked, so the
    // object must have a layout rectangle.
    [[nodiscard]] host::ScreenRect placed() const { return *host::layoutRect(hint->object(), 1280, 720); }

    void expectPaused() {
        EXPECT_EQ(scale(), 0.0f);
        EXPECT_EQ(hint->text, "Click to start playing");
        EXPECT_TRUE(hint->enabled());
        EXPECT_EQ(hint->alignment, host::TextAlignment::MiddleCenter);
        // (1280 - 400) / 2 = 440 and (720 - 40) / 2 = 340.
        EXPECT_EQ(placed(), (host::ScreenRect{440, 340, 400, 40})) << "centred on the screen";
    }
    void expectPlaying() {
        EXPECT_EQ(scale(), 1.0f);
        EXPECT_EQ(hint->text, "Escape to show the cursor");
        EXPECT_TRUE(hint->enabled());
        EXPECT_EQ(hint->alignment, host::TextAlignment::UpperLeft);
        EXPECT_EQ(placed(), (host::ScreenRect{0, 0, 400, 40})) << "in the top-left corner";
    }

    Harness h;
    host::RectTransform* rect = nullptr;
    Text* hint = nullptr;
};

TEST(LockCursor, TheWindowsDesktopStartsPausedAndEveryOtherPlatformPlaysLocked) {
    for (Platform p : {Platform::WindowsDesktop, Platform::Desktop, Platform::Android, Platform::IPhone}) {
        SCOPED_TRACE(static_cast<int>(p));
        CursorRun run(p);
        run.step();
        if (p == Platform::WindowsDesktop) {
            EXPECT_FALSE(run.input().cursorLocked());
            run.expectPaused();
            // Without a click the pause has to hold; half a minute of frames is not needed, thirty
            // frames show that nothing ends it by itself.
            run.step(30);
            run.expectPaused();
        } else {
            EXPECT_TRUE(run.input().cursorLocked());
            run.expectPlaying();
        }
    }
}

TEST(LockCursor, OnWindowsAClickLocksAndPlaysAndReleasingTheCursorPausesAgain) {
    CursorRun run(Platform::WindowsDesktop);
    run.step();
    // A value other than zero, so that the reset to neutral can be told from an axis that was
    // never moved.
    run.input().setAxis("Horizontal", 1.0f);
    run.input().setMouseButton(0, true);
    run.step();
    EXPECT_TRUE(run.input().cursorLocked());
    run.expectPlaying();
    EXPECT_EQ(run.input().axis("Horizontal"), 0.0f) << "axes go neutral on every pause change";
    run.input().setMouseButton(0, false);

    // The host releases the lock (Escape on a desktop); the next frame pauses.
    run.input().setAxis("Horizontal", -1.0f);
    // Stands in for the host taking the lock away. The component is not told; it has to notice the
    // change on its next frame.
    run.input().setCursorLocked(false);
    run.step();
    run.expectPaused();
    EXPECT_EQ(run.input().axis("Horizontal"), 0.0f);
    run.step(5);
    run.expectPaused();
}

TEST(LockCursor, AClickOnAWidgetIsTheWidgetsAndDoesNotLock) {
    CursorRun run(Platform::WindowsDesktop);
    SceneObject& canvas = run.h.runtime().createObject("Canvas");
    canvas.addComponent<host::PointerRouter>();
    SceneObject& pause = run.h.runtime().createObject("Pause", &canvas);
    pause.addComponent<host::RectTransform>([](host::RectTransform& r) {
        r.anchorMin = r.anchorMax = r.pivot = {1.0f, 0.0f};  // the top-right corner
        r.size = {100, 100};
    });
    pause.addComponent<host::Button>();
    run.step();
    // The button comes first because its click must leave the cursor free. The click on the open
    // sea locks it, and a locked cursor would spoil a case run after it.
    for (const bool onWidget : {true, false}) {
        SCOPED_TRACE(onWidget ? "on the button" : "on the sea");
        // The button covers x 1180 to 1280 and y 0 to 100, so (1230, 50) is its centre and (640,
        // 500) is well clear of it.
        run.input().setPointer(onWidget ? glm::vec2(1230, 50) : glm::vec2(640, 500), false);
        run.input().setMouseButton(0, true);
        run.step();
        // Released for a frame, so the next round's press counts as a new click.
        run.input().setMouseButton(0, false);
        run.step();
        EXPECT_EQ(run.input().cursorLocked(), !onWidget);
    }
}

// While paused the hint covers x 440 to 840 and y 340 to 380. (100, 100) misses it and (640, 360)
// is its centre. No mouse button is set here: the pointer's own pressed state does the work, and
// the press is enough without a release.
TEST(LockCursor, ATouchOnTheHintLocksButOneBesideItDoesNot) {
    CursorRun run(Platform::WindowsDesktop);
    run.step();
    run.input().setPointer({100, 100}, true);
    run.step();
    run.input().setPointer({100, 100}, false);
    run.step();
    run.expectPaused();

    run.input().setPointer({640, 360}, true);
    run.step();
    EXPECT_TRUE(run.input().cursorLocked());
    run.expectPlaying();
}

// The time scale belongs to the clock, not to the component, so a pause still in force at shutdown
// has to be undone or it would outlast its owner.
TEST(LockCursor, QuittingWhilePausedLeavesGameTimeRunning) {
    CursorRun run(Platform::WindowsDesktop);
    run.step();
    ASSERT_EQ(run.scale(), 0.0f);
    run.h.runtime().shutdown();
    EXPECT_EQ(run.scale(), 1.0f);
}

TEST(LockCursor, AnObjectWithoutItsHintStillPauses) {
    CursorRun run(Platform::Desktop);
    auto& bare = run.h.runtime().createObject("Bare");
    bare.addComponent<LockCursor>();
    // Switches off the fixture's own LockCursor, so the pause seen below can come from the bare
    // object alone.
    run.hint->object().setActive(false);
    run.step();
    // This platform starts locked and playing, so the pause has to be brought about by freeing the
    // cursor.
    run.input().setCursorLocked(false);
    run.step(2);
    EXPECT_EQ(run.scale(), 0.0f);
}

// ---- time keys ----

TEST(KeyPressPaused, TheFirstKeyPressedThisFrameSetsTheScale) {
    struct Case {
        std::vector<std::string> keys;
        float scale;
    };
    // Precedence follows the fixed order 7, 8, 9, 0 and not the order in which a row lists its
    // keys: "0" with "9" gives 0.3, the scale of 9. Rows without a time key keep the starting 0.5.
    const Case cases[] = {
        {{}, 0.5f},         {{"7"}, 0.0f},        {{"8"}, 0.05f},     {{"9"}, 0.3f},
        {{"0"}, 1.0f},      {{"7", "0"}, 0.0f},   {{"0", "9"}, 0.3f}, {{"8", "9", "0"}, 0.05f},
        {{"1", "space"}, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.keys));
        Harness h(testsupport::gameOptions());
        h.runtime().createObject("TimeKeys").addComponent<KeyPressPaused>();
        h.step();
        // None of the four keys sets 0.5, so an untouched scale cannot be mistaken for a key's
        // work.
        h.runtime().clock().setTimeScale(0.5f);
        for (const std::string& k : c.keys) h.runtime().input().setKey(k, true);
        h.step();
        EXPECT_FLOAT_EQ(h.runtime().clock().timeScale(), c.scale);
    }
}

TEST(KeyPressPaused, AHeldKeyActsOnceAndTheSceneDataMayChooseOtherKeys) {
    Harness h(testsupport::gameOptions());
    h.runtime().createObject("TimeKeys").addComponent<KeyPressPaused>([](KeyPressPaused& k) { k.motionFast = "f"; });
    h.step();
    host::Input& input = h.runtime().input();
    input.setKey("8", true);
    h.step();
    EXPECT_FLOAT_EQ(h.runtime().clock().timeScale(), 0.05f);
    // Overwrites the scale while 8 is still down; acting on held keys would put it back to 0.05 on
    // the next frame.
    h.runtime().clock().setTimeScale(0.5f);
    h.step(3);
    EXPECT_FLOAT_EQ(h.runtime().clock().timeScale(), 0.5f) << "still held, not pressed again";
    input.setKey("8", false);
    input.setKey("0", true);
    h.step();
    EXPECT_FLOAT_EQ(h.runtime().clock().timeScale(), 0.5f) << "0 is no longer a time key";
    input.setKey("f", true);
    h.step();
    EXPECT_FLOAT_EQ(h.runtime().clock().timeScale(), 1.0f);
}

}  // namespace
