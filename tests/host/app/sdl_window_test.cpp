// A window's settings on SDL's offscreen driver: what a player sees on a desktop (where the
// window opens, full screen, F11, its place kept), checked without a display.

#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "host/app/sdl_presenter.h"
#include "host/testing/harness.h"

namespace {

// Sets an environment variable for the fixture's lifetime.
class ScopedEnv {
public:
    // A null value unsets the variable. The old value is copied into a string because the pointer
    // from getenv may not survive the setenv that follows; the name is kept as a bare pointer, so
    // it must outlive this object, as a literal does.
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedEnv() {
        if (m_old) setenv(m_name, m_old->c_str(), 1);
        else unsetenv(m_name);
    }
    // A copy would restore the variable a second time, possibly over a later change.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

class WindowSettings : public ::testing::Test {
protected:
    // Null when no GL context can be made on this machine at all.
    std::unique_ptr<host::SdlPresenter> create(host::PresenterOptions o = {}) {
        o.allowUnseenWindow = true;
        // Unless a test gives a size, the default is 640 x 360, and the expectations below count
        // on those numbers.
        if (!o.sizeGiven) {
            o.width = 640;
            o.height = 360;
        }
        return host::SdlPresenter::create(o);
    }
    host::Runtime& runtime() { return h.runtime(); }
    const host::PlayerOptions& values() { return runtime().playerOptions().values(); }
    // values() is read-only, so the edit works on a copy, which set() then takes as a whole
    // together with the preferences.
    void change(const std::function<void(host::PlayerOptions&)>& edit) {
        host::PlayerOptions v = values();
        edit(v);
        runtime().playerOptions().set(v, runtime().preferences());
    }
    // Finds the window through the current GL context, so it works only once a presenter has made
    // its context current on this thread.
    static SDL_Window* window() { return SDL_GL_GetCurrentWindow(); }
    static bool fullScreen() { return (SDL_GetWindowFlags(window()) & SDL_WINDOW_FULLSCREEN) != 0; }
    // SDL copies the event into its queue, so the local may go at once. Nothing reacts until the
    // next pollEvents().
    static void pushWindowEvent(SDL_WindowEventID what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SDL_GetWindowID(window());
        e.window.event = static_cast<Uint8>(what);
        SDL_PushEvent(&e);
    }
    static void pushKey(SDL_Keycode key) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = SDL_GetWindowID(window());
        e.key.keysym.sym = key;
        e.key.state = SDL_PRESSED;
        SDL_PushEvent(&e);
    }
    static void pushQuit() {
        SDL_Event e{};
        e.type = SDL_QUIT;
        SDL_PushEvent(&e);
    }

    // Declared before the harness, so the driver is chosen before the harness is built and put
    // back after it is destroyed.
    ScopedEnv m_driver{"SDL_VIDEODRIVER", "offscreen"};
    // Passing the current value changes nothing now; the point is the destructor, which puts that
    // value back after a test.
    ScopedEnv m_threads{"LP_NUM_THREADS", std::getenv("LP_NUM_THREADS")};  // the window sets it
    host::testing::Harness h;
};

// A macro because GTEST_SKIP returns from the function it stands in, which has to be the test body
// itself.
#define REQUIRE_GL(presenter) \
    if (!(presenter)) GTEST_SKIP() << "no GL context can be made on this machine"

TEST_F(WindowSettings, OpensWhereThePlayerLeftItAndFollowsEveryChangeOfTheSettings) {
    // The settings are changed before create(), so the window has to open from them, not be moved
    // there later.
    change([](host::PlayerOptions& v) {
        v.windowX = 100;
        v.windowY = 50;
        v.windowWidth = 500;
        v.windowHeight = 400;
        v.vsync = false;
        v.frameCap = 30;
    });
    auto presenter = create();
    REQUIRE_GL(presenter);
    ASSERT_TRUE(presenter->show(runtime()));
    int x = 0, y = 0, w = 0, hgt = 0;
    SDL_GetWindowPosition(window(), &x, &y);
    SDL_GetWindowSize(window(), &w, &hgt);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);
    EXPECT_EQ(w, 500);
    EXPECT_EQ(hgt, 400);
    EXPECT_FALSE(fullScreen());
    EXPECT_NEAR(presenter->pacer().interval(), 1.0 / 30.0, 1e-9) << "the cap holds without vsync";

    change([](host::PlayerOptions& v) {
        v.fullScreen = true;
        v.frameCap = 0;
    });
    // The running window picks up changed settings in pollEvents(), not at the moment they are
    // set.
    presenter->pollEvents(runtime());
    EXPECT_TRUE(fullScreen());
    // With neither vsync nor a cap there is nothing to pace by, so the interval is 0.
    EXPECT_EQ(presenter->pacer().interval(), 0.0);

    // F11 goes through the settings, so the next run opens the way this one was left.
    pushKey(SDLK_F11);
    presenter->pollEvents(runtime());
    EXPECT_FALSE(fullScreen());
    EXPECT_FALSE(values().fullScreen);
    // The fallback of -1 tells a stored 0 from a missing entry.
    EXPECT_EQ(runtime().preferences().getInt("Options.FullScreen", -1), 0);
}

TEST_F(WindowSettings, AMoveIsKeptOnceTheWindowIsStillAndWhenTheGameCloses) {
    auto presenter = create();
    REQUIRE_GL(presenter);
    ASSERT_TRUE(presenter->show(runtime()));
    // A copy, since values() returns a reference that would show the later change too and make the
    // comparison below pass by itself.
    const host::PlayerOptions before = values();
    SDL_SetWindowPosition(window(), 200, 120);
    pushWindowEvent(SDL_WINDOWEVENT_MOVED);
    presenter->pollEvents(runtime());
    EXPECT_EQ(values(), before) << "not while the player is still dragging";
    // The wait for stillness runs on real time, not on harness frames, so the test really sleeps.
    // The second poll has no new move to handle and then stores the place.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    presenter->pollEvents(runtime());
    EXPECT_EQ(values().windowX, 200);
    EXPECT_EQ(values().windowY, 120);
    EXPECT_EQ(values().windowWidth, 640);
    EXPECT_EQ(values().windowHeight, 360);

    SDL_SetWindowSize(window(), 800, 450);
    pushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED);
    // Both events are handled in one poll, with no still period between them, so quitting itself
    // must store the new size.
    pushQuit();  // closed at once after the resize
    presenter->pollEvents(runtime());
    EXPECT_TRUE(runtime().quitRequested());
    EXPECT_EQ(values().windowWidth, 800);
    EXPECT_EQ(values().windowHeight, 450);
    EXPECT_EQ(runtime().preferences().getInt("Options.WindowWidth", 0), 800);
}

TEST_F(WindowSettings, APlaceOffEveryDisplayOpensCentredAndASizeFromTheCommandLineKeepsNothing) {
    change([](host::PlayerOptions& v) {
        v.windowX = 5000;  // the display it was on is gone
        v.windowY = 100;
        v.windowWidth = 500;
        v.windowHeight = 400;
    });
    {
        // The block destroys the first presenter before the second one is created.
        auto presenter = create();
        REQUIRE_GL(presenter);
        ASSERT_TRUE(presenter->show(runtime()));
        SDL_Rect display;
        ASSERT_EQ(SDL_GetDisplayBounds(0, &display), 0);
        int x = 0, y = 0, w = 0, hgt = 0;
        SDL_GetWindowPosition(window(), &x, &y);
        SDL_GetWindowSize(window(), &w, &hgt);
        // The size is dropped along with the place: 640 x 360, not the kept 500 x 400. On a 1920 x
        // 1080 display the centred corner would be 640, 360.
        EXPECT_EQ(w, 640);
        EXPECT_EQ(hgt, 360);
        EXPECT_EQ(x, display.x + (display.w - 640) / 2);
        EXPECT_EQ(y, display.y + (display.h - 360) / 2);
    }
    const host::PlayerOptions kept = values();
    host::PresenterOptions given;
    given.width = 700;
    given.height = 400;
    given.sizeGiven = true;
    auto presenter = create(given);
    REQUIRE_GL(presenter);
    ASSERT_TRUE(presenter->show(runtime()));
    int w = 0, hgt = 0;
    SDL_GetWindowSize(window(), &w, &hgt);
    EXPECT_EQ(w, 700);
    EXPECT_EQ(hgt, 400);
    // A move followed by a quit stores the place in the test above; with a size from the command
    // line it must leave the settings as they were.
    SDL_SetWindowPosition(window(), 10, 10);
    pushWindowEvent(SDL_WINDOWEVENT_MOVED);
    pushQuit();
    presenter->pollEvents(runtime());
    EXPECT_EQ(values(), kept) << "a size asked for on the command line is this run's alone";
}

}  // namespace
