// The scheduler files timed waits by wake time and the rest by frame; these pin down that a
// frame still resumes in start order and that ending routines leaves the others' waits intact.

#include <gtest/gtest.h>

#include "host/testing/harness.h"

namespace {

using host::Component;
using host::Routine;
using host::testing::Harness;

enum class Kind { Game, Real, Frame, Flag };

struct Recorder : Component {
    std::vector<std::string> seen;
    bool flag = false;

    Routine waitOnce(std::string name, Kind kind, double s) {
        if (kind == Kind::Game) co_await host::seconds(s);
        if (kind == Kind::Real) co_await host::realSeconds(s);
        if (kind == Kind::Frame) co_await host::nextFrame();
        if (kind == Kind::Flag) {
            auto flagSet = host::until([this] { return flag; });
            co_await flagSet;
        }
        seen.push_back(name);
    }
    // Alternates a timed wait and a frame wait, so it moves between the two kinds of filing.
    Routine alternate(std::string name, double s) {
        for (;;) {
            co_await host::seconds(s);
            seen.push_back(name + " timed");
            co_await host::nextFrame();
            seen.push_back(name + " frame");
        }
    }
    Routine stopsLater(std::uint64_t* victim) {
        co_await host::nextFrame();
        seen.push_back("stopper");
        stopRoutine(*victim);
    }
    struct Job {
        bool done = false;
        bool isDone() const { return done; }
    };
    Routine waitJobThenSleep(std::shared_ptr<Job> job) {
        co_await host::until(job);
        job.reset();
        co_await host::seconds(100);
    }
    void tick() { seen.push_back("call"); }
    static void describe(host::TypeBuilder<Recorder>& t) { t.operation("tick", &Recorder::tick); }
};

TEST(SchedulerOrder, EverythingDueInAFrameResumesInStartOrderWhateverItsWakeTime) {
    Harness h(host::testing::withFrameDelta(0.0625f));
    auto& r = h.runtime().createObject("R").addComponent<Recorder>();
    r.flag = true;
    // Latest wake time first: a heap alone would resume these the other way round.
    r.startRoutine(r.waitOnce("game 0.06", Kind::Game, 0.06));
    r.startRoutine(r.waitOnce("real 0.05", Kind::Real, 0.05));
    r.callLater("tick", 0.03f);
    r.startRoutine(r.waitOnce("frame", Kind::Frame, 0));
    r.startRoutine(r.waitOnce("game 0.01", Kind::Game, 0.01));
    r.startRoutine(r.waitOnce("flag", Kind::Flag, 0));
    r.startRoutine(r.waitOnce("game 0", Kind::Game, 0));
    r.startRoutine(r.waitOnce("game 1", Kind::Game, 1));
    h.step();
    EXPECT_EQ(r.seen, (std::vector<std::string>{"game 0.06", "real 0.05", "call", "frame", "game 0.01", "flag", "game 0"}));
    h.step(15);
    EXPECT_EQ(r.seen.back(), "game 1");
}

// A wait that is already over when it is armed, from a frame step before the routines'.
struct StartsInFrame : Component {
    std::vector<std::string> seen;
    int frames = 0;
    Routine zeroWait() {
        co_await host::seconds(0);
        seen.push_back("zero wait");
    }
    void onFrame() override {
        if (++frames != 2) return;
        seen.push_back("started");
        startRoutine(zeroWait());
        callLater("tick", 0.0f);
    }
    void tick() { seen.push_back("call"); }
    static void describe(host::TypeBuilder<StartsInFrame>& t) { t.operation("tick", &StartsInFrame::tick); }
};

TEST(SchedulerOrder, AWaitOverWhenArmedStillWaitsForTheNextFrame) {
    Harness h;
    auto& s = h.runtime().createObject("S").addComponent<StartsInFrame>();
    h.step(2);
    EXPECT_EQ(s.seen, std::vector<std::string>{"started"});
    h.step();
    EXPECT_EQ(s.seen, (std::vector<std::string>{"started", "zero wait", "call"}));
}

// More routines than one word of the scheduler's bit sets, some ended between frames and
// some from inside the frame: the rest keep their wake frames and their order.
TEST(SchedulerOrder, EndingRoutinesLeavesTheOthersWaitsAndOrderIntact) {
    Harness h(host::testing::withFrameDelta(0.0625f));
    auto& r = h.runtime().createObject("R").addComponent<Recorder>();
    std::vector<std::uint64_t> ids;
    for (int i = 0; i < 150; ++i)
        ids.push_back(r.startRoutine(r.alternate(std::to_string(i), i % 2 == 0 ? 0.1 : 0.2)));
    std::uint64_t victim = ids[149];
    r.startRoutine(r.stopsLater(&victim));
    for (int i = 0; i < 150; i += 3) r.stopRoutine(ids[static_cast<std::size_t>(i)]);

    auto expectFrame = [&](const std::vector<std::string>& expected) {
        r.seen.clear();
        h.step();
        EXPECT_EQ(r.seen, expected);
    };
    std::vector<std::string> evensTimed, oddsTimed, evensFrame, oddsFrame, mixed;
    for (int i = 0; i < 149; ++i) {
        if (i % 3 == 0) continue;
        const std::string name = std::to_string(i);
        (i % 2 == 0 ? evensTimed : oddsTimed).push_back(name + " timed");
        (i % 2 == 0 ? evensFrame : oddsFrame).push_back(name + " frame");
        mixed.push_back(name + (i % 2 == 0 ? " timed" : " frame"));
    }
    expectFrame({"stopper"});  // 0.0625 s: nothing timed is over; 149 ends before its turn
    expectFrame(evensTimed);   // 0.125 s
    expectFrame(evensFrame);   // the evens sleep again until 0.2875 s
    expectFrame(oddsTimed);    // 0.25 s
    expectFrame(mixed);        // 0.3125 s: the odds' frame waits and the evens' timed ones
    expectFrame(evensFrame);
    EXPECT_EQ(h.runtime().scheduler().pendingCount(), 99u);
}

// A wait armed in a frame step before the routines' shares its wake moment with a wait armed
// by an earlier-started routine in the routines' step: the moment's list is then out of start
// order, and the frame that wakes them must still go in start order.
struct SharesAMoment : Component {
    std::vector<std::string> seen;
    int frames = 0;
    Routine first() {
        co_await host::nextFrame();
        co_await host::seconds(0.5);
        seen.push_back("started first");
    }
    Routine later() {
        co_await host::seconds(0.5);
        seen.push_back("started later");
    }
    void onFrame() override {
        ++frames;
        if (frames == 1) startRoutine(first());
        if (frames == 2) startRoutine(later());  // before `first` arms the same wait this frame
    }
};

TEST(SchedulerOrder, WaitsSharingAMomentOutOfStartOrderStillWakeInStartOrder) {
    Harness h(host::testing::withFrameDelta(0.0625f));
    auto& s = h.runtime().createObject("S").addComponent<SharesAMoment>();
    h.step(20);
    EXPECT_EQ(s.seen, (std::vector<std::string>{"started first", "started later"}));
}

// Ending a routine from inside its own condition, or from a routine it started, must wait for
// the running code to return before its frame goes (the sanitizer build catches a use after free).
struct EndsItself : Component {
    std::uint64_t self = 0;
    std::vector<std::string> seen;
    Routine stopsInCondition() {
        auto stopSelf = host::until([this] {
            stopRoutine(self);
            return true;
        });
        co_await stopSelf;
        seen.push_back("never");
    }
    Routine victim() {
        startRoutine(stopper());
        seen.push_back("victim goes on");
        co_await host::nextFrame();
        seen.push_back("never");
    }
    Routine stopper() {
        stopAllRoutines();  // the victim, still inside its resume, and itself
        seen.push_back("stopper goes on");
        co_await host::nextFrame();
        seen.push_back("never");
    }
};

TEST(SchedulerOrder, ARoutineEndedFromInsideItsOwnCodeGoesOnceThatCodeReturns) {
    Harness h;
    auto& e = h.runtime().createObject("E").addComponent<EndsItself>();
    e.self = e.startRoutine(e.stopsInCondition());
    h.step(2);
    EXPECT_EQ(e.startRoutine(e.victim()), 0u);
    h.step(2);
    EXPECT_EQ(e.seen, (std::vector<std::string>{"stopper goes on", "victim goes on"}));
    EXPECT_EQ(h.runtime().scheduler().pendingCount(), 0u);
}

// The condition's capture goes when the wait ends, not when the routine does.
TEST(SchedulerOrder, AConditionLetsGoOfWhatItHoldsOnceItsWaitIsOver) {
    Harness h;
    auto& r = h.runtime().createObject("R").addComponent<Recorder>();
    const auto job = std::make_shared<Recorder::Job>();
    r.startRoutine(r.waitJobThenSleep(job));
    EXPECT_EQ(job.use_count(), 3) << "the test, the routine's parameter and the wait";
    job->done = true;
    h.step();
    EXPECT_EQ(job.use_count(), 1) << "the routine still sleeps, holding nothing";
    EXPECT_EQ(h.runtime().scheduler().pendingCount(), 1u);
}

}  // namespace
