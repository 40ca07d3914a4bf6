// The settings panel on the shipped scenes, used as a player would: it opens from the main menu
// and from the pause panel and goes back to where it came from (BACK, Escape, the pad's B or
// Start); what is set there by taps, keys, the pad and a slider drag is on disk at once and is
// what the next run starts with, and progress is left alone; a phone hides the window's rows;
// the look settings turn the views and the control settings move the touch controls and the
// half of the screen that looks.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "boat/follow_camera.h"
#include "creatures/bow_script.h"
#include "host/input/virtual_stick.h"
#include "host/prefs/player_options.h"
#include "host/prefs/preference_store.h"
#include "host/ui/rect_transform.h"
#include "host/ui/text.h"
#include "onfoot/walker_look.h"
#include "support/shipped_match.h"

namespace {

using host::PlayerOptions;

const std::string kPanel = "/Canvas/Settings/Panel";
const std::string kFace = kPanel + "/Card/Face/";
const std::string kMenu = "/Canvas/MainMenu";
const std::string kPause = "/Canvas/Pause";

struct Game : testsupport::ShippedMatch {
    using ShippedMatch::ShippedMatch;

    void openFromMenu() {
        ASSERT_TRUE(h.loadScene("MainMenu"));
        h.step();
        tap(kMenu + "/Settings");
        h.stepSeconds(0.3);  // past the panel's arming time
    }
    void openFromPause() {
        start(1);
        key(SDLK_ESCAPE);
        h.stepSeconds(0.3);
        tap(kPause + "/Card/Face/Settings");
        h.stepSeconds(0.3);
    }
    [[nodiscard]] host::ScreenRect rect(const std::string& path) {
        const host::Gui& gui = rt().gui();
        const auto r = host::layoutRect(*rt().find(path), static_cast<float>(gui.screenWidth()),
                                        static_cast<float>(gui.screenHeight()));
        EXPECT_TRUE(r) << path;
        return r.value_or(host::ScreenRect{});
    }
    /// The pointer pressed on the slider's track, drawn to `fraction` of it and let go.
    void drag(const std::string& slider, float fraction) {
        const host::ScreenRect r = rect(slider);
        const float y = r.y + r.height / 2;
        rt().input().setPointer({r.x + r.width / 2, y}, true);
        h.step();
        rt().input().setPointer({r.x + r.width * fraction, y}, true);
        h.step();
        rt().input().setPointer({r.x + r.width * fraction, y}, false);
        h.step();
    }
    [[nodiscard]] std::map<std::string, int> progressKeys() {
        std::map<std::string, int> out = rt().preferences().snapshot();
        std::erase_if(out, [](const auto& kv) { return kv.first.rfind("Options.", 0) == 0; });
        return out;
    }
};

TEST(SettingsPanel, WhatIsSetThereIsOnDiskAtOnceAndTheNextRunStartsWithIt) {
    Game g;
    g.openFromMenu();
    ASSERT_TRUE(g.shown(kPanel));
    EXPECT_FALSE(g.shown(kMenu));
    const std::map<std::string, int> progress = g.progressKeys();

    g.key(SDLK_RETURN);  // the focus opens on the music's "-"
    g.tap(kFace + "FullScreen/Switch");
    g.tap(kFace + "Vsync/Switch");
    g.tap(kFace + "FrameCap/Switch");
    g.pad(SDL_CONTROLLER_BUTTON_A);  // the focus followed the pointer onto the frame cap
    g.tap(kFace + "LookSpeed/Less");
    g.tap(kFace + "InvertLook/Switch");
    g.tap(kFace + "ControlSize/More");
    g.tap(kFace + "FireSide/Switch");
    g.drag(kFace + "Effects/Slider", 0.0f);

    PlayerOptions expected;
    expected.musicVolume = 50;
    expected.effectsVolume = 0;
    expected.fullScreen = true;
    expected.vsync = false;
    expected.frameCap = 0;
    expected.lookSensitivity = 75;
    expected.invertLook = true;
    expected.controlSize = 110;
    expected.controlsOnLeft = true;
    EXPECT_EQ(g.rt().playerOptions().values(), expected);
    EXPECT_EQ(g.text(kFace + "Music/Value"), "50%");
    EXPECT_EQ(g.text(kFace + "FrameCap/Switch"), "NONE");
    EXPECT_EQ(g.text(kFace + "FireSide/Switch"), "LEFT");

    {
        // Another reader of the file sees it all while the game still runs: a kill now loses nothing.
        auto file = host::openSqlitePreferenceStore(g.h.dataDir() / "preferences.sqlite");
        EXPECT_EQ(file->getInt("Options.MusicVolume", -1), 50);
        EXPECT_EQ(file->getInt("Options.EffectsVolume", -1), 0) << "the drag was saved when it ended";
        EXPECT_EQ(file->getInt("Options.FullScreen", -1), 1);
        EXPECT_EQ(file->getInt("Options.FrameCap", -1), 0);
        EXPECT_EQ(file->getInt("Options.ControlsOnLeft", -1), 1);
    }
    EXPECT_EQ(g.progressKeys(), progress) << "the settings leave progress and choices alone";

    g.key(SDLK_ESCAPE);
    EXPECT_TRUE(g.shown(kMenu));
    g.h.restart();
    EXPECT_EQ(g.rt().playerOptions().values(), expected);
    g.openFromMenu();
    EXPECT_EQ(g.text(kFace + "Effects/Value"), "0%");
    EXPECT_EQ(g.text(kFace + "LookSpeed/Value"), "75%");
    EXPECT_EQ(g.text(kFace + "Vsync/Switch"), "OFF");
    EXPECT_EQ(g.text(kFace + "InvertLook/Switch"), "ON");
}

TEST(SettingsPanel, OpensFromTheMenuAndThePauseAndGoesBackThere) {
    struct From {
        const char* what;
        std::function<void(Game&)> open;
        std::string panel;
    };
    struct Back {
        const char* what;
        std::function<void(Game&)> press;
    };
    const std::vector<From> froms = {
        {"the main menu", [](Game& g) { g.openFromMenu(); }, kMenu},
        {"the pause", [](Game& g) { g.openFromPause(); }, kPause},
    };
    const std::vector<Back> backs = {
        {"BACK", [](Game& g) { g.tap(kFace + "Back"); }},
        {"Escape", [](Game& g) { g.key(SDLK_ESCAPE); }},
        {"the pad's B", [](Game& g) { g.pad(SDL_CONTROLLER_BUTTON_B); }},
        {"Start", [](Game& g) { g.pad(SDL_CONTROLLER_BUTTON_START); }},
    };
    for (const From& from : froms)
        for (const Back& back : backs) {
            SCOPED_TRACE(std::string("from ") + from.what + ", back by " + back.what);
            Game g;
            from.open(g);
            ASSERT_TRUE(g.shown(kPanel));
            EXPECT_FALSE(g.shown(from.panel));
            g.key(SDLK_z);
            EXPECT_TRUE(g.shown(kPanel)) << "Z is the zoom's, no way back";
            back.press(g);
            EXPECT_FALSE(g.shown(kPanel));
            EXPECT_TRUE(g.shown(from.panel));
            if (from.panel != kPause) continue;
            EXPECT_EQ(g.rt().clock().timeScale(), 0.0f) << "the match stays paused";
            g.h.stepSeconds(0.3);
            g.key(SDLK_ESCAPE);
            EXPECT_TRUE(g.shown("/Canvas/GamePlay")) << "and the pause panel resumes it as before";
            EXPECT_EQ(g.rt().clock().timeScale(), 1.0f);
            g.h.stepSeconds(0.3);
            // The zoom button sits on the HUD the panels covered: what went back zoomed nothing.
            EXPECT_FALSE(g.rt().findComponent<game::BowScript>()->zomm);
        }
}

TEST(SettingsPanel, APhoneHasNoRowsForTheWindow) {
    for (const host::Platform p : {host::Platform::Desktop, host::Platform::Android, host::Platform::IPhone}) {
        SCOPED_TRACE(static_cast<int>(p));
        Game g(p);
        g.openFromMenu();
        const bool desktop = p == host::Platform::Desktop;
        for (const char* row : {"FullScreen", "Vsync", "FrameCap"}) EXPECT_EQ(g.shown(kFace + row), desktop) << row;
        for (const char* row : {"Music", "Effects", "LookSpeed", "InvertLook", "ControlSize", "FireSide"})
            EXPECT_TRUE(g.shown(kFace + row)) << row;
    }
}

// A finger drawn across the screen at mid height, starting at `fromX` of its width: how far
// the boat's camera turned.
float turnByDrag(Game& g, float fromX) {
    const host::Gui& gui = g.rt().gui();
    const glm::vec2 at{static_cast<float>(gui.screenWidth()) * fromX, static_cast<float>(gui.screenHeight()) * 0.5f};
    const float before = g.rt().findComponent<game::FollowCamera>()->look().x;
    for (int i = 0; i <= 10; ++i) {
        g.rt().input().setPointer(at + glm::vec2(8.0f * static_cast<float>(i), 0.0f), true);
        g.h.step();
    }
    g.rt().input().setPointer(at, false);
    g.h.step();
    return std::abs(std::remainder(g.rt().findComponent<game::FollowCamera>()->look().x - before, 360.0f));
}

// The look takes the half of the screen away from the stick, whichever side that is.
TEST(SettingsPanel, TouchLookFollowsTheSideAwayFromTheStick) {
    struct Case {
        bool controlsOnLeft;
        float fromX;
        bool turns;
    };
    const Case cases[] = {
        {false, 0.6f, true}, {false, 0.3f, false},
        {true, 0.3f, true},  {true, 0.6f, false},
    };
    Game g;
    g.start(1);
    g.h.stepSeconds(0.5);
    g.key(SDLK_RETURN);  // the briefing
    g.h.stepSeconds(0.5);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.controlsOnLeft ? "mirrored" : "as laid out") + ", from " + std::to_string(c.fromX));
        PlayerOptions o = g.rt().playerOptions().values();
        o.controlsOnLeft = c.controlsOnLeft;
        g.rt().playerOptions().set(o, g.rt().preferences());
        g.h.step();
        const float turned = turnByDrag(g, c.fromX);
        if (c.turns) {
            EXPECT_GT(turned, 1.0f);
        } else {
            EXPECT_LT(turned, 0.01f);
        }
    }
}

// One push of the look axes in one frame, as the view reads it: (turn, tilt).
glm::vec2 lookOf(Game& g, const std::function<glm::vec2()>& view) {
    const glm::vec2 before = view();
    g.rt().input().setAxis("Mouse X", 1.0f);
    g.rt().input().setAxis("Mouse Y", 1.0f);
    g.h.step();
    g.rt().input().setAxis("Mouse X", 0.0f);
    g.rt().input().setAxis("Mouse Y", 0.0f);
    return view() - before;
}

TEST(SettingsPanel, TheLookSettingsTurnTheBoatCameraAndTheWalkerAlike) {
    struct View {
        const char* what;
        int level;
        std::function<glm::vec2(Game&)> read;
    };
    const std::vector<View> views = {
        {"the boat's camera", 1, [](Game& g) { return g.rt().findComponent<game::FollowCamera>()->look(); }},
        {"the walker", 5,
         [](Game& g) {
             const host::SceneObject& walker = *g.rt().find("/Player");
             const glm::vec3 ahead = walker.transform().rotation() * glm::vec3(0, 0, 1);
             return glm::vec2(glm::degrees(std::atan2(ahead.x, ahead.z)),
                              walker.getComponent<game::WalkerLook>()->pitch());
         }},
    };
    for (const View& v : views) {
        SCOPED_TRACE(v.what);
        Game g;
        g.start(v.level);
        g.h.stepSeconds(0.5);
        const auto read = [&] { return v.read(g); };
        const glm::vec2 plain = lookOf(g, read);
        ASSERT_NE(plain.x, 0.0f);
        ASSERT_NE(plain.y, 0.0f);
        PlayerOptions o = g.rt().playerOptions().values();
        o.lookSensitivity = 200;
        o.invertLook = true;
        g.rt().playerOptions().set(o, g.rt().preferences());
        const glm::vec2 set = lookOf(g, read);
        EXPECT_NEAR(set.x, 2.0f * plain.x, 1e-3f);
        EXPECT_NEAR(set.y, -2.0f * plain.y, 1e-3f);
    }
}

TEST(SettingsPanel, TheTouchControlsGrowAboutTheirCornerAndSwapSides) {
    Game g;
    g.start(1);
    const float sw = static_cast<float>(g.rt().gui().screenWidth());
    const float sh = static_cast<float>(g.rt().gui().screenHeight());
    const std::vector<std::string> controls = {"/Canvas/GamePlay/FireButton", "/Canvas/GamePlay/Stick",
                                               "/Canvas/GamePlay/Weapon HUD/Ammo", "/Canvas/GamePlay/OnFoot/JumpButton"};
    std::map<std::string, host::ScreenRect> authored;
    for (const std::string& c : controls) authored[c] = g.rect(c);
    auto* stick = g.rt().find("/Canvas/GamePlay/Stick")->getComponent<host::VirtualStick>();
    const float radius = stick->radius;
    const float fireFont = g.rt().find("/Canvas/GamePlay/FireButton")->getComponent<host::Text>()->fontSize;

    PlayerOptions o = g.rt().playerOptions().values();
    o.controlSize = 150;
    o.controlsOnLeft = true;
    g.rt().playerOptions().set(o, g.rt().preferences());
    g.h.step();
    for (const std::string& c : controls) {
        SCOPED_TRACE(c);
        const host::ScreenRect was = authored[c], is = g.rect(c);
        EXPECT_NEAR(is.width, was.width * 1.5f, 0.01f);
        EXPECT_NEAR(is.height, was.height * 1.5f, 0.01f);
        // Its gap to the bottom grows with it, and its gap to one side becomes the gap to the other.
        EXPECT_NEAR(sh - (is.y + is.height), 1.5f * (sh - (was.y + was.height)), 0.01f);
        const bool wasRight = was.x + was.width / 2 > sw / 2;
        EXPECT_NEAR(is.x, wasRight ? 1.5f * (sw - (was.x + was.width)) : sw - 1.5f * (was.x + was.width), 0.01f);
    }
    EXPECT_LT(g.rect("/Canvas/GamePlay/FireButton").x, sw / 2) << "fire on the left";
    EXPECT_GT(g.rect("/Canvas/GamePlay/Stick").x, sw / 2) << "the stick on the right";
    EXPECT_FLOAT_EQ(stick->radius, radius * 1.5f) << "a longer drag pushes the bigger stick all the way";
    EXPECT_FLOAT_EQ(g.rt().find("/Canvas/GamePlay/FireButton")->getComponent<host::Text>()->fontSize, fireFont * 1.5f);

    o.controlSize = 100;
    o.controlsOnLeft = false;
    g.rt().playerOptions().set(o, g.rt().preferences());
    g.h.step();
    for (const std::string& c : controls) {
        const host::ScreenRect is = g.rect(c);
        EXPECT_FLOAT_EQ(is.x, authored[c].x) << c << " is back where the scene put it";
        EXPECT_FLOAT_EQ(is.width, authored[c].width) << c;
    }
}

}  // namespace
