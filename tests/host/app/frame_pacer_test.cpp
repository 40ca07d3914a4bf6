#include <gtest/gtest.h>

#include <vector>

#include "host/app/frame_pacer.h"

namespace {

using host::FramePacer;
using host::PacingSettings;

// Runs frames that each take `work` seconds to draw and show (with vertical sync that holds,
// the swap's wait is part of it), waiting whenever the pacer says so. Returns the frames'
// start times.
std::vector<double> run(FramePacer& pacer, int frames, double work, double& now) {
    std::vector<double> starts;
    for (int i = 0; i < frames; ++i) {
        now += work;
        now = pacer.frameShown(now);
        starts.push_back(now);
    }
    return starts;
}

// Seconds between frame starts once the pacer has judged the swap (every gap the same).
double steadyGap(const std::vector<double>& starts) {
    const std::size_t from = FramePacer::kMeasuredFrames + 2;
    const double gap = starts[from + 1] - starts[from];
    for (std::size_t i = from + 1; i + 1 < starts.size(); ++i)
        EXPECT_NEAR(starts[i + 1] - starts[i], gap, 1e-9) << "frame " << i;
    return gap;
}

TEST(FramePacer, HoldsFramesToTheCapAndToTheRefreshWhenTheSwapDoesNotWait) {
    const double refresh60 = 1.0 / 60.0;
    struct Case {
        const char* what;
        PacingSettings settings;
        double work;  // seconds a frame takes, swap included
        double gap;   // seconds between frame starts
        bool honoured;
    } const cases[] = {
        {"cap, no vsync", {60, false, 60.0}, 0.002, 1.0 / 60.0, true},
        {"no cap, no vsync: unpaced", {0, false, 60.0}, 0.002, 0.002, true},
        {"vsync that holds: the swap paces", {120, true, 60.0}, refresh60, refresh60, true},
        {"vsync that holds under a lower cap", {30, true, 60.0}, refresh60, 1.0 / 30.0, true},
        {"vsync ignored, no cap: the refresh", {0, true, 60.0}, 0.001, 1.0 / 60.0, false},
        {"vsync ignored on a 144 Hz display", {0, true, 144.0}, 0.001, 1.0 / 144.0, false},
        {"vsync ignored, a lower cap", {30, true, 60.0}, 0.001, 1.0 / 30.0, false},
        {"vsync ignored, a higher cap: the refresh", {200, true, 60.0}, 0.001, 1.0 / 60.0, false},
        {"frames slower than the cap never wait", {60, false, 60.0}, 0.05, 0.05, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FramePacer pacer;
        pacer.configure(c.settings);
        double now = 100.0;
        const std::vector<double> starts = run(pacer, 60, c.work, now);
        EXPECT_NEAR(steadyGap(starts), c.gap, 1e-9);
        EXPECT_EQ(pacer.vsyncHonoured(), c.honoured);
    }
}

TEST(FramePacer, ALateFrameIsMadeUpButAStallStartsAfreshWithoutABurst) {
    FramePacer pacer;
    pacer.configure({60, false, 60.0});
    const double step = 1.0 / 60.0;
    double now = 0.0;
    const std::vector<double> before = run(pacer, 5, 0.002, now);
    // A frame 5 ms over its budget: the next starts at once, and the one after it is shorter,
    // back on the grid of the frames before.
    const std::vector<double> late = run(pacer, 1, step + 0.005, now);
    EXPECT_NEAR(late[0], before.back() + step + 0.005, 1e-9);
    const std::vector<double> after = run(pacer, 3, 0.002, now);
    EXPECT_NEAR(after[0], before.back() + 2 * step, 1e-9);
    // A half-second stall: the frames after it are spaced by the cap, not squeezed together.
    now += 0.5;
    const std::vector<double> resumed = run(pacer, 4, 0.002, now);
    for (std::size_t i = 0; i + 1 < resumed.size(); ++i) EXPECT_NEAR(resumed[i + 1] - resumed[i], step, 1e-9);
}

TEST(FramePacer, TrustsTheSwapAgainOnceItWaitsForTheDisplay) {
    FramePacer pacer;
    pacer.configure({0, true, 60.0});
    double now = 0.0;
    (void)run(pacer, 40, 0.001, now);  // the swap returned at once
    ASSERT_FALSE(pacer.vsyncHonoured());
    EXPECT_NEAR(pacer.interval(), 1.0 / 60.0, 1e-12);
    // A few slow frames do not flip the judgement; a run of frames the swap held does.
    (void)run(pacer, 3, 1.0 / 60.0, now);
    EXPECT_FALSE(pacer.vsyncHonoured());
    (void)run(pacer, 20, 1.0 / 60.0, now);
    EXPECT_TRUE(pacer.vsyncHonoured());
    EXPECT_EQ(pacer.interval(), 0.0) << "the swap paces: no second clock on top";
    // New settings judge afresh.
    (void)run(pacer, 40, 0.001, now);
    ASSERT_FALSE(pacer.vsyncHonoured());
    pacer.configure({0, true, 60.0});
    EXPECT_TRUE(pacer.vsyncHonoured());
}

}  // namespace
