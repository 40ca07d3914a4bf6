#pragma once
// The game window: an SDL2 window with a GL 3.3 core context (an ES 3.0 one when asked, as on
// phones) that shows each frame, handles closing, resizing and F11 full screen, and writes the
// requested frame as a PNG. With the offscreen video driver the same drawing happens without
// anything on the screen.
//
// A window follows the player's settings (full screen, vertical sync, frame cap) from the
// first frame on and again whenever they change, keeps its place and size in them, and holds
// its frames to the cap (frame_pacer.h). An offscreen presenter is never paced.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "host/app/frame_pacer.h"
#include "host/app/presenter.h"
#include "host/input/sdl_input.h"
#include "host/render/gl_description.h"
#include "host/render/renderer.h"

struct SDL_Window;

namespace host {

struct PresenterOptions {
    /// SDL's offscreen video driver: no window is shown (headless runs, tests).
    bool offscreen = false;
    /// An OpenGL ES 3.0 context (the phones' GL) instead of desktop GL 3.3 core; desktop GL,
    /// with a log line, when the driver has no ES.
    bool glEs = false;
    /// Window size in screen points (the drawable may have more pixels on high-DPI screens):
    /// the default, unless `sizeGiven`.
    int width = 1280;
    int height = 720;
    /// The size was asked for (the command line): it wins over the place the player's
    /// settings keep, and this run does not change that place.
    bool sizeGiven = false;
    /// A window on a driver that shows nothing (the offscreen one, named in SDL_VIDEODRIVER)
    /// is taken instead of refused: tests check a window's settings this way, with no display.
    bool allowUnseenWindow = false;
    /// Written after the given frame (1 is the first) has been drawn; empty: none.
    std::filesystem::path screenshot;
    int screenshotFrame = 1;
    std::filesystem::path fontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
};

class SdlPresenter : public Presenter {
public:
    /// Null, with the reason in `error`, when no window or GL context can be made: the video
    /// system does not start, it chose a driver that shows nothing for a window (SDL falls
    /// back to its offscreen one when no display answers), or GL fails to start cleanly.
    /// A window is made hidden; show() puts it on the screen.
    static std::unique_ptr<SdlPresenter> create(const PresenterOptions& options, std::string* error = nullptr);
    ~SdlPresenter() override;

    /// Puts the window where the player's settings keep it, applies the settings and shows
    /// it. False, with the reason in `error`, when it does not come up on the screen.
    [[nodiscard]] bool show(Runtime& runtime, std::string* error = nullptr);

    void pollEvents(Runtime& runtime) override;
    void present(Runtime& runtime) override;
    [[nodiscard]] std::string graphicsDescription() const override { return m_graphics; }
    [[nodiscard]] bool glEs() const { return m_gl.es; }

    [[nodiscard]] int framesPresented() const { return m_frames; }
    /// The last frame drawn, read back from the GPU.
    [[nodiscard]] FrameImage lastFrame() const { return m_renderer->readFrame(); }
    [[nodiscard]] Renderer& renderer() { return *m_renderer; }

    /// Pacing of the window's frames (settings in force, whether the swap waits).
    [[nodiscard]] const FramePacer& pacer() const { return m_pacer; }

private:
    SdlPresenter() = default;
    [[nodiscard]] bool startGl(std::string* error);
    void applySettings(Runtime& runtime);
    void configurePacing();
    void toggleFullScreen(Runtime& runtime);
    /// Writes the window's place into the settings when it differs from the kept one.
    void keepPlace(Runtime& runtime);

    PresenterOptions m_options;
    SDL_Window* m_window = nullptr;
    void* m_context = nullptr;
    std::unique_ptr<Renderer> m_renderer;
    std::unique_ptr<SdlInputMapper> m_input;  // made on the first poll, from the run's content
    int m_frames = 0;
    std::string m_graphics = "none";
    GlFacts m_gl;

    std::uint64_t m_appliedRevision = 0;  // the settings revision the window follows
    bool m_vsync = false;
    int m_frameCap = -1;  // < 0: the settings are not applied yet
    bool m_minimized = false;
    bool m_vsyncWarned = false;
    FramePacer m_pacer;
    PreciseSleep m_sleep;
    // A move or resize is kept once the window has been still for a moment, not every frame.
    double m_placeChangedAt = -1.0;  // steady seconds; < 0: nothing to keep
};

}  // namespace host
