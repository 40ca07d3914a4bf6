// The cost of drawing a busy level: 300 shark-like models (four parts and a health bar
// each) over the sea, on SDL's offscreen driver.

#include <benchmark/benchmark.h>

#include "host/app/sdl_presenter.h"
#include "host/render/camera.h"
#include "host/render/mesh_renderer.h"
#include "host/render/particle_emitter.h"
#include "host/render/water_surface.h"
#include "host/testing/harness.h"
#include "host/ui/image.h"
#include "host/ui/rect_transform.h"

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

}  // namespace

BENCHMARK_MAIN();
