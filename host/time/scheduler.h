#pragma once
// Runs timed routines and delayed calls by name, in the order they were started.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/reflect/value.h"
#include "host/scene/handle.h"
#include "host/time/detail/wake_queue.h"
#include "host/time/routine.h"

namespace host {

class Clock;
class Component;
struct Operation;

class Scheduler {
public:
    explicit Scheduler(const Clock& clock) : m_clock(clock) {}
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    /// Runs the routine up to its first wait inside this call; returns its id (0 if it
    /// finished without waiting).
    std::uint64_t start(Component& owner, Routine routine);
    void stop(std::uint64_t id);
    /// Ends the routines of `owner` (its object was turned off).
    void stopRoutinesOf(const Component& owner);
    /// Ends routines and pending calls of `owner` (it is being destroyed).
    void forget(const Component& owner);

    void scheduleCall(Component& owner, const Operation& op, double delaySeconds, Value arg);
    [[nodiscard]] bool isCallPending(const Component& owner, std::string_view name) const;
    void cancelCalls(const Component& owner, std::string_view name);

    /// Resumes every routine and delayed call whose wait is over (frame step 7).
    void resumeDue();

    [[nodiscard]] std::size_t pendingCount() const;

private:
    // The list stays in start order (ids rise along it): a frame resumes what is due in that
    // order, whatever each one waits for. It is compacted only when something finished.
    struct Entry {
        std::uint64_t id = 0;
        Component* owner = nullptr;
        Routine::Handle routine;          // empty for a delayed call
        const Operation* call = nullptr;  // empty for a routine
        Value arg;
        std::uint64_t suspendedFrame = 0;
        bool finished = false;
        bool running = false;  // inside its own resume: ending it must not destroy its frame
    };

    std::size_t add(Entry e);
    /// Runs the entry if it is still waiting and its wait is over.
    void resumeIfDue(std::size_t index, std::uint64_t frame);
    /// Resumes the routine, then files it under what it waits for next.
    void runRoutine(std::size_t index);
    void runCall(std::size_t index);
    /// Whether the condition of a routine's wait holds; if so the wait lets go of it.
    [[nodiscard]] bool conditionHolds(std::size_t index);
    void finish(std::size_t index);
    void compact();

    const Clock& m_clock;
    std::vector<Entry> m_entries;
    detail::WakeQueue m_gameWaits;  // game-time waits and delayed calls
    detail::WakeQueue m_realWaits;
    // One bit per entry: checked every frame (next frame, until), and due in this frame.
    std::vector<std::uint64_t> m_everyFrame;
    std::vector<std::uint64_t> m_due;
    std::uint64_t m_nextId = 1;
    int m_depth = 0;  // nested resumes in progress: no compaction while > 0
    bool m_anyFinished = false;
};

}  // namespace host
