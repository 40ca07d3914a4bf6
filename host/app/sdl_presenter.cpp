#include "host/app/sdl_presenter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <SDL.h>
#include <epoxy/gl.h>

#include "host/app/runtime.h"
#include "host/app/window_place.h"
#include "host/util/log.h"

namespace host {
namespace {

// A moved or resized window is kept once it has been still this long (seconds).
constexpr double kPlaceSettleSeconds = 0.5;
// A minimised window shows nothing: it draws only this often.
constexpr int kMinimizedFramesPerSecond = 10;

// Tries at a display that is named but does not answer, and the pause between them.
constexpr int kDisplayTries = 3;
constexpr Uint32 kDisplayRetryMilliseconds = 300;

// Drivers that make "windows" nobody sees. SDL picks its offscreen one by itself when no
// display answers, and a window drawn there runs at full speed, unseen.
bool showsNothing(const char* driver) {
    return !driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}

// A display is named for SDL to find, and no driver is forced on it.
bool displayNamed() {
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    return (set("DISPLAY") || set("WAYLAND_DISPLAY")) && !set("SDL_VIDEODRIVER");
}

// Mesa's software renderer starts a thread per core and keeps them all busy on every frame,
// though past a few they mostly wait on each other: four hold the menu at 60 frames a second
// at 1280x720 on three and a half cores' worth, where fifteen take four and a half. Set before
// the GL driver loads; a value already set wins. Other drivers ignore it.
void limitSoftwareGlThreads() {
    const int cores = SDL_GetCPUCount();
    const int threads = std::clamp(cores / 2, 1, 4);
    ::setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), /*overwrite=*/0);
}

std::string glText(GLenum name) {
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    return text && *text ? text : std::string();
}

std::string glErrors() {
    std::string errors;
    for (int i = 0; i < 16; ++i) {  // a lost context can report the same error forever
        const GLenum code = glGetError();
        if (code == GL_NO_ERROR) break;
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%04x", code);
        errors += (errors.empty() ? "" : ", ") + std::string(hex);
    }
    return errors;
}

}  // namespace

std::unique_ptr<SdlPresenter> SdlPresenter::create(const PresenterOptions& options, std::string* error) {
    const auto fail = [&](const std::string& why) {
        if (error) *error = why + ": " + SDL_GetError();
        return nullptr;
    };
    if (options.offscreen) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    else SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (!options.offscreen) limitSoftwareGlThreads();
    for (int attempt = 1;; ++attempt) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("the video system could not start");
        // A display that is named but turns the connection away (a busy X server with a full
        // queue) often takes the next one: SDL would settle for its offscreen driver at once.
        if (options.offscreen || options.allowUnseenWindow || !showsNothing(SDL_GetCurrentVideoDriver()) ||
            !displayNamed() || attempt == kDisplayTries)
            break;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_Delay(kDisplayRetryMilliseconds);
    }
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);  // gamepads are a bonus: no pad support is no failure
    std::unique_ptr<SdlPresenter> p(new SdlPresenter());
    p->m_options = options;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!options.offscreen && !options.allowUnseenWindow && showsNothing(driver)) {
        const char* asked = std::getenv("SDL_VIDEODRIVER");
        const char* display = std::getenv("DISPLAY");
        const std::string name = std::string("\"") + (driver ? driver : "?") + "\"";
        if (error)
            *error = (asked && *asked ? "SDL_VIDEODRIVER asks for the " + name + " video driver, which shows no window"
                                      : "no display could be opened (DISPLAY is " +
                                            (display ? "\"" + std::string(display) + "\"" : std::string("not set")) +
                                            "; the video system fell back to its " + name + " driver)") +
                     ": run with --headless, or start the game on a desktop";
        return nullptr;
    }

    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= SDL_WINDOW_HIDDEN;  // a window comes up in show(), already in its place
    // GL 3.3 core first; a phone-class ES 3.0 context runs the same shaders. Asked for ES, the
    // two swap places.
    int profiles[2][3] = {{SDL_GL_CONTEXT_PROFILE_CORE, 3, 3}, {SDL_GL_CONTEXT_PROFILE_ES, 3, 0}};
    if (options.glEs) std::swap(profiles[0], profiles[1]);
    for (const auto& profile : profiles) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, profile[0]);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, profile[1]);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, profile[2]);
        p->m_window = SDL_CreateWindow("Reefguard", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       std::max(options.width, 1), std::max(options.height, 1), flags);
        if (!p->m_window) continue;
        p->m_context = SDL_GL_CreateContext(p->m_window);
        if (p->m_context) break;
        SDL_DestroyWindow(p->m_window);
        p->m_window = nullptr;
    }
    if (!p->m_context) return fail("no GL 3.3 or ES 3.0 context could be made");
    SDL_GL_SetSwapInterval(0);  // a window's follows the player's settings once shown
    if (!p->startGl(error)) return nullptr;
    p->m_gl = currentGlFacts();
    if (options.glEs && !p->m_gl.es) log("No OpenGL ES 3.0 context could be made: drawing with desktop OpenGL instead");
    p->m_graphics = describe(p->m_gl) + ", video driver " + (driver ? driver : "?");
    return p;
}

bool SdlPresenter::startGl(std::string* error) {
    const auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (SDL_GL_MakeCurrent(m_window, m_context) != 0)
        return fail(std::string("the GL context could not be made current: ") + SDL_GetError());
    const std::string renderer = glText(GL_RENDERER);
    std::string version = glText(GL_VERSION);
    if (renderer.empty() || version.empty()) return fail("the GL context names no renderer or version");
    if (version.rfind("OpenGL", 0) != 0) version = "OpenGL " + version;
    const std::string named = renderer + ", " + version;
    m_renderer = std::make_unique<Renderer>(m_options.fontFile);
    // An error this early means the driver cannot run the renderer's shaders and buffers:
    // frames would come out wrong or not at all.
    if (const std::string errors = glErrors(); !errors.empty())
        return fail("GL reported errors while the renderer started (" + errors + ") on " + named);
    return true;
}

bool SdlPresenter::show(Runtime& runtime, std::string* error) {
    if (m_options.offscreen) return true;
    const auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    WindowPlace place{true, {0, 0, m_options.width, m_options.height}};
    if (!m_options.sizeGiven) {
        std::vector<DesktopRect> displays;
        for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
            SDL_Rect bounds;
            if (SDL_GetDisplayBounds(i, &bounds) == 0) displays.push_back({bounds.x, bounds.y, bounds.w, bounds.h});
        }
        place = chooseWindowPlace(runtime.playerOptions().values(), displays, m_options.width, m_options.height);
    }
    SDL_SetWindowMinimumSize(m_window, kMinWindowWidth, kMinWindowHeight);
    SDL_SetWindowSize(m_window, place.rect.width, place.rect.height);
    if (place.centred) SDL_SetWindowPosition(m_window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    else SDL_SetWindowPosition(m_window, place.rect.x, place.rect.y);
    applySettings(runtime);  // full screen before the first sight of it, not a jump after
    SDL_ShowWindow(m_window);
    SDL_PumpEvents();
    const Uint32 flags = SDL_GetWindowFlags(m_window);
    if ((flags & SDL_WINDOW_SHOWN) == 0 || (flags & SDL_WINDOW_HIDDEN) != 0)
        return fail(std::string("the window did not come up on the screen: ") + SDL_GetError());
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(m_window, &w, &h);
    if (w <= 0 || h <= 0) return fail("the window came up with nothing to draw on (" + std::to_string(w) + "x" +
                                      std::to_string(h) + " pixels)");
    m_placeChangedAt = -1.0;  // coming up is no move by the player
    return true;
}

void SdlPresenter::applySettings(Runtime& runtime) {
    m_appliedRevision = runtime.playerOptions().revision();
    const PlayerOptions& settings = runtime.playerOptions().values();
    const bool full = (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN) != 0;
    if (settings.fullScreen != full &&
        SDL_SetWindowFullscreen(m_window, settings.fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        log(std::string("Full screen could not be ") + (settings.fullScreen ? "entered" : "left") + ": " + SDL_GetError());
    const bool firstTime = m_frameCap < 0;
    if (!firstTime && settings.vsync == m_vsync && settings.frameCap == m_frameCap) return;
    if (firstTime || settings.vsync != m_vsync) {
        SDL_GL_MakeCurrent(m_window, m_context);  // the swap interval belongs to the context
        // Adaptive first: a late frame is shown at once instead of waiting a whole refresh.
        const bool accepted = !settings.vsync || SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
        if (!settings.vsync) SDL_GL_SetSwapInterval(0);
        if (!accepted && !m_vsyncWarned) {
            m_vsyncWarned = true;
            log(std::string("Vertical sync is not available (") + SDL_GetError() +
                "): frames are held to the display's refresh instead");
        }
    }
    m_vsync = settings.vsync;
    m_frameCap = settings.frameCap;
    configurePacing();
}

void SdlPresenter::configurePacing() {
    PacingSettings pacing;
    pacing.vsync = m_vsync;
    pacing.frameCap = std::max(m_frameCap, 0);
    if (m_minimized && (pacing.frameCap == 0 || pacing.frameCap > kMinimizedFramesPerSecond))
        pacing.frameCap = kMinimizedFramesPerSecond;
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(m_window);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
        pacing.refreshRate = mode.refresh_rate;
    m_pacer.configure(pacing);
}

void SdlPresenter::toggleFullScreen(Runtime& runtime) {
    // From what the window is, not what the settings say: the desktop may have changed it.
    PlayerOptions changed = runtime.playerOptions().values();
    changed.fullScreen = (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN) == 0;
    runtime.playerOptions().set(changed, runtime.preferences());
}

void SdlPresenter::keepPlace(Runtime& runtime) {
    m_placeChangedAt = -1.0;
    if (m_options.sizeGiven) return;
    // Full screen, maximised and minimised are states, not places: the place to come back to
    // is the plain window's.
    const Uint32 states = SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN;
    if ((SDL_GetWindowFlags(m_window) & states) != 0) return;
    PlayerOptions changed = runtime.playerOptions().values();
    SDL_GetWindowPosition(m_window, &changed.windowX, &changed.windowY);
    SDL_GetWindowSize(m_window, &changed.windowWidth, &changed.windowHeight);
    // The place kept is the frame's corner: a window placed before it is shown gets its frame
    // put there by the desktop, so it opens where it was instead of a title bar lower each run.
    if (int top = 0, left = 0; SDL_GetWindowBordersSize(m_window, &top, &left, nullptr, nullptr) == 0) {
        changed.windowX -= left;
        changed.windowY -= top;
    }
    if (changed != runtime.playerOptions().values()) runtime.playerOptions().set(changed, runtime.preferences());
}

SdlPresenter::~SdlPresenter() {
    if (m_context) SDL_GL_MakeCurrent(m_window, m_context);
    m_renderer.reset();
    if (m_context) SDL_GL_DeleteContext(m_context);
    if (m_window) SDL_DestroyWindow(m_window);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlPresenter::pollEvents(Runtime& runtime) {
    if (!m_input) m_input = std::make_unique<SdlInputMapper>(InputMapping::load(runtime.contentDir()));
    // The game asks for the lock through its input; the window holds the cursor here.
    const bool locked = runtime.input().cursorLocked();
    if (m_input->cursorLocked() != locked) m_input->setCursorLocked(locked);
    m_input->beginEvents(runtime.input());  // mouse look restarts at 0 each frame
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        m_input->handle(event, runtime.input());
        const bool closing =
            event.type == SDL_QUIT || (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE);
        if (closing) {
            if (m_placeChangedAt >= 0.0) keepPlace(runtime);  // moved just before closing
            runtime.quit();
        }
        if (m_options.offscreen) continue;
        if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_F11 && !event.key.repeat) toggleFullScreen(runtime);
        if (event.type != SDL_WINDOWEVENT) continue;
        switch (event.window.event) {
            case SDL_WINDOWEVENT_MOVED:
            case SDL_WINDOWEVENT_SIZE_CHANGED: m_placeChangedAt = steadySeconds(); break;
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_RESTORED:
                m_minimized = event.window.event == SDL_WINDOWEVENT_MINIMIZED;
                configurePacing();
                break;
            case SDL_WINDOWEVENT_DISPLAY_CHANGED: configurePacing(); break;  // another refresh rate
            default: break;
        }
    }
    if (!m_options.offscreen) {
        if (runtime.playerOptions().revision() != m_appliedRevision) applySettings(runtime);
        if (m_placeChangedAt >= 0.0 && steadySeconds() - m_placeChangedAt >= kPlaceSettleSeconds) keepPlace(runtime);
    }
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(m_window, &w, &h);
    if (w <= 0 || h <= 0) SDL_GetWindowSize(m_window, &w, &h);
    runtime.gui().setScreenSize(w, h);
}

void SdlPresenter::present(Runtime& runtime) {
    SDL_GL_MakeCurrent(m_window, m_context);
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(m_window, &w, &h);
    if (w <= 0 || h <= 0) SDL_GetWindowSize(m_window, &w, &h);
    m_renderer->render(runtime, w, h);
    ++m_frames;
    if (!m_options.screenshot.empty() && m_frames == m_options.screenshotFrame &&
        m_renderer->readFrame().writePng(m_options.screenshot))
        log("Screenshot of frame " + std::to_string(m_frames) + " written to " + m_options.screenshot.string());
    if (m_options.offscreen) return;
    m_renderer->blitToWindow(w, h);
    SDL_GL_SwapWindow(m_window);
    const bool honoured = m_pacer.vsyncHonoured();
    const double next = m_pacer.frameShown(steadySeconds());
    if (honoured && !m_pacer.vsyncHonoured() && !m_vsyncWarned) {
        m_vsyncWarned = true;
        log("Vertical sync is on but the display does not hold frames back: they are held to " +
            std::to_string(static_cast<int>(1.0 / m_pacer.interval() + 0.5)) + " per second instead");
    }
    m_sleep.until(steadyTimeAt(next));
}

}  // namespace host
