// The physics world's cost on the cases a level leans on: a step with a pile of boxes
// resting and tumbling on each other, and a burst of ray casts (boat probes, sight lines).

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "host/physics/collider.h"
#include "host/physics/rigid_body.h"
#include "host/testing/harness.h"

namespace {

using host::PhysicsWorld;

/// A ground slab and `count` 1 m boxes stacked in 10 × 10 layers, settled for `settleSteps`.
struct Pile {
    explicit Pile(int count, int settleSteps) {
        host::Runtime& rt = h.runtime();
        auto& ground = rt.createObject("Ground");
        ground.transform().setPosition(glm::vec3(0.0f, -0.5f, 0.0f));
        ground.addComponent<host::BoxCollider>([](host::BoxCollider& b) { b.size = glm::vec3(60.0f, 1.0f, 60.0f); });
        for (int i = 0; i < count; ++i) {
            auto& o = rt.createObject("Box " + std::to_string(i));
            const int layer = i / 100;
            const int cell = i % 100;
            // A little stagger per layer so the pile settles instead of standing as columns.
            o.transform().setPosition(glm::vec3(static_cast<float>(cell % 10) * 1.05f + 0.2f * static_cast<float>(layer % 2),
                                                0.5f + static_cast<float>(layer) * 1.02f,
                                                static_cast<float>(cell / 10) * 1.05f));
            o.addComponent<host::BoxCollider>();
            bodies.push_back(&o.addComponent<host::RigidBody>());
        }
        for (int i = 0; i < settleSteps; ++i) rt.physics().advance(PhysicsWorld::kStep);
    }
    host::testing::Harness h;
    std::vector<host::RigidBody*> bodies;
};

void PileStep(benchmark::State& state) {
    Pile pile(static_cast<int>(state.range(0)), 25);
    PhysicsWorld& physics = pile.h.runtime().physics();
    for (auto _ : state) {
        // Keep the pile awake: a sleeping pile would measure nothing.
        state.PauseTiming();
        for (host::RigidBody* b : pile.bodies) b->addForce(glm::vec3(0.0f), host::ForceMode::Force);
        state.ResumeTiming();
        physics.advance(PhysicsWorld::kStep);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(PileStep)->Arg(500)->Unit(benchmark::kMillisecond);

void PileStepAsleep(benchmark::State& state) {
    Pile pile(static_cast<int>(state.range(0)), 300);
    PhysicsWorld& physics = pile.h.runtime().physics();
    for (auto _ : state) physics.advance(PhysicsWorld::kStep);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(PileStepAsleep)->Arg(500)->Unit(benchmark::kMillisecond);

void StepAmongStatics(benchmark::State& state) {
    // Rocks, piers and islands that never move: what a step costs with nothing to do.
    host::testing::Harness h;
    for (int i = 0; i < state.range(0); ++i) {
        auto& rock = h.runtime().createObject("Rock " + std::to_string(i));
        rock.transform().setPosition(glm::vec3(static_cast<float>(i % 50) * 3.0f, 0.0f, static_cast<float>(i / 50) * 3.0f));
        rock.addComponent<host::BoxCollider>();
    }
    PhysicsWorld& physics = h.runtime().physics();
    physics.advance(PhysicsWorld::kStep);
    for (auto _ : state) physics.advance(PhysicsWorld::kStep);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(StepAmongStatics)->Arg(2000)->Unit(benchmark::kMillisecond);

void Rays(benchmark::State& state) {
    Pile pile(500, 25);
    PhysicsWorld& physics = pile.h.runtime().physics();
    std::mt19937 random(7);
    std::uniform_real_distribution<float> spread(-1.0f, 1.0f);
    std::vector<std::pair<glm::vec3, glm::vec3>> rays;
    for (int i = 0; i < state.range(0); ++i) {
        const glm::vec3 from(spread(random) * 20.0f + 5.0f, 8.0f + spread(random) * 4.0f, spread(random) * 20.0f + 5.0f);
        rays.emplace_back(from, glm::vec3(spread(random), -1.0f, spread(random)));
    }
    int hits = 0;
    for (auto _ : state) {
        for (const auto& [from, dir] : rays) hits += physics.raycast(from, dir, 100.0f, host::LayerMask::all()) ? 1 : 0;
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(Rays)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
