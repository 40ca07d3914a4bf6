// The cost of drawing, on SDL's offscreen driver: a busy level of 300 shark-like models
// (four parts and a health bar each) over the sea, and the game's own GamePlay scene played
// by the bot. For GamePlay, "CPU" is the renderer's own thread per frame (finding what to
// draw and issuing it; the driver's threads rasterise) and "Time" the whole present,
// waiting for the previous frame included; the simulation's frames are not counted.

#include <filesystem>
#include <memory>

#include <benchmark/benchmark.h>

#include "app/registration.h"
#include "bot/autoplay.h"
#include "host/app/runtime.h"
#include "host/app/sdl_presenter.h"
#include "host/render/camera.h"
#include "host/render/mesh_renderer.h"
#include "host/render/particle_emitter.h"
#include "host/render/water_surface.h"
#include "host/testing/harness.h"
#include "host/ui/image.h"
#include "host/ui/rect_transform.h"
#include "host/web/url_opener.h"

namespace {

void addShark(host::Runtime& runtime, glm::vec3 at) {
    host::SceneObject& shark = runtime.createObject("Shark");
    shark.transform().setPosition(at);
    const auto part = [&](const char* name, const char* shape, glm::vec3 position, glm::vec3 size, glm::vec4 color) {
        host::SceneObject& o = runtime.createObject(name, &shark);
        o.transform().setLocalPosition(position);
        o.addComponent<host::MeshRenderer>([&](host::MeshRenderer& m) {
            m.shape = shape;
            m.size = size;
            m.color = color;
        });
    };
    part("Body", "sphere", {0, 0, 0}, {1.2f, 1.0f, 3.1f}, {0.42f, 0.5f, 0.58f, 1});
    part("Belly", "sphere", {0, -0.25f, 0.2f}, {0.8f, 0.5f, 2.2f}, {0.88f, 0.9f, 0.9f, 1});
    part("Fin", "cone", {0, 0.75f, 0.1f}, {0.2f, 0.9f, 0.7f}, {0.38f, 0.45f, 0.53f, 1});
    part("Tail", "cone", {0, 0.1f, -1.7f}, {0.9f, 0.25f, 0.9f}, {0.38f, 0.45f, 0.53f, 1});
    host::SceneObject& bar = runtime.createObject("HealthBar", &shark);
    bar.transform().setLocalPosition({0, 1.8f, 0});
    bar.addComponent<host::RectTransform>([](host::RectTransform& r) { r.size = {70, 8}; });
    bar.addComponent<host::Image>([](host::Image& i) { i.color = {0.85f, 0.15f, 0.12f, 1}; });
}

void BM_FrameWith300Sharks(benchmark::State& state) {
    host::testing::HarnessOptions o;
    o.registerTypes = [](host::TypeRegistry& t) {
        t.add<host::MeshRenderer>("MeshRenderer");
        t.add<host::Camera>("Camera");
        t.add<host::Image>("Image");
        t.add<host::RectTransform>("RectTransform");
        t.add<host::WaterSurface>("WaterSurface");
        t.add<host::ParticleEmitter>("ParticleEmitter");
    };
    host::testing::Harness harness(o);
    harness.writeContent("scenes/Empty.json", R"({ "objects": [] })");
    harness.loadScene("Empty");
    host::PresenterOptions view;
    view.offscreen = true;
    auto presenter = host::SdlPresenter::create(view);
    if (!presenter) {
        state.SkipWithError("no GL context");
        return;
    }
    host::Runtime& runtime = harness.runtime();
    host::SceneObject& camera = runtime.createObject("MainCamera");
    camera.setTag("MainCamera");
    camera.transform().setPosition({0, 12, -20});
    camera.transform().setLocalEulerDegrees({20, 0, 0});
    camera.addComponent<host::Camera>();
    runtime.createObject("Sea").addComponent<host::WaterSurface>();
    for (int i = 0; i < 300; ++i) addShark(runtime, {static_cast<float>(i % 20) * 4.0f - 40.0f, 0.2f, static_cast<float>(i / 20) * 6.0f});
    harness.step();
    for (auto _ : state) {
        harness.step();
        presenter->present(runtime);
        benchmark::DoNotOptimize(presenter->lastFrame().rgba.data());
    }
    state.counters["drawCalls"] = presenter->renderer().drawCalls();
}
BENCHMARK(BM_FrameWith300Sharks)->Unit(benchmark::kMillisecond);

// A fixed stretch of the first level, the same frames in every run: the bot closes the
// briefing at once and then steers, aims and shoots.
void BM_GamePlayFrame(benchmark::State& state) {
    host::PresenterOptions view;
    view.offscreen = true;
    auto presenter = host::SdlPresenter::create(view);
    if (!presenter) {
        state.SkipWithError("no GL context");
        return;
    }
    host::SdlPresenter& drawing = *presenter;
    const std::filesystem::path data = std::filesystem::temp_directory_path() / "reefguard-render-bench";
    std::filesystem::remove_all(data);
    host::RuntimeConfig config;
    config.dataDir = data;
    config.contentDir = REEFGUARD_CONTENT_DIR;
    config.registerTypes = app::registerGameTypes;
    config.logToStderr = false;
    config.logToFile = false;
    config.urlOpener = std::make_unique<host::RecordingUrlOpener>();
    host::Runtime runtime(std::move(config));
    runtime.scenes().load("GamePlay");
    bot::Autoplay player{bot::AutoplayOptions{}};
    const auto simulate = [&] {
        player.beforeFrame(runtime);
        runtime.frame(1.0f / 60.0f);
    };
    for (int i = 0; i < 120; ++i) {
        simulate();
        drawing.present(runtime);
    }
    for (auto _ : state) {
        state.PauseTiming();
        simulate();
        state.ResumeTiming();
        drawing.present(runtime);
    }
    state.counters["drawCalls"] = drawing.renderer().drawCalls();
    player.stop(runtime);
    runtime.shutdown();
}
BENCHMARK(BM_GamePlayFrame)->Unit(benchmark::kMillisecond)->Iterations(600)->Repetitions(3);

}  // namespace

BENCHMARK_MAIN();
