// The shipped controls as a player uses them: the window's mouse, finger and key events go
// through the shipped bindings (content/config/input.json) into the shipped scenes. A click
// on the HUD's controls never shoots, a click on the sea does, a touch never does; a click
// quicker than a frame still presses a menu button; the stick shows the steering keys.

#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <utility>
#include <vector>

#include "creatures/bow_script.h"
#include "flow/preferences.h"
#include "host/input/sdl_input.h"
#include "host/input/virtual_stick.h"
#include "host/ui/rect_transform.h"
#include "host/ui/slider.h"
#include "support/game_harness.h"

namespace {

using host::testing::Harness;

// A player at the window: events queue up between frames, as the window delivers them.
class Player {
public:
    explicit Player(Harness& h) : m_h(h), m_mapper(host::InputMapping::load(REEFGUARD_SOURCE_CONTENT_DIR)) {
        m_mapper.beginEvents(input());
    }

    host::Input& input() { return m_h.runtime().input(); }

    /// The centre of the widget at `path`, in screen pixels.
    glm::vec2 centreOf(const std::string& path) {
        host::SceneObject* widget = m_h.runtime().find(path);
        EXPECT_TRUE(widget && widget->activeInHierarchy()) << path << " is not on screen";
        if (!widget) return {};
        const host::Gui& gui = m_h.runtime().gui();
        const auto r = host::layoutRect(*widget, static_cast<float>(gui.screenWidth()),
                                        static_cast<float>(gui.screenHeight()));
        EXPECT_TRUE(r) << path;
        return r ? glm::vec2(r->x + r->width / 2, r->y + r->height / 2) : glm::vec2(0.0f);
    }

    void mouse(bool down, glm::vec2 at) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = static_cast<Sint32>(at.x);
        e.button.y = static_cast<Sint32>(at.y);
        send(e);
    }
    void mouseTo(glm::vec2 at) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = static_cast<Sint32>(at.x);
        e.motion.y = static_cast<Sint32>(at.y);
        send(e);
    }
    /// A finger on a phone, with the mouse echo SDL sends after it. Without a window the
    /// finger keeps the pointer where it was: move the mouse there first.
    void touch(bool down) {
        SDL_Event f{};
        f.type = down ? SDL_FINGERDOWN : SDL_FINGERUP;
        f.tfinger.fingerId = 1;
        send(f);
        SDL_Event echo{};
        echo.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        echo.button.which = SDL_TOUCH_MOUSEID;
        echo.button.button = SDL_BUTTON_LEFT;
        send(echo);
    }
    void key(SDL_Keycode sym, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = sym;
        send(e);
    }

    /// Frames as the window runs them; counts the frames that showed "Fire1" going down.
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            m_h.step();
            m_fire1Presses += input().buttonDown("Fire1") ? 1 : 0;
            m_mapper.beginEvents(input());
        }
    }
    int takeFire1Presses() { return std::exchange(m_fire1Presses, 0); }

private:
    void send(const SDL_Event& e) { m_mapper.handle(e, input()); }

    Harness& m_h;
    host::SdlInputMapper m_mapper;
    int m_fire1Presses = 0;
};

class MatchControls : public ::testing::Test {
protected:
    void SetUp() override {
        game::Preferences::Instance().Level(1);
        ASSERT_TRUE(h.loadScene("GamePlay"));
        h.step();
    }
    int arrows() { return h.runtime().findComponent<game::BowScript>()->arrowCount; }

    Harness h{testsupport::gameOptions(/*projectContent=*/true)};
    Player player{h};
};

TEST_F(MatchControls, OnlyAClickOnTheSceneShootsAndATouchNeverDoes) {
    const glm::vec2 sea = {640, 300};  // above the horizon, nothing of the HUD there
    const glm::vec2 stick = player.centreOf("/Canvas/GamePlay/Stick");
    const glm::vec2 throttle = player.centreOf("/Canvas/GamePlay/Throttle");
    const glm::vec2 fire = player.centreOf("/Canvas/GamePlay/FireButton");
    const glm::vec2 zoom = player.centreOf("/Canvas/GamePlay/ZoomButton");
    struct Case {
        const char* what;
        glm::vec2 press, release;
        bool finger;
        int shots, fire1;
    } cases[] = {
        {"a click on the fire button shoots once, not twice", fire, fire, false, 1, 0},
        {"a click on the zoom button", zoom, zoom, false, 0, 0},
        {"a drag of the stick out onto the sea", stick, sea, false, 0, 0},
        {"a drag of the throttle", throttle, throttle + glm::vec2(0, -60), false, 0, 0},
        {"a left click on the sea shoots", sea, sea, false, 1, 1},
        {"a touch on the sea", sea, sea, true, 0, 0},
        {"a touch on the stick", stick, stick, true, 0, 0},
    };
    for (const Case& c : cases) {
        const int before = arrows();
        player.mouseTo(c.press);
        if (c.finger) player.touch(true);
        else player.mouse(true, c.press);
        player.frames(3);
        player.mouseTo(c.release);
        if (c.finger) player.touch(false);
        else player.mouse(false, c.release);
        player.frames(60);  // past the draw and the reload
        EXPECT_EQ(before - arrows(), c.shots) << c.what;
        EXPECT_EQ(player.takeFire1Presses(), c.fire1) << c.what;
        EXPECT_FALSE(player.input().button("Fire1")) << c.what;
    }
}

TEST_F(MatchControls, TheStickAndTheThrottleShowTheKeys) {
    auto* stick = h.runtime().find("/Canvas/GamePlay/Stick")->getComponent<host::VirtualStick>();
    auto* throttle = h.runtime().find("/Canvas/GamePlay/Throttle")->getComponent<host::Slider>();
    ASSERT_TRUE(stick && throttle);
    const float lever = throttle->normalizedValue();
    player.key(SDLK_d, true);
    player.key(SDLK_w, true);
    player.frames(2);
    EXPECT_GT(stick->value().x, 0.5f) << "D pushes the knob right";
    EXPECT_EQ(throttle->normalizedValue(), 1.0f)
        << "W pushes the throttle's knob up (the shipped slider follows \"Vertical\": \"followAxis\")";
    EXPECT_EQ(throttle->value(), 0.0f) << "the lever itself is not moved: the boat reads lever + keys once";
    player.key(SDLK_d, false);
    player.key(SDLK_w, false);
    player.key(SDLK_a, true);
    player.frames(2);
    EXPECT_LT(stick->value().x, -0.5f) << "A pushes it left";
    EXPECT_EQ(throttle->normalizedValue(), lever);
    player.key(SDLK_a, false);
    player.frames(2);
    EXPECT_EQ(stick->value(), glm::vec2(0.0f)) << "released: back in the middle";
}

// At 30 frames a second a quick click often starts and ends between two frames.
TEST(MenuClicks, AClickQuickerThanAFrameStillPressesTheButton) {
    host::testing::HarnessOptions o = testsupport::gameOptions(/*projectContent=*/true);
    o.frameDelta = 1.0f / 30.0f;
    {
        Harness h(o);
        Player player(h);
        h.runtime().scenes().load(0);
        h.step();
        ASSERT_EQ(h.runtime().activeScene()->name(), "Consent");
        const glm::vec2 accept = player.centreOf("/Canvas/Consent/Card/Face/Accept");
        player.mouseTo(accept);
        player.mouse(true, accept);
        player.mouse(false, accept);
        player.frames(3);
        EXPECT_EQ(h.runtime().activeScene()->name(), "Splash") << "Accept";
    }
    {
        Harness h(o);
        Player player(h);
        ASSERT_TRUE(h.loadScene("MainMenu"));
        h.step();
        const glm::vec2 help = player.centreOf("/Canvas/MainMenu/Help");
        player.mouseTo(help);
        player.mouse(true, help);
        player.mouse(false, help);
        player.frames(3);
        EXPECT_TRUE(h.runtime().find("/Canvas/Help")->activeInHierarchy()) << "Help";
        EXPECT_EQ(player.takeFire1Presses(), 0) << "a click on a menu button is no shot";
    }
}

}  // namespace
