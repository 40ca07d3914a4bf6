// The creature workload, frame by frame, the same as the peer engine's project in the shared
// bench folder runs it: N capsule characters (r 0.4, h 1.8) each walk 8 waypoints on a circle
// of their own with collide-and-slide and gravity, cast one 5 m ray down per physics step, run
// a per-frame callback, and one in ten runs a 1 s timed routine; a static ground, 36 m² per
// creature; 50 Hz, one physics step per frame. Prints ms per frame over the measured frames,
// and a check line whose counts must not change from run to run, nor with the thread count.
//
// The creatures queue their moves, which the world makes together over its move threads after
// every creature's step; --immediate makes each move at once instead (one thread, the order of
// the calls), which must give the same check line.
//
//   creatures_bench [N ...] [--frames F] [--warmup W] [--threads T,T,...|all] [--spread-from M]
//                   [--immediate]
//   (default N = 100 500 2000 5000, threads: the world's default; batches of fewer than M moves,
//   default the world's, are made on one thread whatever the thread count)

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "host/physics/character_controller.h"
#include "host/physics/collider.h"
#include "host/testing/harness.h"

namespace {

constexpr int kCreatureLayer = 8;
constexpr int kWaypoints = 8;
constexpr float kGravity = -9.8f;

struct Counts {
    long moves = 0, rayHits = 0, frames = 0, routineFires = 0, waypoints = 0;
};

class Walker : public host::Component {
public:
    glm::vec3 centre{0.0f};
    float radius = 5.0f, phase = 0.0f, speed = 3.0f;
    Counts* counts = nullptr;
    host::CharacterController* body = nullptr;
    bool immediate = false;

    void onFirstFrame() override { waypoint = 1; }

    void onPhysicsStep() override {
        // The last move's outcome, the ray from where it ended, then the next move: a queued
        // move is only made after every creature's step.
        if (!immediate) {
            if (body->isGrounded()) velocity.y = 0.0f;
            castRay();
        }
        const glm::vec3 at = object().transform().position();
        glm::vec3 to = point(waypoint) - at;
        to.y = 0.0f;
        if (glm::dot(to, to) < 0.25f) {
            waypoint = (waypoint + 1) % kWaypoints;
            ++counts->waypoints;
            to = point(waypoint) - at;
            to.y = 0.0f;
        }
        const glm::vec3 dir = glm::length(to) > 0.0f ? glm::normalize(to) : glm::vec3(0.0f);
        velocity.x = dir.x * speed;
        velocity.z = dir.z * speed;
        velocity.y += kGravity * host::PhysicsWorld::kStep;
        ++counts->moves;
        if (!immediate) {
            body->queueMove(velocity * host::PhysicsWorld::kStep);
            return;
        }
        if (body->move(velocity * host::PhysicsWorld::kStep)) velocity.y = 0.0f;
        castRay();
    }

    void castRay() {
        const glm::vec3 from = object().transform().position() + glm::vec3(0.0f, 0.5f, 0.0f);
        if (runtime().physics().raycast(from, glm::vec3(0.0f, -1.0f, 0.0f), 5.0f, host::LayerMask::of(0)))
            ++counts->rayHits;
    }

    void onFrame() override {
        ++counts->frames;
        if (--counter <= 0) {
            counter = 30;
            target = -target;
        }
        value += (target - value) * 0.1f;
    }

    host::Routine tick(float offset) {
        co_await host::seconds(offset);
        for (;;) {
            ++counts->routineFires;
            speed = 2.5f + std::fmod(static_cast<float>(counts->routineFires) * 0.37f, 1.0f);
            co_await host::seconds(1.0f);
        }
    }

    [[nodiscard]] glm::vec3 point(int i) const {
        const float a = phase + 6.2831853f * static_cast<float>(i) / kWaypoints;
        return centre + glm::vec3(std::cos(a) * radius, 0.0f, std::sin(a) * radius);
    }

    int counter = 0;
    float value = 0.0f, target = 1.0f;

private:
    int waypoint = 0;
    glm::vec3 velocity{0.0f};
};

struct Result {
    double msPerFrame;
    Counts counts;
};

struct Setup {
    int frames = 600;
    int warmup = 50;
    int threads = 0;  // 0: the world's default
    int spreadFrom = host::PhysicsWorld::kFewestMovesToSpread;
    bool immediate = false;
};

Result run(int n, const Setup& setup) {
    host::testing::HarnessOptions options;
    options.frameDelta = host::PhysicsWorld::kStep;
    host::testing::Harness h(options);
    host::Runtime& rt = h.runtime();
    if (setup.threads > 0 || setup.spreadFrom != host::PhysicsWorld::kFewestMovesToSpread)
        rt.physics().setMoveThreads(setup.threads > 0 ? setup.threads : rt.physics().moveThreads(), setup.spreadFrom);
    Counts counts;

    const float side = std::sqrt(static_cast<float>(n)) * 6.0f;
    auto& ground = rt.createObject("Ground");
    ground.transform().setPosition(glm::vec3(0.0f, -1.0f, 0.0f));
    ground.addComponent<host::BoxCollider>([&](host::BoxCollider& b) { b.size = glm::vec3(side + 40.0f, 2.0f, side + 40.0f); });

    std::mt19937 random(12345);
    const auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
    for (int i = 0; i < n; ++i) {
        auto& o = rt.createObject("Creature " + std::to_string(i));
        o.setLayer(kCreatureLayer);
        auto& body = o.addComponent<host::CharacterController>([](host::CharacterController& c) {
            c.radius = 0.4f;
            c.height = 1.8f;
            c.center = glm::vec3(0.0f, 0.9f, 0.0f);
        });
        auto& w = o.addComponent<Walker>([&](Walker& walker) {
            walker.centre = glm::vec3(uniform(-side / 2, side / 2), 0.0f, uniform(-side / 2, side / 2));
            walker.radius = uniform(3.0f, 8.0f);
            walker.phase = uniform(0.0f, 6.2831853f);
            walker.speed = uniform(2.5f, 3.5f);
            walker.counts = &counts;
            walker.body = &body;
            walker.immediate = setup.immediate;
            walker.counter = static_cast<int>(walker.phase * 10.0f) % 30;
        });
        o.transform().setPosition(w.point(0) + glm::vec3(0.0f, 0.05f, 0.0f));
        if (i % 10 == 0) w.startRoutine(w.tick(uniform(0.0f, 1.0f)));
    }

    for (int i = 0; i < setup.warmup; ++i) h.step();
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < setup.frames; ++i) h.step();
    const auto t1 = std::chrono::steady_clock::now();
    return {std::chrono::duration<double, std::milli>(t1 - t0).count() / setup.frames, counts};
}

/// "1,2,4,8,all" as thread counts; "all" is the machine's hardware threads.
std::vector<int> threadCounts(const std::string& list) {
    std::vector<int> out;
    std::size_t from = 0;
    while (from <= list.size()) {
        const std::size_t comma = std::min(list.find(',', from), list.size());
        const std::string item = list.substr(from, comma - from);
        if (item == "all")
            out.push_back(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
        else if (!item.empty())
            out.push_back(std::max(1, std::atoi(item.c_str())));
        from = comma + 1;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    std::vector<int> threads{0};
    Setup setup;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--frames" && i + 1 < argc)
            setup.frames = std::atoi(argv[++i]);
        else if (a == "--warmup" && i + 1 < argc)
            setup.warmup = std::atoi(argv[++i]);
        else if (a == "--threads" && i + 1 < argc)
            threads = threadCounts(argv[++i]);
        else if (a == "--spread-from" && i + 1 < argc)
            setup.spreadFrom = std::atoi(argv[++i]);
        else if (a == "--immediate")
            setup.immediate = true;
        else
            sizes.push_back(std::atoi(a.c_str()));
    }
    if (sizes.empty()) sizes = {100, 500, 2000, 5000};
    if (threads.empty()) threads = {0};
    std::printf("%8s %8s %12s %14s\n", "N", "threads", "ms/frame", "us/creature");
    for (const int n : sizes) {
        for (const int t : threads) {
            setup.threads = setup.immediate ? 1 : t;
            const Result r = run(n, setup);
            const std::string shown = setup.immediate ? "at once" : t > 0 ? std::to_string(t) : "default";
            std::printf("%8d %8s %12.3f %14.2f\n", n, shown.c_str(), r.msPerFrame, 1000.0 * r.msPerFrame / n);
            // The thread count stays off this line: it must read the same whatever it is.
            std::printf("CHECK N=%d moves=%ld rayHits=%ld frames=%ld routineFires=%ld waypoints=%ld\n", n,
                        r.counts.moves, r.counts.rayHits, r.counts.frames, r.counts.routineFires, r.counts.waypoints);
            std::fflush(stdout);
        }
    }
    return 0;
}
