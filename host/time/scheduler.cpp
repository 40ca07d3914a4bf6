#include "host/time/scheduler.h"

#include <algorithm>
#include <bit>

#include "host/reflect/type_info.h"
#include "host/scene/component.h"
#include "host/time/clock.h"

namespace host {

namespace {

void setBit(std::vector<std::uint64_t>& bits, std::size_t i) { bits[i / 64] |= std::uint64_t{1} << (i % 64); }
void clearBit(std::vector<std::uint64_t>& bits, std::size_t i) { bits[i / 64] &= ~(std::uint64_t{1} << (i % 64)); }

}  // namespace

Scheduler::~Scheduler() {
    for (Slot& s : m_slots)
        if (s.routine) s.routine.destroy();
}

std::size_t Scheduler::add(Slot slot, Entry entry) {
    const std::uint64_t frame = m_clock.frame();
    if (m_addedFrame != frame) {
        m_addedFrame = frame;
        m_countBeforeAdding = m_slots.size();
    }
    entry.id = m_nextId++;
    m_slots.push_back(slot);
    m_entries.push_back(std::move(entry));
    if (m_slots.size() > m_due.size() * 64) {
        m_due.push_back(0);
        m_everyFrame.push_back(0);
    }
    return m_slots.size() - 1;
}

std::size_t Scheduler::scanLimit() const {
    return m_addedFrame == m_clock.frame() ? m_countBeforeAdding : m_slots.size();
}

std::uint64_t Scheduler::start(Component& owner, Routine routine) {
    Routine::Handle h = routine.release();
    if (!h) return 0;
    const std::size_t index = add(Slot{h, 0}, Entry{0, &owner, nullptr, {}});
    ++m_depth;
    runRoutine<false>(index);
    --m_depth;
    return (m_slots[index].state & kFinished) != 0 ? 0 : m_entries[index].id;
}

// Inlined into the scan: a call per resume costs as much as the resume itself.
template <bool kFromScan>
[[gnu::always_inline]] inline void Scheduler::runRoutine(std::size_t index) {
    const Routine::Handle h = m_slots[index].routine;
    const std::uint32_t outer = kFromScan ? kNoEntry : m_current;
    if (!kFromScan && outer != kNoEntry) m_slots[outer].state |= kRunning;
    m_current = static_cast<std::uint32_t>(index);
    h.resume();  // may add entries: only indices stay valid
    m_current = outer;
    if (!kFromScan && outer != kNoEntry) m_slots[outer].state &= ~kRunning;
    // The common case, a game-time wait that is not over yet, straight to its wake moment.
    const Wait& w = h.promise().wait;
    if (m_slots[index].state == 0 && w.kind == Wait::Kind::GameSeconds) [[likely]] {
        const double now = m_clock.gameTime();
        const double wakeTime = now + w.seconds;
        if (wakeTime > now) [[likely]] {
            m_gameWaits.push(wakeTime, static_cast<std::uint32_t>(index));
            return;
        }
    }
    fileWait(index);
}

void Scheduler::fileWait(std::size_t index) {
    Slot& s = m_slots[index];
    if ((s.state & kFinished) != 0) {
        finish(index);  // ended from inside: its frame goes now
        return;
    }
    const Wait& w = s.routine.promise().wait;
    switch (w.kind) {
        case Wait::Kind::GameSeconds: armTimed(m_gameWaits, m_clock.gameTime(), w.seconds, index); break;
        case Wait::Kind::RealSeconds: armTimed(m_realWaits, m_clock.realTime(), w.seconds, index); break;
        case Wait::Kind::NextFrame: markEveryFrame(index); break;
        case Wait::Kind::Until:
            s.state |= kUntil;
            markEveryFrame(index);
            break;
        case Wait::Kind::Finished: finish(index); break;
    }
}

void Scheduler::armTimed(detail::WakeQueue& waits, double now, double seconds, std::size_t index) {
    // A wait that is over already ends in the next frame, as a next-frame wait does; so
    // whatever the wake queues hold was armed before the frame that finds it due.
    const double wakeTime = now + seconds;
    if (wakeTime <= now) {
        markEveryFrame(index);
        return;
    }
    unmarkEveryFrame(index);
    waits.push(wakeTime, static_cast<std::uint32_t>(index));
}

void Scheduler::markEveryFrame(std::size_t index) {
    Slot& s = m_slots[index];
    if ((s.state & kEveryFrame) != 0) return;
    s.state |= kEveryFrame;
    setBit(m_everyFrame, index);
    ++m_everyFrameCount;
}

void Scheduler::unmarkEveryFrame(std::size_t index) {
    Slot& s = m_slots[index];
    if ((s.state & kEveryFrame) == 0) return;
    s.state &= ~kEveryFrame;
    clearBit(m_everyFrame, index);
    --m_everyFrameCount;
}

void Scheduler::finish(std::size_t index) {
    unmarkEveryFrame(index);
    Slot& s = m_slots[index];
    s.state |= kFinished;
    m_anyFinished = true;
    // A routine ended from inside its own resume, or from one it started, is destroyed once
    // that resume has returned.
    if (s.routine && index != m_current && (s.state & kRunning) == 0) {
        s.routine.destroy();
        s.routine = {};
    }
}

[[gnu::always_inline]] inline void Scheduler::resumeInScan(std::size_t index) {
    if (m_slots[index].state == 0) [[likely]]
        runRoutine<true>(index);
    else
        resumeOther(index);
}

void Scheduler::resumeDue() {
    const std::uint64_t frame = m_clock.frame();
    const std::size_t count = scanLimit();
    // Frame waits are due once a frame, however often it scans.
    const bool frameWaitsDue = std::exchange(m_scannedFrame, frame) != frame;
    // The scan's resumes are the outermost; a scan from inside a routine (none is expected)
    // marks that one running.
    const std::uint32_t outer = std::exchange(m_current, kNoEntry);
    if (outer != kNoEntry) m_slots[outer].state |= kRunning;
    ++m_depth;

    if (m_depth == 1 && (!frameWaitsDue || m_everyFrameCount == 0) && !m_realWaits.anyDue(m_clock.realTime()) &&
        m_gameWaits.takeSoleDue(m_clock.gameTime(), m_soleDue)) {
        // One moment and nothing else is due: its list is in start order already. (Not in a
        // nested scan, which would take the list over.)
        for (const std::uint32_t index : m_soleDue) resumeInScan(index);
    } else {
        std::uint64_t* dueBits = m_due.data();
        auto take = [dueBits](std::uint32_t index) { dueBits[index / 64] |= std::uint64_t{1} << (index % 64); };
        m_gameWaits.takeDue(m_clock.gameTime(), take);
        m_realWaits.takeDue(m_clock.realTime(), take);
        // Everything due, in start order: word by word, so sleeping routines cost a bit each.
        // Entries added meanwhile wait for the next frame.
        const std::size_t words = (count + 63) / 64;
        for (std::size_t w = 0; w < words; ++w) {
            std::uint64_t bits = m_due[w] | (frameWaitsDue ? m_everyFrame[w] : 0);
            if (w + 1 == words && count % 64 != 0) {
                const std::uint64_t scanned = (std::uint64_t{1} << (count % 64)) - 1;
                bits &= scanned;
                m_due[w] &= ~scanned;
            } else {
                m_due[w] = 0;
            }
            for (; bits != 0; bits &= bits - 1)
                resumeInScan(w * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
        }
    }

    --m_depth;
    m_current = outer;
    if (outer != kNoEntry) m_slots[outer].state &= ~kRunning;
    if (m_depth == 0 && m_anyFinished) compact();
}

void Scheduler::resumeOther(std::size_t index) {
    const std::uint32_t state = m_slots[index].state;
    if ((state & kFinished) != 0) return;
    if ((state & kCall) != 0) {
        runCall(index);
    } else if ((state & kUntil) == 0 || conditionHolds(index)) {
        runRoutine<true>(index);
    }
}

void Scheduler::runCall(std::size_t index) {
    const Entry& e = m_entries[index];
    const Operation* op = e.call;
    Component* owner = e.owner;
    const Value arg = e.arg;  // the call may add entries and move this one
    finish(index);
    op->invoke(*owner, arg);
}

bool Scheduler::conditionHolds(std::size_t index) {
    Routine::promise_type& promise = m_slots[index].routine.promise();
    if (promise.condition) {
        // Run as if inside its routine: a condition that ends the routine must not destroy
        // itself while it runs.
        const std::uint32_t outer = std::exchange(m_current, static_cast<std::uint32_t>(index));
        const bool holds = promise.condition();
        m_current = outer;
        if ((m_slots[index].state & kFinished) != 0) {
            finish(index);
            return false;
        }
        if (!holds) return false;
    }
    promise.condition = nullptr;  // let go of what the wait held before the routine goes on
    m_slots[index].state &= ~kUntil;
    return true;
}

void Scheduler::stop(std::uint64_t id) {
    const auto it = std::lower_bound(m_entries.begin(), m_entries.end(), id,
                                     [](const Entry& e, std::uint64_t wanted) { return e.id < wanted; });
    if (it == m_entries.end() || it->id != id) return;
    const auto index = static_cast<std::size_t>(it - m_entries.begin());
    if ((m_slots[index].state & (kCall | kFinished)) == 0) finish(index);
}

void Scheduler::stopRoutinesOf(const Component& owner) {
    for (std::size_t i = 0; i < m_slots.size(); ++i)
        if (m_entries[i].owner == &owner && (m_slots[i].state & (kCall | kFinished)) == 0) finish(i);
}

void Scheduler::forget(const Component& owner) {
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        if (m_entries[i].owner != &owner || (m_slots[i].state & kFinished) != 0) continue;
        finish(i);
        m_entries[i].owner = nullptr;
    }
}

void Scheduler::scheduleCall(Component& owner, const Operation& op, double delaySeconds, Value arg) {
    const std::size_t index = add(Slot{{}, kCall}, Entry{0, &owner, &op, std::move(arg)});
    armTimed(m_gameWaits, m_clock.gameTime(), delaySeconds, index);
}

bool Scheduler::isCallPending(const Component& owner, std::string_view name) const {
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        const Entry& e = m_entries[i];
        if ((m_slots[i].state & kFinished) == 0 && e.owner == &owner && e.call && e.call->name == name) return true;
    }
    return false;
}

void Scheduler::cancelCalls(const Component& owner, std::string_view name) {
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        const Entry& e = m_entries[i];
        if ((m_slots[i].state & kFinished) == 0 && e.owner == &owner && e.call && e.call->name == name) finish(i);
    }
}

std::size_t Scheduler::pendingCount() const {
    return static_cast<std::size_t>(
        std::count_if(m_slots.begin(), m_slots.end(), [](const Slot& s) { return (s.state & kFinished) == 0; }));
}

void Scheduler::compact() {
    std::vector<std::uint32_t> newIndex(m_slots.size(), detail::WakeQueue::kGone);
    std::vector<std::uint64_t> everyFrame((m_slots.size() + 63) / 64, 0);
    std::size_t kept = 0;
    std::size_t keptBeforeAdding = 0;
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        Slot& s = m_slots[i];
        if ((s.state & kFinished) != 0) {
            if (s.routine) s.routine.destroy();
            continue;
        }
        newIndex[i] = static_cast<std::uint32_t>(kept);
        if ((s.state & kEveryFrame) != 0) setBit(everyFrame, kept);
        if (kept != i) {
            m_slots[kept] = s;
            m_entries[kept] = std::move(m_entries[i]);
        }
        if (i < m_countBeforeAdding) ++keptBeforeAdding;
        ++kept;
    }
    m_slots.resize(kept);
    m_entries.resize(kept);
    m_countBeforeAdding = keptBeforeAdding;
    m_gameWaits.reindex(newIndex);
    m_realWaits.reindex(newIndex);
    everyFrame.resize((kept + 63) / 64);
    m_everyFrame = std::move(everyFrame);
    m_due.assign(m_everyFrame.size(), 0);  // nothing is due between frames
    m_anyFinished = false;
}

}  // namespace host
