/*
 * Drives a HUD of a button, a slider and a stick through the pointer router, and checks which
 * widget takes a press and what it does with it. Most tests use the PointerRouting fixture: a
 * pointer position goes into the runtime's input, a frame is stepped, and the outcome is read from
 * the Recorder, the widgets or the input's axes and buttons. SceneClicks feeds mouse events
 * through the SDL mapper instead, to see how a click is shared between widgets and scene. The last
 * tests cover button bindings and fade groups without the fixture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/input/sdl_input.h"
#include "host/input/virtual_stick.h"
#include "host/testing/harness.h"
#include "host/ui/button.h"
#include "host/ui/fade_group.h"
#include "host/ui/image.h"
#include "host/ui/pointer_router.h"
#include "host/ui/rect_transform.h"
#include "host/ui/slider.h"

namespace {

using host::testing::Harness;

// What a button's binding reaches: a log of the calls it received.
class Recorder : public host::Component {
public:
    std::vector<int> hits;
    int pings = 0;
    // Keeps the argument of each call, so tests see which binding ran, how often and in what
    // order.
    void hit(int n) { hits.push_back(n); }
    void ping() { ++pings; }
    // The scene text and the bindings made in code both find these operations by string, so the
    // names must stay in step.
    static void describe(host::TypeBuilder<Recorder>& t) {
        t.operation("hit", &Recorder::hit);
        t.operation("ping", &Recorder::ping);
    }
};

// Shared by the fixture and by the tests that build their own harness. The names have to match the
// "type" entries in the scene text.
void registerUiTypes(host::TypeRegistry& t) {
    t.add<host::RectTransform>("RectTransform");
    t.add<host::Image>("Image");
    t.add<host::Slider>("Slider");
    t.add<host::VirtualStick>("VirtualStick");
    t.add<host::Button>("Button");
    t.add<host::FadeGroup>("FadeGroup");
    t.add<host::PointerRouter>("PointerRouter");
    t.add<Recorder>("Recorder");
}

// A HUD as scenes write it: the fire button 200×100 reference pixels at the bottom right
// (its centre at 1280-60-100, 720-60-50), a throttle slider along the top, a stick at the
// bottom left, all under a routed canvas; a button bound to the recorder with an argument.
constexpr const char* kHud = R"({ "objects": [
  { "name": "Game", "components": [{ "type": "Recorder" }] },
  { "name": "Canvas", "components": [{ "type": "PointerRouter" }], "children": [
    { "name": "Fire", "components": [
        { "type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1], "offset": [-60, -60], "size": [200, 100] },
        { "type": "Image", "color": [1, 0, 0, 1] },
        { "type": "Button", "shortcuts": ["Fire1"],
          "onClick": [{ "target": "/Game#Recorder", "call": "hit", "arg": 3 }] } ] },
    { "name": "Throttle", "components": [
        { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "offset": [100, 50], "size": [400, 20] },
        { "type": "Slider", "minValue": 10, "maxValue": 20 } ] },
    { "name": "Stick", "components": [
        { "type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "offset": [50, -50], "size": [200, 200] },
        { "type": "VirtualStick", "radius": 80 } ] }
  ] }
] })";

// Holds a harness with the HUD loaded and lets tests give positions in 1280 x 720 reference points
// on any screen size. Widget references taken from it belong to the current harness and are void
// once that is replaced.
class PointerRouting : public ::testing::Test {
protected:
    // Also called by a test to start over between cases: the new harness replaces the old one, and
    // the screen and scale go back to 1280 x 720.
    void SetUp() override {
        host::testing::HarnessOptions o;
        o.registerTypes = registerUiTypes;
        harness = std::make_unique<Harness>(o);
        harness->writeContent("scenes/Hud.json", kHud);
        ASSERT_TRUE(harness->loadScene("Hud"));
        screen(1280, 720);
    }
    host::Runtime& runtime() { return harness->runtime(); }
    // The scale comes from the width alone, so it fits only screens with the same 16:9 shape. A
    // width of 2560 gives 2, and reference point (1120, 610) becomes pixel (2240, 1220).
    void screen(int w, int h) {
        runtime().gui().setScreenSize(w, h);
        m_scale = static_cast<float>(w) / 1280.0f;
    }
    /// Moves the pointer to a reference point (scaled to the screen) and runs a frame.
    void pointer(glm::vec2 reference, bool pressed) {
        runtime().input().setPointer(reference * m_scale, pressed);
        harness->step();
    }
    // Two frames, one pressed and one released, at the same point.
    void tap(glm::vec2 reference) {
        pointer(reference, true);
        pointer(reference, false);
    }
    template <class T>
    T& at(const char* path) {
        // Nothing is checked for null: the path must exist and its object must carry the
        // component.
        return *runtime().find(path)->getComponent<T>();
    }
    // A reference to the live list, so that tests can clear it between cases.
    std::vector<int>& hits() { return at<Recorder>("/Game").hits; }

    // The button's centre, (1120, 610): from the bottom right corner, 60 of offset and then half
    // of the 200 x 100 size.
    static constexpr glm::vec2 kFire{1280 - 60 - 100, 720 - 60 - 50};
    std::unique_ptr<Harness> harness;
    float m_scale = 1.0f;
};

TEST_F(PointerRouting, TapOnTheButtonCallsItsBindingOnceWithItsArgumentOnEveryScreenSize) {
    struct Case { int width, height; } screens[] = {{1280, 720}, {2560, 1440}, {640, 360}};
    for (const Case& s : screens) {
        hits().clear();
        screen(s.width, s.height);
        tap(kFire);
        EXPECT_EQ(hits(), std::vector<int>{3}) << s.width << "x" << s.height;
        // Just inside and just outside the button's corners.
        tap(kFire + glm::vec2(-99, -49));
        // At x 1221, one point past the right edge.
        tap(kFire + glm::vec2(101, 0));
        // At y 559, one point above the top edge. Of the three taps only the first adds a hit,
        // which makes two with the centre tap.
        tap(kFire + glm::vec2(0, -51));
        EXPECT_EQ(hits(), (std::vector<int>{3, 3})) << s.width << "x" << s.height;
    }
}

// An ad drawn over the game (an overlay) takes the taps under it: closing it never
// presses the HUD button beneath its close box.
TEST_F(PointerRouting, AnOverlayTakesTheTapsUnderItFromTheWidgets) {
    // Takes every position while shown, so a single flag switches between a covered and a free
    // screen.
    struct Overlay final : host::PointerTaker {
        bool shown = true;
        bool takesPointerAt(glm::vec2) override { return shown; }
        bool isOverlay() const override { return true; }
    } overlay;
    runtime().input().addPointerTaker(overlay);
    tap(kFire);
    EXPECT_TRUE(hits().empty());
    overlay.shown = false;
    tap(kFire);
    EXPECT_EQ(hits(), std::vector<int>{3});
    // The taker is a local registered by reference, so it has to be withdrawn before it goes out
    // of scope while the input lives on.
    runtime().input().removePointerTaker(overlay);
}

TEST_F(PointerRouting, AClickIsAPressAndAReleaseOnTheSameButton) {
    auto& fire = at<host::Button>("/Canvas/Fire");
    pointer(kFire, true);
    // A second frame with the pointer held, to show that holding is not a click either.
    pointer(kFire, true);
    EXPECT_TRUE(fire.pressed());
    EXPECT_TRUE(hits().empty()) << "nothing until the release";
    pointer({640, 360}, true);
    EXPECT_FALSE(fire.pressed()) << "slid off: raised again";
    pointer({640, 360}, false);
    EXPECT_TRUE(hits().empty()) << "released elsewhere";

    // The opposite order: the press begins on empty scene, so a release over the button has no
    // press of its own to complete.
    pointer({640, 360}, true);
    pointer(kFire, false);
    EXPECT_TRUE(hits().empty()) << "pressed elsewhere, released on it";
}

TEST_F(PointerRouting, AnOnScreenButtonHoldsItsInputNameWhilePressed) {
    auto& fire = at<host::Button>("/Canvas/Fire");
    fire.virtualButton = "Jump";
    pointer(kFire, true);
    // Each pointer state is run for two frames before the named input is read.
    pointer(kFire, true);
    EXPECT_TRUE(runtime().input().button("Jump"));
    pointer(kFire, false);
    pointer(kFire, false);
    EXPECT_FALSE(runtime().input().button("Jump"));
    pointer(kFire, true);
    // The object goes inactive while it is still pressed, so no release on it will ever come to
    // clear "Jump".
    runtime().find("/Canvas/Fire")->setActive(false);
    harness->step(2);  // the press itself still shows for a frame
    EXPECT_FALSE(runtime().input().button("Jump")) << "turning the button off lets go";
}

TEST_F(PointerRouting, ButtonsThatCannotBePressedIgnoreThePointerAndTheirShortcut) {
    // Four separate ways to lock the button, on the component, its object or a group above it. The
    // label is printed when a case fails.
    struct Case {
        const char* what;
        std::function<void(host::Runtime&)> lock;
    } cases[] = {
        {"not interactable", [](host::Runtime& r) { r.find("/Canvas/Fire")->getComponent<host::Button>()->interactable = false; }},
        {"button switched off", [](host::Runtime& r) { r.find("/Canvas/Fire")->getComponent<host::Button>()->setEnabled(false); }},
        {"object inactive", [](host::Runtime& r) { r.find("/Canvas/Fire")->setActive(false); }},
        {"fade group not interactable", [](host::Runtime& r) {
             // The group sits on the parent canvas, so this also shows that the setting reaches
             // down to the button.
             r.find("/Canvas")->addComponent<host::FadeGroup>([](host::FadeGroup& g) { g.interactable = false; });
         }},
    };
    for (const Case& c : cases) {
        // The locks are not undone, so each case needs a newly loaded scene.
        SetUp();
        c.lock(runtime());
        tap(kFire);
        // Tries the shortcut as well as the tap, because it reaches the button without going
        // through the pointer.
        runtime().input().setButton("Fire1", true);
        harness->step();
        runtime().input().setButton("Fire1", false);
        harness->step();
        EXPECT_TRUE(hits().empty()) << c.what;
    }
}

TEST_F(PointerRouting, TheTopmostWidgetTakesThePointerUnlessItsGroupLetsItThrough) {
    // A second button drawn after the fire button, over its left half, pinging the recorder.
    host::SceneObject& cover = runtime().createObject("Cover", runtime().find("/Canvas"));
    // Placed 160 from the right edge, it spans x 1020 to 1120 and y 560 to 660: exactly the left
    // half of the fire button.
    cover.addComponent<host::RectTransform>([](host::RectTransform& r) {
        r.anchorMin = r.anchorMax = {1, 1};
        r.pivot = {1, 1};
        r.offset = {-160, -60};
        r.size = {100, 100};
    });
    cover.addComponent<host::Button>([&](host::Button& b) {
        // Binds straight to the component pointer, with an empty argument because ping() takes
        // none.
        b.onClick.push_back({runtime().find("/Game")->getComponent<Recorder>(), "ping", {}});
    });
    // A frame for the new widget to come into play before it is tapped.
    harness->step();
    // x 1070 lies under both buttons, x 1170 under the fire button only.
    const glm::vec2 left = kFire - glm::vec2(50, 0), right = kFire + glm::vec2(50, 0);
    tap(left);
    tap(right);
    EXPECT_EQ(at<Recorder>("/Game").pings, 1);
    EXPECT_EQ(hits(), std::vector<int>{3});

    // Being disabled stops the click but not the covering; only a group with blocksPointer off
    // lets the tap through to the button beneath.
    cover.getComponent<host::Button>()->interactable = false;
    tap(left);
    EXPECT_EQ(at<Recorder>("/Game").pings, 1);
    EXPECT_EQ(hits(), std::vector<int>{3}) << "a disabled button on top still covers the one beneath";

    cover.addComponent<host::FadeGroup>([](host::FadeGroup& g) { g.blocksPointer = false; });
    tap(left);
    EXPECT_EQ(hits(), (std::vector<int>{3, 3})) << "a group that lets the pointer through";
}

TEST_F(PointerRouting, ShortcutClicksOnceWhenItGoesDownAndShowsThePressedLook) {
    auto& fire = at<host::Button>("/Canvas/Fire");
    runtime().input().setButton("Fire1", true);
    // Five frames held must still give a single hit, as the click belongs to the moment the input
    // goes down.
    harness->step(5);
    EXPECT_EQ(hits(), std::vector<int>{3});
    EXPECT_TRUE(fire.pressed());
    EXPECT_EQ(fire.tint(), fire.pressedColor);
    runtime().input().setButton("Fire1", false);
    // A frame with the input up, without which the next press would be a continuation of the
    // first.
    harness->step();
    EXPECT_EQ(fire.tint(), fire.normalColor);
    runtime().input().setButton("Fire1", true);
    harness->step();
    EXPECT_EQ(hits(), (std::vector<int>{3, 3}));
}

TEST_F(PointerRouting, LooksFollowHoverPressAndTheInteractableSwitch) {
    auto& fire = at<host::Button>("/Canvas/Fire");
    pointer({640, 360}, false);
    EXPECT_EQ(fire.tint(), fire.normalColor);
    pointer(kFire, false);
    EXPECT_EQ(fire.tint(), fire.hoveredColor);
    pointer(kFire, true);
    EXPECT_EQ(fire.tint(), fire.pressedColor);
    pointer(kFire, false);
    pointer({640, 360}, false);
    EXPECT_EQ(fire.tint(), fire.normalColor);
    fire.interactable = false;
    // Read without stepping a frame, so the tint has to answer from the button's present state.
    EXPECT_EQ(fire.tint(), fire.disabledColor);
}

TEST_F(PointerRouting, DraggingTheSliderSetsItsValueFromThePointerWithinItsRange) {
    // The track runs from x 100 to 500 at y 50..70; the range is 10..20.
    struct Case { float x; float value; } cases[] = {{100, 10}, {300, 15}, {400, 17.5f}, {900, 20}, {0, 10}};
    auto& throttle = at<host::Slider>("/Canvas/Throttle");
    for (const float scale : {1.0f, 2.0f}) {
        screen(static_cast<int>(1280 * scale), static_cast<int>(720 * scale));
        // The grab has to start on the track; the moves after it are at y 200, well below it.
        pointer({300, 60}, true);
        for (const Case& c : cases) {
            pointer({c.x, 200}, true);  // a drag keeps the slider when it leaves the track
            EXPECT_NEAR(throttle.value(), c.value, 0.05f) << "x " << c.x << " at scale " << scale;
        }
        pointer({300, 200}, true);
        pointer({300, 200}, false);
        // A slider still being dragged would read 18.75 here.
        pointer({450, 200}, false);
        EXPECT_NEAR(throttle.value(), 15.0f, 0.05f) << "released: no longer dragged";
    }
    throttle.wholeNumbers = true;
    // x 310 stands for 15.25, which whole numbers bring to 15.
    pointer({310, 60}, true);
    pointer({310, 60}, false);
    EXPECT_EQ(throttle.value(), 15.0f);
    // Past the track's end at 500; had the press been taken, the value would have become 20.
    pointer({700, 60}, true);
    EXPECT_EQ(throttle.value(), 15.0f) << "a press off the track does not grab it";
}

TEST_F(PointerRouting, StickDragWritesTheVirtualAxesAndReleaseRecentres) {
    // The stick covers x 50 to 250 and y 470 to 670, which puts its centre at (150, 570).
    const glm::vec2 centre{150, 720 - 150};
    for (const float scale : {1.0f, 2.0f}) {
        screen(static_cast<int>(1280 * scale), static_cast<int>(720 * scale));
        pointer(centre, true);
        // 40 points out of a radius of 80 make half a push.
        pointer(centre + glm::vec2(40, 0), true);
        EXPECT_NEAR(runtime().input().axis("Horizontal"), 0.5f, 1e-4f) << "half the radius, scale " << scale;
        // Screen y grows downwards while the axis grows upwards, so -300 reads as +1; the distance
        // beyond the radius is cut off.
        pointer(centre + glm::vec2(0, -300), true);
        EXPECT_NEAR(runtime().input().axis("Vertical"), 1.0f, 1e-4f) << "up, clamped to a full push";
        EXPECT_NEAR(runtime().input().axis("Horizontal"), 0.0f, 1e-4f);
        pointer(centre + glm::vec2(0, -300), false);
        // Compared exactly: a released stick has to give zero, not a small remainder.
        EXPECT_EQ(runtime().input().axis("Vertical"), 0.0f);
        EXPECT_FALSE(at<host::VirtualStick>("/Canvas/Stick").held());
    }
    pointer({640, 360}, true);
    pointer({700, 360}, true);
    EXPECT_EQ(runtime().input().axis("Horizontal"), 0.0f) << "a press elsewhere leaves the stick alone";
}

TEST_F(PointerRouting, RemovingWhatIsHeldMidDragIsHarmless) {
    pointer({150, 570}, true);
    pointer({190, 570}, true);
    // Switching the router off mid-drag has to recentre the stick, since the pointer is still down
    // and no release comes.
    runtime().find("/Canvas")->getComponent<host::PointerRouter>()->setEnabled(false);
    harness->step();
    EXPECT_EQ(runtime().input().axis("Horizontal"), 0.0f) << "a canvas switched off lets go of the stick";
    runtime().find("/Canvas")->getComponent<host::PointerRouter>()->setEnabled(true);
    pointer(kFire, true);
    // The button's object goes while the pointer is down over it; the release that follows must
    // neither touch it nor record a hit.
    runtime().remove(*runtime().find("/Canvas/Fire"));
    harness->step();
    pointer(kFire, false);
    EXPECT_TRUE(hits().empty());
}

TEST_F(PointerRouting, AClickQuickerThanAFrameIsStillAClick) {
    for (const float fps : {60.0f, 30.0f}) {
        hits().clear();
        // The frame length is fixed when a harness is made, so each rate builds its own instead of
        // using the one from SetUp().
        host::testing::HarnessOptions o;
        o.registerTypes = registerUiTypes;
        o.frameDelta = 1.0f / fps;
        harness = std::make_unique<Harness>(o);
        harness->writeContent("scenes/Hud.json", kHud);
        ASSERT_TRUE(harness->loadScene("Hud"));
        // Press and release both land before the next frame.
        runtime().input().setPointer(kFire, true);
        runtime().input().setPointer(kFire, false);
        // The two changes are spread over two frames, press first and release second, so one step
        // would be too few.
        harness->step(2);
        EXPECT_EQ(hits(), std::vector<int>{3}) << fps << " fps";
        runtime().input().setPointer({300, 60}, true);
        runtime().input().setPointer({300, 60}, false);
        harness->step(2);
        EXPECT_NEAR(at<host::Slider>("/Canvas/Throttle").value(), 15.0f, 0.05f) << "a tap on the track sets it";
    }
}

// The mouse as the window reports it: a left click is both the pointer and, where it lands
// on the scene, the "Fire1" of the shipped bindings (which the fire button also answers).
class SceneClicks : public PointerRouting {
protected:
    // Takes window positions without scaling, so it suits the default 1280 x 720 screen only. The
    // mapper sees the press and the release on separate frames.
    void click(glm::vec2 at, glm::vec2 releaseAt) {
        mapper.handle(mouse(true, at), runtime().input());
        harness->step();
        mapper.handle(mouse(false, releaseAt), runtime().input());
        harness->step(2);
    }
    // The remaining fields stay zero, so the event counts as coming from a mouse and not as SDL's
    // echo of a touch.
    static SDL_Event mouse(bool down, glm::vec2 at) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = static_cast<Sint32>(at.x);
        e.button.y = static_cast<Sint32>(at.y);
        return e;
    }
    // Uses the bindings in the project's own content folder, so a change to "Fire1" there can
    // change what these tests see.
    host::SdlInputMapper mapper{host::InputMapping::load(REEFGUARD_SOURCE_CONTENT_DIR)};
};

TEST_F(SceneClicks, AMousePressOnAWidgetIsTheWidgetsAndOneOnTheSceneIsFire1) {
    // The place of the press decides who owns the click, not the place of the release. A press on
    // the scene raises "Fire1", which clicks the fire button through its shortcut; a press on a
    // widget does not raise it, so the fire button counts once.
    struct Case {
        const char* what;
        glm::vec2 press, release;
        std::vector<int> hits;  // the fire button's clicks: once by the pointer or by Fire1
    } cases[] = {
        {"on the fire button: one click, not two", kFire, kFire, {3}},
        {"on the scene: Fire1", {640, 360}, {640, 360}, {3}},
        {"on the stick, dragged to the scene", {150, 570}, {640, 360}, {}},
        {"on the throttle", {300, 60}, {300, 60}, {}},
        {"on the scene, released on the stick", {640, 360}, {150, 570}, {3}},
    };
    for (const Case& c : cases) {
        hits().clear();
        click(c.press, c.release);
        EXPECT_EQ(hits(), c.hits) << c.what;
        // Wherever the release lands, the input must not be left down.
        EXPECT_FALSE(runtime().input().button("Fire1")) << c.what;
    }
}

TEST_F(SceneClicks, WhatCoversTheSceneIsEveryCatchingWidgetOfAnEnabledCanvas) {
    auto& router = at<host::PointerRouter>("/Canvas");
    // Asks the input rather than the router, as the mapper's side would. No frames are stepped
    // between most changes, so the answer has to reflect the current state.
    const auto taken = [&](glm::vec2 p) { return runtime().input().pointerTakenAt(p); };
    EXPECT_TRUE(taken(kFire));
    EXPECT_TRUE(taken({150, 570})) << "the stick";
    EXPECT_FALSE(taken({640, 360}));
    at<host::Button>("/Canvas/Fire").interactable = false;
    EXPECT_TRUE(taken(kFire)) << "a greyed-out button still covers the scene";
    runtime().find("/Canvas/Fire")->setActive(false);
    EXPECT_FALSE(taken(kFire)) << "a hidden one does not";
    runtime().find("/Canvas")->addComponent<host::FadeGroup>([](host::FadeGroup& g) { g.blocksPointer = false; });
    EXPECT_FALSE(taken({150, 570})) << "a group that lets the pointer through";
    EXPECT_EQ(router.takesPointerAt({150, 570}), taken({150, 570}));
    router.setEnabled(false);
    // With the group off, the stick would catch the pointer again, so the next answer can only
    // come from the router being off.
    runtime().find("/Canvas")->getComponent<host::FadeGroup>()->setEnabled(false);
    EXPECT_FALSE(taken({150, 570})) << "a canvas switched off takes nothing";
    router.setEnabled(true);
    EXPECT_TRUE(taken({150, 570}));
    runtime().remove(*runtime().find("/Canvas"));
    // Lets the removal finish before asking again.
    harness->step();
    EXPECT_FALSE(taken({150, 570})) << "nor one that is gone";
}

// The stick's knob and the throttle's knob show what the keys do to their axes.
TEST_F(PointerRouting, TheStickAndAFollowingSliderShowTheKeys) {
    auto& stick = at<host::VirtualStick>("/Canvas/Stick");
    auto& throttle = at<host::Slider>("/Canvas/Throttle");
    throttle.minValue = 0.0f;
    throttle.maxValue = 1.0f;
    // The knob shows the slider's own value plus the axis, clamped to the range: 0.25 + 0.5 gives
    // 0.75, 0.25 + 1 stops at 1 and 0.25 - 1 stops at 0.
    throttle.followAxis = "Vertical";
    throttle.setValue(0.25f);
    struct Case {
        const char* keys;
        float horizontal, vertical;
        // Expected knob position within a circle of radius 1: both axes full out (-1, 1) are
        // shortened to 0.7071 each.
        glm::vec2 knob;
        float lever;  // the slider's knob, 0..1
    } cases[] = {
        {"none", 0, 0, {0, 0}, 0.25f},
        {"D", 1, 0, {1, 0}, 0.25f},
        {"A and W", -1, 1, {-0.7071f, 0.7071f}, 1.0f},
        {"S", 0, -1, {0, -1}, 0.0f},
        {"half a pad trigger", 0, 0.5f, {0, 0.5f}, 0.75f},
    };
    for (const Case& c : cases) {
        runtime().input().setAxis("Horizontal", c.horizontal);
        runtime().input().setAxis("Vertical", c.vertical);
        harness->step();
        EXPECT_NEAR(stick.value().x, c.knob.x, 1e-3f) << c.keys;
        EXPECT_NEAR(stick.value().y, c.knob.y, 1e-3f) << c.keys;
        // dragValue() holds the pointer's part alone; if the keys got into it, they would be added
        // to the axis a second time.
        EXPECT_EQ(stick.dragValue(), glm::vec2(0.0f)) << "the keys do not write through the stick: " << c.keys;
        EXPECT_NEAR(throttle.normalizedValue(), c.lever, 1e-4f) << c.keys;
        EXPECT_FLOAT_EQ(throttle.value(), 0.25f) << "the lever itself stays where it was set: " << c.keys;
    }
    // Keys and a drag together: the knob shows the sum the game reads.
    runtime().input().setAxis("Horizontal", -0.5f);
    runtime().input().setAxis("Vertical", 0.0f);
    pointer({150, 570}, true);
    // The drag of 40 out of 80 adds 0.5 to the keys' -0.5, so both the knob and the axis read 0.
    pointer({190, 570}, true);
    EXPECT_NEAR(stick.dragValue().x, 0.5f, 1e-4f);
    EXPECT_NEAR(stick.value().x, 0.0f, 1e-4f);
    EXPECT_NEAR(runtime().input().axis("Horizontal"), 0.0f, 1e-4f) << "the drag is counted once";
    throttle.followAxis.clear();
    EXPECT_FLOAT_EQ(throttle.normalizedValue(), 0.25f) << "a slider that follows nothing shows its value";
}

TEST(ButtonBinding, ClickCallsEveryBindingInOrderAndAnEmptyTargetIsOneLogLine) {
    Harness h;
    auto& game = h.runtime().createObject("Game").addComponent<Recorder>();
    auto& button = h.runtime().createObject("Menu").addComponent<host::Button>([&](host::Button& b) {
        // The second entry has no target and the last names an unknown operation. Each is logged,
        // and the valid entry between them still runs, hence 1 and 3.
        b.onClick = {{&game, "hit", 1}, {nullptr, "hit", 2}, {&game, "hit", 3}, {&game, "nothing", {}}};
    });
    h.step();
    button.click();
    EXPECT_EQ(game.hits, (std::vector<int>{1, 3}));
    EXPECT_TRUE(h.logged("Button /Menu: \"hit\" has no target"));
    EXPECT_EQ(h.loggedCount("No operation \"nothing\" on Recorder (/Game)"), 1);
}

TEST(ButtonBinding, SceneDataMistakesAreReportedWhenTheSceneLoads) {
    // Each entry is one faulty item for the onClick list, paired with a piece of the message it
    // must cause.
    struct Case { const char* entry; const char* message; } cases[] = {
        {R"({ "target": "/Game#Recorder" })", "\"call\""},
        {R"({ "target": "/Game#Recorder", "call": "hit", "arg": [1] })", "\"arg\" must be a number or a text"},
        {R"({ "target": "/Nowhere#Recorder", "call": "hit" })", "no object at \"/Nowhere\""},
        {R"("hit")", "expected {"},
    };
    for (const Case& c : cases) {
        host::testing::HarnessOptions o;
        o.registerTypes = registerUiTypes;
        Harness h(o);
        h.writeContent("scenes/Bad.json", std::string(R"({ "objects": [
          { "name": "Game", "components": [{ "type": "Recorder" }] },
          { "name": "B", "components": [{ "type": "Button", "onClick": [)") + c.entry + "] }] } ] }");
        EXPECT_FALSE(h.loadScene("Bad")) << c.entry;
        bool mentioned = false;
        // The text may be in any log line, so other messages around it do not matter.
        for (const std::string& line : h.log()) mentioned = mentioned || line.find(c.message) != std::string::npos;
        EXPECT_TRUE(mentioned) << c.entry;
    }
}

TEST(FadeGroup, AlphaMultipliesDownTheTreeAndCrossFadesInGameOrRealTime) {
    Harness h(host::testing::withFrameDelta(0.05f));
    host::SceneObject& menu = h.runtime().createObject("Menu");
    host::SceneObject& panel = h.runtime().createObject("Panel", &menu);
    host::SceneObject& label = h.runtime().createObject("Label", &panel);
    auto& outer = menu.addComponent<host::FadeGroup>([](host::FadeGroup& g) { g.alpha = 0.5f; });
    panel.addComponent<host::FadeGroup>([](host::FadeGroup& g) { g.alpha = 0.5f; });
    // The label has no group of its own; the groups on its parents multiply to 0.5 * 0.5 = 0.25.
    EXPECT_FLOAT_EQ(host::groupAlpha(label), 0.25f);
    outer.setEnabled(false);
    EXPECT_FLOAT_EQ(host::groupAlpha(label), 0.5f) << "a switched-off group does not count";
    outer.setEnabled(true);

    h.step();
    h.runtime().clock().setTimeScale(0.0f);
    outer.crossFadeAlpha(0.0f, 1.0f, /*realTime=*/false);
    h.step(10);
    EXPECT_FLOAT_EQ(outer.alpha, 0.5f) << "game time is stopped";
    // Takes over from the stopped fade at alpha 0.5: ten frames of 0.05 s are half the second,
    // leaving 0.25.
    outer.crossFadeAlpha(0.0f, 1.0f, /*realTime=*/true);
    h.step(10);
    EXPECT_NEAR(outer.alpha, 0.25f, 1e-5f);
    // Runs past the end of the fade, where the alpha must rest at 0 and not go below.
    h.step(20);
    EXPECT_FLOAT_EQ(outer.alpha, 0.0f);
    EXPECT_FLOAT_EQ(host::groupAlpha(label), 0.0f);
}

}  // namespace
