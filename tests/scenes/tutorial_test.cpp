// Level 1's lessons on the shipped match, played through the keys and the named inputs as a
// player would: after the briefing one prompt at a time (steer, aim, fire, zoom, camera,
// pause), each waiting until its control is used; the words name the shipped bindings and
// follow the device (keys, a pad once it is used, touch on a phone) and, for touch, the side
// the controls are on; other levels show none.

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "flow/preferences.h"
#include "flow/tutorial_prompts.h"
#include "host/input/sdl_input.h"
#include "host/prefs/player_options.h"
#include "host/ui/button.h"
#include "host/ui/text.h"
#include "support/shipped_match.h"

namespace {

using game::TutorialPrompts;
using Match = testsupport::ShippedMatch;

const char* const kPrompt = "/Canvas/GamePlay/Tutorial/Prompt";
const char* const kWords = "/Canvas/GamePlay/Tutorial/Prompt/Words";
const char* const kBriefing = "/Canvas/GamePlay/Briefing/Panel";
const char* const kClose = "/Canvas/GamePlay/Briefing/Panel/Card/Face/Close";

const TutorialPrompts& lessons(host::Runtime& rt) { return *rt.findComponent<TutorialPrompts>(); }

void hold(Match& m, SDL_Keycode key, double seconds) {
    m.keys.handle(testsupport::keyEvent(key, true), m.rt().input());
    m.h.stepSeconds(seconds);
    m.keys.handle(testsupport::keyEvent(key, false), m.rt().input());
    m.h.step();
}

// The look axes turned for a while, as the mouse with the right button held or the right
// stick would turn them.
void look(Match& m, float perFrame, double seconds) {
    m.rt().input().setAxis("Mouse X", perFrame);
    m.h.stepSeconds(seconds);
    m.rt().input().setAxis("Mouse X", 0.0f);
    m.h.step();
}

TEST(Tutorial, LevelOneTeachesEachControlInTurnAndWaitsForItToBeUsed) {
    Match m;
    m.start(1);
    m.h.stepSeconds(1.0);  // also arms the briefing's button
    EXPECT_TRUE(m.shown(kBriefing));
    EXPECT_FALSE(m.shown(kPrompt)) << "nothing before the briefing is closed";
    m.key(SDLK_RETURN);
    ASSERT_FALSE(m.shown(kBriefing));

    const TutorialPrompts& tutorial = lessons(m.rt());
    ASSERT_EQ(tutorial.keyWords.size(), static_cast<std::size_t>(TutorialPrompts::kSteps));
    struct Lesson {
        const char* what;
        std::function<void(Match&)> doIt;
    };
    const std::vector<Lesson> steps = {
        {"steer", [](Match& m) { hold(m, SDLK_d, 1.0); }},
        {"aim", [](Match& m) { look(m, 2.0f, 0.5); }},
        {"fire", [](Match& m) { m.key(SDLK_SPACE); }},
        {"zoom", [](Match& m) { m.key(SDLK_z); }},
        {"camera", [](Match& m) { m.key(SDLK_c); }},
        {"pause", [](Match& m) {
             m.key(SDLK_ESCAPE);
             m.h.stepSeconds(0.5);
             EXPECT_TRUE(m.shown("/Canvas/Pause"));
             EXPECT_FALSE(m.shown(kPrompt)) << "the prompt goes with the HUD";
             m.key(SDLK_ESCAPE);
         }},
    };
    ASSERT_EQ(steps.size(), tutorial.keyWords.size());
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(steps[i].what);
        m.h.stepSeconds(1.0);  // left alone, a prompt stays
        ASSERT_TRUE(m.shown(kPrompt));
        EXPECT_EQ(m.text(kWords), tutorial.keyWords[i]);
        steps[i].doIt(m);
        m.h.stepSeconds(0.3);  // the bow's draw comes before its shot
        EXPECT_NE(m.text(kWords), tutorial.keyWords[i]) << "moved on once done";
    }

    EXPECT_TRUE(m.shown(kPrompt));
    EXPECT_EQ(m.text(kWords), tutorial.readyWords);
    m.h.stepSeconds(tutorial.readySeconds + 0.1);
    EXPECT_FALSE(m.shown(kPrompt));
    m.key(SDLK_c);
    m.h.stepSeconds(1.0);
    EXPECT_FALSE(m.shown(kPrompt)) << "taught once";
}

// Words that name a key or button as the player reads it on the keyboard or the pad.
bool names(const std::string& words, std::string name) {
    name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    for (std::size_t at = words.find(name); at != std::string::npos; at = words.find(name, at + 1)) {
        const std::size_t end = at + name.size();
        const bool before = at == 0 || !std::isalnum(static_cast<unsigned char>(words[at - 1]));
        const bool after = end == words.size() || !std::isalnum(static_cast<unsigned char>(words[end]));
        if (before && after) return true;
    }
    return false;
}

std::string stickOf(SDL_GameControllerAxis axis) {
    const std::string sdl = SDL_GameControllerGetStringForAxis(axis);  // "leftx"
    return sdl.substr(0, sdl.size() - 1) + " stick";
}

TEST(Tutorial, EachPromptNamesTheControlItTeachesAsShipped) {
    Match m;
    m.start(1);
    const TutorialPrompts& t = lessons(m.rt());
    ASSERT_EQ(t.padWords.size(), static_cast<std::size_t>(TutorialPrompts::kSteps));
    ASSERT_EQ(t.touchWords.size(), static_cast<std::size_t>(TutorialPrompts::kSteps));
    const host::InputMapping& shipped = m.keys.mapping();
    const auto axis = [&](const std::string& name) {
        for (const auto& a : shipped.axes)
            if (a.name == name) return a;
        ADD_FAILURE() << "no axis " << name;
        return host::InputMapping::Axis{};
    };
    const auto steer = axis("Horizontal");
    const auto lookX = axis("Mouse X");
    ASSERT_FALSE(steer.gamepad.empty() || lookX.gamepad.empty());
    ASSERT_FALSE(steer.positiveKeys.empty() || steer.negativeKeys.empty());
    EXPECT_TRUE(names(t.keyWords[0], steer.negativeKeys[0])) << t.keyWords[0];
    EXPECT_TRUE(names(t.keyWords[0], steer.positiveKeys[0])) << t.keyWords[0];
    EXPECT_NE(t.padWords[0].find(stickOf(steer.gamepad[0].axis)), std::string::npos) << t.padWords[0];
    EXPECT_NE(t.keyWords[1].find("mouse"), std::string::npos) << t.keyWords[1];
    EXPECT_NE(t.padWords[1].find(stickOf(lookX.gamepad[0].axis)), std::string::npos) << t.padWords[1];

    // The other steps press a HUD button: the words name a key and a pad button that press
    // it, and for touch the label it wears.
    struct Taught {
        int step;
        const char* widget;
        bool labelled;
    };
    const Taught taught[] = {{2, "/Canvas/GamePlay/FireButton", true},
                             {3, "/Canvas/GamePlay/ZoomButton", true},
                             {4, "/Canvas/GamePlay/Weapon HUD/CameraButton", true},
                             {5, "/Canvas/GamePlay/PauseButton", false}};
    for (const Taught& c : taught) {
        SCOPED_TRACE(c.widget);
        const host::SceneObject* widget = m.rt().find(c.widget);
        const host::Button* button = widget ? widget->getComponent<host::Button>() : nullptr;
        ASSERT_NE(button, nullptr);
        const auto i = static_cast<std::size_t>(c.step);
        bool key = false, pad = false;
        for (const auto& b : shipped.buttons) {
            const auto& shortcuts = button->shortcuts;
            if (std::find(shortcuts.begin(), shortcuts.end(), b.name) == shortcuts.end()) continue;
            for (const std::string& k : b.keys) key = key || names(t.keyWords[i], k);
            for (SDL_GameControllerButton p : b.gamepad)
                pad = pad || names(t.padWords[i], SDL_GameControllerGetStringForButton(p));
        }
        EXPECT_TRUE(key) << t.keyWords[i];
        EXPECT_TRUE(pad) << t.padWords[i];
        if (c.labelled) {
            EXPECT_NE(t.touchWords[i].find(m.text(c.widget)), std::string::npos) << t.touchWords[i];
        }
    }
}

TEST(Tutorial, OtherLevelsShowNoPrompt) {
    Match m;
    m.start(2);
    m.h.stepSeconds(0.5);
    m.key(SDLK_RETURN);
    ASSERT_FALSE(m.shown(kBriefing));
    hold(m, SDLK_d, 1.0);
    m.key(SDLK_ESCAPE);
    m.h.stepSeconds(0.5);
    m.key(SDLK_ESCAPE);
    m.h.stepSeconds(1.0);
    EXPECT_FALSE(m.shown(kPrompt));
    EXPECT_EQ(m.text(kWords), "");
}

TEST(Tutorial, APadPressTurnsTheWordsToThePadsAndAKeyTurnsThemBack) {
    Match m;
    m.start(1);
    m.h.stepSeconds(0.5);
    m.pad(SDL_CONTROLLER_BUTTON_A);  // closes the briefing
    ASSERT_FALSE(m.shown(kBriefing));
    const TutorialPrompts& t = lessons(m.rt());
    EXPECT_EQ(m.text(kWords), t.padWords[0]);

    m.key(SDLK_q);
    EXPECT_EQ(m.text(kWords), t.keyWords[0]);

    SDL_Event stick{};
    stick.type = SDL_CONTROLLERAXISMOTION;
    stick.caxis.which = 3;
    stick.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
    stick.caxis.value = 20000;
    m.keys.handle(stick, m.rt().input());
    m.h.step(2);
    EXPECT_EQ(m.text(kWords), t.padWords[0]) << "a stick pushed is the pad in use";
}

// The touch words name the sides where the controls are, laid out as the scene has them or
// mirrored by the settings: the stick's corner, the look's half (away from the stick) and the
// pause button, which stays at the top right.
TEST(Tutorial, TouchWordsNameTheSidesTheControlsAreOn) {
    testsupport::ShippedMatch phone(host::Platform::Android);
    phone.start(1);
    phone.h.step(30);
    phone.tap(kClose);
    ASSERT_FALSE(phone.shown(kBriefing));
    const TutorialPrompts& t = lessons(phone.rt());
    const float middle = static_cast<float>(phone.rt().gui().screenWidth()) / 2;
    const auto sideOf = [&](const char* widget) {
        host::SceneObject* o = phone.rt().find(widget);
        const host::Gui& gui = phone.rt().gui();
        const auto r = o ? host::layoutRect(*o, static_cast<float>(gui.screenWidth()), static_cast<float>(gui.screenHeight()))
                         : std::nullopt;
        EXPECT_TRUE(r) << widget;
        return r && r->x + r->width / 2 < middle ? std::string("left") : std::string("right");
    };
    const auto otherSide = [](const std::string& side) { return side == "left" ? "right" : "left"; };
    struct Lesson {
        const char* what;
        std::function<std::string()> sides;  // what the words must hold; empty: the words as written
        std::function<void()> doIt;
    };
    const std::vector<Lesson> steps = {
        {"steer", [&] { return "bottom " + sideOf("/Canvas/GamePlay/Stick"); }, [&] { hold(phone, SDLK_d, 1.0); }},
        {"aim", [&] { return std::string("the ") + otherSide(sideOf("/Canvas/GamePlay/Stick")) + " half"; },
         [&] { look(phone, 2.0f, 0.5); }},
        {"fire", nullptr, [&] { phone.key(SDLK_SPACE); }},
        {"zoom", nullptr, [&] { phone.key(SDLK_z); }},
        {"camera", nullptr, [&] { phone.key(SDLK_c); }},
        {"pause", [&] { return "top " + sideOf("/Canvas/GamePlay/PauseButton"); }, nullptr},
    };
    ASSERT_EQ(steps.size(), t.touchWords.size());
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(steps[i].what);
        for (const bool mirrored : {true, false}) {
            host::PlayerOptions o = phone.rt().playerOptions().values();
            o.controlsOnLeft = mirrored;
            phone.rt().playerOptions().set(o, phone.rt().preferences());
            phone.h.step();
            const std::string words = phone.text(kWords);
            if (!steps[i].sides) {
                EXPECT_EQ(words, t.touchWords[i]);
                continue;
            }
            const std::string sides = steps[i].sides();
            EXPECT_NE(words.find(sides), std::string::npos) << (mirrored ? "mirrored: " : "") << words << " / " << sides;
        }
        if (steps[i].doIt) {
            steps[i].doIt();
            phone.h.stepSeconds(0.3);
        }
    }
}

TEST(Tutorial, APhoneSpeaksOfTouchWhateverElseIsUsed) {
    testsupport::ShippedMatch phone(host::Platform::Android);
    phone.start(1);
    phone.h.step(30);  // the briefing's button takes presses once armed
    phone.tap(kClose);
    ASSERT_FALSE(phone.rt().find(kBriefing)->activeInHierarchy());
    const TutorialPrompts& t = lessons(phone.rt());
    EXPECT_EQ(phone.text(kWords), t.touchWords[0]);

    phone.pad(SDL_CONTROLLER_BUTTON_B);
    EXPECT_EQ(phone.text(kWords), t.touchWords[0]);
}

}  // namespace
