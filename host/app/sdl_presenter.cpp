#include "host/app/sdl_presenter.h"

#include <algorithm>
#include <cstdlib>

#include <SDL.h>
#include <epoxy/gl.h>

#include "host/app/runtime.h"
#include "host/util/log.h"

namespace host {

bool SdlPresenter::displayAvailable() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!(x11 && *x11) && !(wayland && *wayland)) return false;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return true;
}

std::unique_ptr<SdlPresenter> SdlPresenter::create(const PresenterOptions& options, std::string* error) {
    const auto fail = [&](const std::string& why) {
        if (error) *error = why + ": " + SDL_GetError();
        return nullptr;
    };
    if (options.offscreen) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    else SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("the video system could not start");
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);  // gamepads are a bonus: no pad support is no failure
    std::unique_ptr<SdlPresenter> p(new SdlPresenter());
    p->m_options = options;

    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.offscreen) flags |= SDL_WINDOW_HIDDEN;
    // GL 3.3 core first; a phone-class ES 3.0 context runs the same shaders.
    const int profiles[2][3] = {{SDL_GL_CONTEXT_PROFILE_CORE, 3, 3}, {SDL_GL_CONTEXT_PROFILE_ES, 3, 0}};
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
    SDL_GL_SetSwapInterval(options.vsync && !options.offscreen ? 1 : 0);
    p->m_renderer = std::make_unique<Renderer>(options.fontFile);
    p->m_lastPresent = SDL_GetPerformanceCounter();
    return p;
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
        if (event.type == SDL_QUIT) runtime.quit();
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) runtime.quit();
        if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_F11 && !event.key.repeat) {
            const bool full = (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
            SDL_SetWindowFullscreen(m_window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        }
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
    // The cap keeps a window without vertical sync from spinning the CPU.
    if (m_options.frameCap > 0) {
        const std::uint64_t frequency = SDL_GetPerformanceFrequency();
        const std::uint64_t budget = frequency / static_cast<std::uint64_t>(m_options.frameCap);
        const std::uint64_t spent = SDL_GetPerformanceCounter() - m_lastPresent;
        if (spent < budget) SDL_Delay(static_cast<Uint32>((budget - spent) * 1000 / frequency));
    }
    m_lastPresent = SDL_GetPerformanceCounter();
}

}  // namespace host
