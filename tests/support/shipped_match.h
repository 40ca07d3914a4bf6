#pragma once
// The shipped match as a player meets it: the game's scenes, keys and pad mapped through the
// shipped input.json, and taps in the middle of widgets.

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "flow/level_manager.h"
#include "flow/preferences.h"
#include "host/input/sdl_input.h"
#include "host/ui/rect_transform.h"
#include "host/ui/text.h"
#include "support/game_harness.h"

namespace testsupport {

inline SDL_Event keyEvent(SDL_Keycode sym, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = sym;
    return e;
}

inline SDL_Event padEvent(SDL_GameControllerButton button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = 3;
    e.cbutton.button = static_cast<Uint8>(button);
    return e;
}

struct ShippedMatch {
    /// The game on a runtime that answers the platform query as `platform`.
    explicit ShippedMatch(host::Platform platform = host::Platform::Desktop)
        : h([platform] {
              host::testing::HarnessOptions o = gameOptions(/*projectContent=*/true);
              o.platform = platform;
              return o;
          }()),
          keys(host::InputMapping::load(REEFGUARD_SOURCE_CONTENT_DIR)) {}

    /// Level `level` of GamePlay, with levels up to `unlock` (default: `level`) open.
    void start(int level, int unlock = 0) {
        game::Preferences::Instance().Level(level);
        game::Preferences::Instance().LevelUnlock(unlock ? unlock : level);
        ASSERT_TRUE(h.loadScene("GamePlay")) << (h.log().empty() ? "" : h.log().back());
        startedAt = h.runtime().clock().gameTime();
        h.step();
    }

    [[nodiscard]] host::Runtime& rt() { return h.runtime(); }
    [[nodiscard]] std::string scene() { return rt().activeScene()->name(); }
    [[nodiscard]] bool shown(const std::string& path) {
        host::SceneObject* o = rt().find(path);
        return o && o->activeInHierarchy();
    }
    [[nodiscard]] std::string text(const std::string& path) {
        host::SceneObject* o = rt().find(path);
        const host::Text* t = o ? o->getComponent<host::Text>() : nullptr;
        return t ? t->text : "(no text at " + path + ")";
    }
    [[nodiscard]] int levelCount() { return static_cast<int>(rt().findComponent<game::LevelManager>()->Levels.size()); }

    /// A tap in the middle of the widget: press, release, and the frame that follows.
    void tap(const std::string& path) {
        host::SceneObject* widget = rt().find(path);
        ASSERT_TRUE(widget && widget->activeInHierarchy()) << path << " is not on screen";
        const host::Gui& gui = rt().gui();
        const auto r =
            host::layoutRect(*widget, static_cast<float>(gui.screenWidth()), static_cast<float>(gui.screenHeight()));
        ASSERT_TRUE(r) << path;
        const glm::vec2 centre{r->x + r->width / 2, r->y + r->height / 2};
        rt().input().setPointer(centre, true);
        h.step();
        rt().input().setPointer(centre, false);
        h.step();
    }
    void key(SDL_Keycode sym) { press(keyEvent(sym, true), keyEvent(sym, false)); }
    void pad(SDL_GameControllerButton button) { press(padEvent(button, true), padEvent(button, false)); }

    host::testing::Harness h;
    host::SdlInputMapper keys;
    double startedAt = 0.0;

private:
    void press(const SDL_Event& down, const SDL_Event& up) {
        keys.handle(down, rt().input());
        h.step();
        keys.handle(up, rt().input());
        h.step();
    }
};

}  // namespace testsupport
