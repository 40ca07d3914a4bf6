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
    // Two lists side by side, in start order (ids rise along them): a frame resumes what is due
    // in that order, whatever each one waits for. They are compacted only when something
    // finished. The resume loop reads only the slots; the entries hold the rest.
    struct Slot {
        Routine::Handle routine;  // empty for a delayed call, and once the frame is destroyed
        std::uint32_t state = 0;  // 0 for a routine on a timed or frame wait; else Flags below
    };
    enum Flags : std::uint32_t {
        kFinished = 1,
        kCall = 2,
        kUntil = 4,    // waits on a condition
        kRunning = 8,  // started another routine from inside its resume; see m_current
        kEveryFrame = 16,  // its bit is set in m_everyFrame
    };
    struct Entry {
        std::uint64_t id = 0;
        Component* owner = nullptr;
        const Operation* call = nullptr;  // empty for a routine
        Value arg;
    };
    static constexpr std::uint32_t kNoEntry = UINT32_MAX;

    std::size_t add(Slot slot, Entry entry);
    /// Runs whatever is not a plain timed or frame wait, if it is still waiting.
    void resumeOther(std::size_t index);
    /// Resumes the routine, then files it under what it waits for next. A scan's resumes
    /// are the outermost (`kFromScan`); a start may happen inside another routine's.
    template <bool kFromScan>
    void runRoutine(std::size_t index);
    /// Files a routine under what it waits for, past the common case runRoutine handles.
    void fileWait(std::size_t index);
    void armTimed(detail::WakeQueue& waits, double now, double seconds, std::size_t index);
    void markEveryFrame(std::size_t index);
    void unmarkEveryFrame(std::size_t index);
    /// Resumes the entry at `index`, due in this scan.
    void resumeInScan(std::size_t index);
    void runCall(std::size_t index);
    /// Whether the condition of a routine's wait holds; if so the wait lets go of it.
    [[nodiscard]] bool conditionHolds(std::size_t index);
    void finish(std::size_t index);
    /// How many entries a scan of this frame may resume: not those added in this frame before
    /// it, which suspended in this frame.
    [[nodiscard]] std::size_t scanLimit() const;
    void compact();

    const Clock& m_clock;
    std::vector<Slot> m_slots;
    std::vector<Entry> m_entries;
    detail::WakeQueue m_gameWaits;  // game-time waits and delayed calls
    detail::WakeQueue m_realWaits;
    // One bit per entry: checked every frame (next frame, until), and due in this frame.
    std::vector<std::uint64_t> m_everyFrame;
    std::vector<std::uint64_t> m_due;
    std::size_t m_everyFrameCount = 0;
    std::vector<std::uint32_t> m_soleDue;  // a frame's one due moment, when that is all
    std::uint64_t m_nextId = 1;
    // The frame entries were last added in, and how many entries there were before its first.
    std::uint64_t m_addedFrame = UINT64_MAX;
    std::size_t m_countBeforeAdding = 0;
    std::uint64_t m_scannedFrame = UINT64_MAX;  // the frame of the latest scan
    std::uint32_t m_current = kNoEntry;  // the routine inside its resume, the innermost if nested
    int m_depth = 0;  // scans and starts in progress: no compaction while > 0
    bool m_anyFinished = false;
};

}  // namespace host
