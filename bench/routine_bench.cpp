// What a routine resume costs through the scheduler, next to a bare C++20 coroutine resume.
// The bare loop resumes N coroutines that each bump a counter and suspend; the scheduler
// cases run N routines that each bump a counter and `co_await host::seconds(...)`, at 50 Hz,
// due every frame, every 3rd frame or every 50th (a 1 s wait, as the creatures' routines do),
// the last two staggered so that each frame resumes a share of them. Prints ns per resume:
// the median of 5 runs, with the lowest and highest; the staggered cases are also set against
// bare coroutines resumed in the same order, which meet memory the same way.
//
//   routine_bench [N ...] [--resumes R] [--every P]
//   (default N = 100 1000 10000, R = 4000000, and P = 1, 3 and 50 frames)

#include <algorithm>
#include <chrono>
#include <coroutine>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "host/scene/component.h"
#include "host/time/clock.h"
#include "host/time/routine.h"
#include "host/time/scheduler.h"

namespace {

using Steady = std::chrono::steady_clock;

constexpr float kFrameSeconds = 0.02f;
constexpr int kRuns = 5;

/// The least a resumable coroutine can be: suspended at start and at every await.
struct BareTask {
    struct promise_type {
        BareTask get_return_object() { return BareTask{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    std::coroutine_handle<promise_type> handle;
};

BareTask bareLoop(long& count) {
    for (;;) {
        ++count;
        co_await std::suspend_always{};
    }
}

host::Routine waitingLoop(long& count, int staggerFrames, double waitSeconds) {
    if (staggerFrames > 0) co_await host::seconds(kFrameSeconds * (staggerFrames - 0.5));
    for (;;) {
        ++count;
        co_await host::seconds(waitSeconds);
    }
}

struct Figure {
    double median = 0, low = 0, high = 0;
};

template <class Run>
Figure measure(Run run) {
    std::vector<double> ns;
    for (int i = 0; i < kRuns; ++i) ns.push_back(run());
    std::sort(ns.begin(), ns.end());
    return {ns[kRuns / 2], ns.front(), ns.back()};
}

double bareRun(int n, long resumes) {
    long count = 0;
    std::vector<BareTask> tasks;
    for (int i = 0; i < n; ++i) tasks.push_back(bareLoop(count));
    for (BareTask& t : tasks) t.handle.resume();  // to the first suspension, as start() does
    const long rounds = std::max(1L, resumes / n);
    count = 0;
    const auto begin = Steady::now();
    for (long r = 0; r < rounds; ++r)
        for (BareTask& t : tasks) t.handle.resume();
    const auto end = Steady::now();
    for (BareTask& t : tasks) t.handle.destroy();
    return std::chrono::duration<double, std::nano>(end - begin).count() / static_cast<double>(count);
}

/// Bare coroutines resumed in the pattern of the staggered routines below: each frame the
/// share of them whose index is the frame's phase, so memory is met as the scheduler meets it.
double bareStaggeredRun(int n, long resumes, int period) {
    long count = 0;
    std::vector<BareTask> tasks;
    for (int i = 0; i < n; ++i) tasks.push_back(bareLoop(count));
    for (BareTask& t : tasks) t.handle.resume();
    const long frames = std::max(1L, resumes / n * period);
    const auto size = static_cast<std::size_t>(n);
    const auto step = static_cast<std::size_t>(period);
    count = 0;
    const auto begin = Steady::now();
    for (long f = 0; f < frames; ++f)
        for (auto i = static_cast<std::size_t>(f % period); i < size; i += step) tasks[i].handle.resume();
    const auto end = Steady::now();
    for (BareTask& t : tasks) t.handle.destroy();
    return std::chrono::duration<double, std::nano>(end - begin).count() / static_cast<double>(count);
}

/// A routine due every `period` frames; with `stagger`, a third of them start on each phase.
double schedulerRun(int n, long resumes, int period, bool stagger) {
    long count = 0;
    host::Clock clock;
    host::Component owner;
    // A wait half a frame short of the period, so float frame deltas cannot push it over.
    const double wait = kFrameSeconds * (period - 0.5);
    double ns = 0;
    {
        host::Scheduler scheduler(clock);
        for (int i = 0; i < n; ++i)
            (void)scheduler.start(owner, waitingLoop(count, stagger ? i % period : 0, wait));
        // Past the staggered starts, so every measured frame looks alike.
        for (int f = 0; f < 2 * period; ++f) {
            clock.advance(kFrameSeconds);
            scheduler.resumeDue();
        }
        const long frames = std::max(1L, resumes / n * period);
        count = 0;
        const auto begin = Steady::now();
        for (long f = 0; f < frames; ++f) {
            clock.advance(kFrameSeconds);
            scheduler.resumeDue();
        }
        const auto end = Steady::now();
        ns = std::chrono::duration<double, std::nano>(end - begin).count() / static_cast<double>(count);
        const long expected = frames * n / period;
        if (count < expected * 9 / 10 || count > expected * 11 / 10)
            std::fprintf(stderr, "routine_bench: %ld resumes where about %ld were due\n", count, expected);
    }
    return ns;
}

void print(const char* name, int n, const Figure& f, double bare, double bareSamePattern = 0) {
    std::printf("%-30s %7d %9.2f %9.2f %9.2f %8.1fx", name, n, f.median, f.low, f.high, f.median / bare);
    if (bareSamePattern > 0) std::printf(" %10.1fx", f.median / bareSamePattern);
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    long resumes = 4000000;
    std::vector<int> periods = {1, 3, 50};
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--resumes" && i + 1 < argc) {
            resumes = std::max(1L, std::atol(argv[++i]));
        } else if (a == "--every" && i + 1 < argc) {
            periods = {std::max(1, std::atoi(argv[++i]))};
        } else {
            sizes.push_back(std::max(1, std::atoi(a.c_str())));
        }
    }
    if (sizes.empty()) sizes = {100, 1000, 10000};

    std::printf("ns per resume, median of %d runs (low, high), and times the bare resume\n", kRuns);
    std::printf("(the last column against bare resumes in the same staggered order)\n");
    std::printf("%-30s %7s %9s %9s %9s %9s %11s\n", "case", "N", "median", "low", "high", "vs bare", "same order");
    for (int n : sizes) {
        const Figure bare = measure([&] { return bareRun(n, resumes); });
        print("bare coroutine", n, bare, bare.median);
        for (int period : periods) {
            const std::string every = period == 1 ? "every frame" : "every " + std::to_string(period) + " frames";
            double bareSamePattern = bare.median;
            if (period > 1) {
                const Figure staggered = measure([&] { return bareStaggeredRun(n, resumes, period); });
                print(("bare coroutine, " + every).c_str(), n, staggered, bare.median);
                bareSamePattern = staggered.median;
            }
            print(("seconds(), " + every).c_str(), n,
                  measure([&] { return schedulerRun(n, resumes, period, period > 1); }), bare.median, bareSamePattern);
        }
    }
    return 0;
}
