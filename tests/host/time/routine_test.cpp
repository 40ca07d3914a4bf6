/*
 * Checks how routines and delayed calls wait and end. Sequencer's coroutines append to `steps`
 * around their waits, so after some harness steps the list shows which waits are over and in what
 * order they resumed. Starting a routine runs it up to its first wait, and the later parts run
 * inside step(). Routines end when their object is turned off, and routines and delayed calls
 * alike when it is removed.
 */
#include <gtest/gtest.h>

#include "host/testing/harness.h"

namespace {

using host::Component;
using host::Routine;
using host::SceneObject;
using host::testing::Harness;

struct Sequencer : Component {
    std::vector<std::string> steps;
    Routine gameTimeWait(double s) {
        steps.push_back("start");
        co_await host::seconds(s);
        steps.push_back("after wait");
    }
    Routine realTimeWait(double s) {
        co_await host::realSeconds(s);
        steps.push_back("real");
    }
    Routine frames() {
        // Each entry comes before its wait, so the start leaves "frame 0" and two frames later all
        // three are there; the last wait only delays the end.
        for (int i = 0; i < 3; ++i) {
            steps.push_back("frame " + std::to_string(i));
            co_await host::nextFrame();
        }
    }
    bool flag = false;
    Routine waitFlag() {
        auto flagSet = host::until([this] { return flag; });
        co_await flagSet;
        steps.push_back("flag");
    }
    // What host::until polls when given a shared pointer: the wait is over once isDone() returns
    // true.
    struct Job {
        bool done = false;
        bool isDone() const { return done; }
    };
    // The shape of a routine waiting on a web request it started.
    Routine waitJob(std::shared_ptr<Job> job) {
        co_await host::until(job);
        steps.push_back("job");
    }
    Routine turnsOwnObjectOff() {
        steps.push_back("before");
        // This ends the routine, but its running code is not cut off: it goes on to the next
        // co_await and is not resumed from there.
        object().setActive(false);
        steps.push_back("rest of the step still runs");
        co_await host::nextFrame();
        steps.push_back("never");
    }
    int count = 0;
    void tick() { steps.push_back("tick " + std::to_string(++count)); }
    // Delayed calls look up their target by this name; one that is not registered is dropped with
    // a log line.
    static void describe(host::TypeBuilder<Sequencer>& t) { t.operation("tick", &Sequencer::tick); }
};

TEST(Routine, RunsToItsFirstWaitInsideTheStartingCall) {
    // 0.0625 and 0.125 are exact in binary, so the wait ends on the second step and rounding
    // cannot shift it to the third.
    Harness h(host::testing::withFrameDelta(0.0625f));
    auto& s = h.runtime().createObject("S").addComponent<Sequencer>();
    s.startRoutine(s.gameTimeWait(0.125));
    EXPECT_EQ(s.steps, std::vector<std::string>{"start"});
    h.step();
    EXPECT_EQ(s.steps.size(), 1u);
    h.step();
    EXPECT_EQ(s.steps.back(), "after wait");
}

TEST(Routine, GameTimeWaitsStandStillAtScaleZeroButRealTimeWaitsDoNot) {
    Harness h(host::testing::withFrameDelta(0.0625f));
    auto& s = h.runtime().createObject("S").addComponent<Sequencer>();
    h.runtime().clock().setTimeScale(0.0f);
    s.startRoutine(s.gameTimeWait(0.125));
    s.startRoutine(s.realTimeWait(0.125));
    // Ten frames are 0.625 s of real time, well past 0.125 s, while game time has not moved; the
    // game wait then still needs its full two frames.
    h.step(10);
    EXPECT_EQ(s.steps, (std::vector<std::string>{"start", "real"}));
    h.runtime().clock().setTimeScale(1.0f);
    h.step(2);
    EXPECT_EQ(s.steps.back(), "after wait");
}

TEST(Routine, ZeroWaitAndNextFrameResumeOneFrameLater) {
    Harness h;
    auto& s = h.runtime().createObject("S").addComponent<Sequencer>();
    s.startRoutine(s.frames());
    // A wait of zero still gives up the frame; resuming at once would put "after wait" into the
    // list before the first step.
    s.startRoutine(s.gameTimeWait(0.0));
    EXPECT_EQ(s.steps, (std::vector<std::string>{"frame 0", "start"}));
    h.step();
    EXPECT_EQ(s.steps, (std::vector<std::string>{"frame 0", "start", "frame 1", "after wait"})) << "start order";
    h.step();
    EXPECT_EQ(s.steps.back(), "frame 2");
}

TEST(Routine, UntilChecksOnceAFrame) {
    Harness h;
    auto& s = h.runtime().createObject("S").addComponent<Sequencer>();
    s.startRoutine(s.waitFlag());
    h.step(3);
    EXPECT_TRUE(s.steps.empty());
    s.flag = true;
    h.step();
    EXPECT_EQ(s.steps, std::vector<std::string>{"flag"});
}

// A share held by a wait must be released exactly once, whether the wait ends or its object
// goes first (a capture destroyed twice drops the count below the holders left).
TEST(Routine, AWaitOnASharedObjectHoldsItForTheWaitAndReleasesItOnce) {
    Harness h;
    SceneObject& o = h.runtime().createObject("S");
    auto& s = o.addComponent<Sequencer>();
    const auto job = std::make_shared<Sequencer::Job>();
    s.startRoutine(s.waitJob(job));
    EXPECT_EQ(job.use_count(), 3) << "the test, the routine's parameter and the wait";
    h.step(2);
    job->done = true;
    h.step();
    EXPECT_EQ(s.steps, std::vector<std::string>{"job"});
    EXPECT_EQ(job.use_count(), 1);

    const auto abandoned = std::make_shared<Sequencer::Job>();
    s.startRoutine(s.waitJob(abandoned));
    // This job is never done, so only the removal can let go of the two shares that the routine
    // and its wait hold.
    h.runtime().remove(o);
    h.step();
    EXPECT_EQ(abandoned.use_count(), 1);
}

TEST(Routine, EndsWhenItsObjectIsTurnedOffOrRemoved) {
    Harness h;
    SceneObject& a = h.runtime().createObject("A");
    auto& s = a.addComponent<Sequencer>();
    s.startRoutine(s.frames());
    a.setActive(false);
    a.setActive(true);
    h.step(5);
    EXPECT_EQ(s.steps, std::vector<std::string>{"frame 0"}) << "turning off ended it for good";

    SceneObject& b = h.runtime().createObject("B");
    auto& t = b.addComponent<Sequencer>();
    t.startRoutine(t.gameTimeWait(10));
    h.runtime().remove(b);
    h.step();
    // Counts the whole scheduler, so nothing of A's ended routine may linger there either.
    EXPECT_EQ(h.runtime().scheduler().pendingCount(), 0u);
}

TEST(Routine, TurningItsOwnObjectOffFinishesTheStepThenEnds) {
    Harness h;
    SceneObject& a = h.runtime().createObject("A");
    auto& s = a.addComponent<Sequencer>();
    // The object is already inactive when this returns, and turning it back on must not revive the
    // routine.
    s.startRoutine(s.turnsOwnObjectOff());
    a.setActive(true);
    h.step(3);
    EXPECT_EQ(s.steps, (std::vector<std::string>{"before", "rest of the step still runs"}));
}

TEST(Routine, CannotStartOnAnInactiveObject) {
    Harness h;
    SceneObject& a = h.runtime().createObject("A");
    auto& s = a.addComponent<Sequencer>();
    a.setActive(false);
    // frames() only makes the routine; its body would start inside startRoutine, which refuses
    // with id 0, so not even "frame 0" is recorded.
    EXPECT_EQ(s.startRoutine(s.frames()), 0u);
    EXPECT_TRUE(s.steps.empty());
    EXPECT_TRUE(h.logged("Routine of Sequencer on /A not started: the object is inactive"));
}

TEST(DelayedCall, RunsOnceAfterItsDelayInGameTime) {
    Harness h(host::testing::withFrameDelta(0.0625f));
    auto& s = h.runtime().createObject("S").addComponent<Sequencer>();
    s.callLater("tick", 0.125f);
    EXPECT_TRUE(s.isCallPending("tick"));
    h.runtime().clock().setTimeScale(0.0f);
    h.step(4);
    EXPECT_TRUE(s.steps.empty());
    h.runtime().clock().setTimeScale(1.0f);
    h.step(2);
    EXPECT_EQ(s.steps, std::vector<std::string>{"tick 1"});
    h.step(4);
    EXPECT_EQ(s.steps.size(), 1u);
    EXPECT_FALSE(s.isCallPending("tick"));
}

TEST(DelayedCall, UnknownNameIsALogLineAndCancelStopsIt) {
    Harness h;
    auto& s = h.runtime().createObject("S").addComponent<Sequencer>();
    s.callLater("LoadNothing", 0.1f);
    EXPECT_TRUE(h.logged("No operation \"LoadNothing\" on Sequencer (/S): delayed call dropped"));
    s.callLater("tick", 0.1f);
    s.cancelCalls("tick");
    h.stepSeconds(1);
    EXPECT_TRUE(s.steps.empty());
}

TEST(DelayedCall, EndsWithItsObject) {
    Harness h;
    SceneObject& a = h.runtime().createObject("A");
    // The component is gone after the removal, so the test asks the scheduler and not `steps`.
    a.addComponent<Sequencer>().callLater("tick", 0.5f);
    h.runtime().remove(a);
    h.stepSeconds(1);
    EXPECT_EQ(h.runtime().scheduler().pendingCount(), 0u);
}

}  // namespace
