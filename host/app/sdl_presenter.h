#pragma once
// The game window: an SDL2 window with a GL 3.3 core context that shows each frame, handles
// closing, resizing and F11 full screen, and writes the requested frame as a PNG. With the
// offscreen video driver the same drawing happens without anything on the screen.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "host/app/presenter.h"
#include "host/input/sdl_input.h"
#include "host/render/renderer.h"

struct SDL_Window;

namespace host {

struct PresenterOptions {
    /// SDL's offscreen video driver: no window is shown (headless runs, tests).
    bool offscreen = false;
    /// Window size in screen points (the drawable may have more pixels on high-DPI screens).
    int width = 1280;
    int height = 720;
    bool vsync = true;
    /// Frames per second at most when the window shows them; 0: no cap.
    int frameCap = 120;
    /// Written after the given frame (1 is the first) has been drawn; empty: none.
    std::filesystem::path screenshot;
    int screenshotFrame = 1;
    std::filesystem::path fontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
};

class SdlPresenter : public Presenter {
public:
    /// Null, with the reason in `error`, when no window or GL context can be made.
    static std::unique_ptr<SdlPresenter> create(const PresenterOptions& options, std::string* error = nullptr);
    /// Whether a desktop display can be opened (a window would be seen).
    static bool displayAvailable();
    ~SdlPresenter() override;

    void pollEvents(Runtime& runtime) override;
    void present(Runtime& runtime) override;

    [[nodiscard]] int framesPresented() const { return m_frames; }
    /// The last frame drawn, read back from the GPU.
    [[nodiscard]] FrameImage lastFrame() const { return m_renderer->readFrame(); }
    [[nodiscard]] Renderer& renderer() { return *m_renderer; }

private:
    SdlPresenter() = default;

    PresenterOptions m_options;
    SDL_Window* m_window = nullptr;
    void* m_context = nullptr;
    std::unique_ptr<Renderer> m_renderer;
    std::unique_ptr<SdlInputMapper> m_input;  // made on the first poll, from the run's content
    int m_frames = 0;
    std::uint64_t m_lastPresent = 0;
};

}  // namespace host
