// The cost of one frame of the loop with many live components and routines: a level with
// hundreds of animals must leave most of a 16 ms phone frame to physics and drawing.

#include <benchmark/benchmark.h>

#include "host/testing/harness.h"

namespace {

struct Swimmer : host::Component {
    float phase = 0.0f;
    void onFrame() override { phase += runtime().clock().deltaTime(); }
    host::Routine patrol() {
        for (;;) co_await host::seconds(0.5);
    }
};

void FrameWithSwimmers(benchmark::State& state) {
    host::testing::Harness h;
    for (int i = 0; i < state.range(0); ++i) {
        auto& s = h.runtime().createObject("Swimmer " + std::to_string(i)).addComponent<Swimmer>();
        s.startRoutine(s.patrol());
    }
    h.step();
    for (auto _ : state) h.step();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(FrameWithSwimmers)->Arg(100)->Arg(1000);

void LoadSceneOfObjects(benchmark::State& state) {
    host::testing::Harness h;
    std::string objects;
    for (int i = 0; i < state.range(0); ++i)
        objects += std::string(i ? "," : "") + R"({"name": "O)" + std::to_string(i) + R"(", "position": [1, 2, 3]})";
    h.writeContent("scenes/Big.json", "{\"objects\": [" + objects + "]}");
    for (auto _ : state) h.loadScene("Big");
}
BENCHMARK(LoadSceneOfObjects)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
