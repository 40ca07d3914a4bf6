#include "host/time/scheduler.h"

#include <algorithm>
#include <bit>

#include "host/reflect/type_info.h"
#include "host/scene/component.h"
#include "host/time/clock.h"

namespace host {

namespace {

bool hasBit(const std::vector<std::uint64_t>& bits, std::size_t i) { return (bits[i / 64] >> (i % 64)) & 1; }
void setBit(std::vector<std::uint64_t>& bits, std::size_t i) { bits[i / 64] |= std::uint64_t{1} << (i % 64); }
void clearBit(std::vector<std::uint64_t>& bits, std::size_t i) { bits[i / 64] &= ~(std::uint64_t{1} << (i % 64)); }

// Inlined into the resume loop: a call per resume costs as much as the resume itself.
[[gnu::always_inline]] inline void armTimed(detail::WakeQueue& waits, std::vector<std::uint64_t>& everyFrame, double now, double seconds,
              std::size_t index) {
    // A wait that is over already ends in the next frame, as a next-frame wait does; so
    // whatever the heap holds was armed before the frame that finds it due.
    const double wakeTime = now + seconds;
    if (wakeTime <= now) {
        setBit(everyFrame, index);
        return;
    }
    if (hasBit(everyFrame, index)) clearBit(everyFrame, index);  // rarely set: spare the store
    waits.push(wakeTime, static_cast<std::uint32_t>(index));
}

}  // namespace

Scheduler::~Scheduler() {
    for (Entry& e : m_entries)
        if (e.routine) e.routine.destroy();
}

std::size_t Scheduler::add(Entry e) {
    e.id = m_nextId++;
    m_entries.push_back(std::move(e));
    if (m_entries.size() > m_due.size() * 64) {
        m_due.push_back(0);
        m_everyFrame.push_back(0);
    }
    return m_entries.size() - 1;
}

std::uint64_t Scheduler::start(Component& owner, Routine routine) {
    Routine::Handle h = routine.release();
    if (!h) return 0;
    Entry e;
    e.owner = &owner;
    e.routine = h;
    const std::size_t index = add(std::move(e));
    runRoutine(index);  // no compaction can happen inside: the index holds
    return m_entries[index].finished ? 0 : m_entries[index].id;
}

[[gnu::always_inline]] inline void Scheduler::resumeIfDue(std::size_t index, std::uint64_t frame) {
    const Entry& e = m_entries[index];
    if (e.finished || e.suspendedFrame >= frame) return;
    if (e.call) {
        runCall(index);
    } else if (e.routine.promise().wait.kind != Wait::Kind::Until || conditionHolds(index)) {
        runRoutine(index);
    }
}

[[gnu::always_inline]] inline void Scheduler::runRoutine(std::size_t index) {
    Routine::Handle h = m_entries[index].routine;
    m_entries[index].running = true;
    ++m_depth;
    h.resume();  // may append entries: only indices stay valid
    --m_depth;
    Entry& e = m_entries[index];
    e.running = false;
    if (e.finished || h.done()) {
        finish(index);
        return;
    }
    e.suspendedFrame = m_clock.frame();
    const Wait& w = h.promise().wait;
    switch (w.kind) {
        case Wait::Kind::GameSeconds: armTimed(m_gameWaits, m_everyFrame, m_clock.gameTime(), w.seconds, index); break;
        case Wait::Kind::RealSeconds: armTimed(m_realWaits, m_everyFrame, m_clock.realTime(), w.seconds, index); break;
        case Wait::Kind::NextFrame:
        case Wait::Kind::Until: setBit(m_everyFrame, index); break;
    }
}

void Scheduler::finish(std::size_t index) {
    Entry& e = m_entries[index];
    e.finished = true;
    m_anyFinished = true;
    clearBit(m_everyFrame, index);
    // A routine that ends itself (its object turned off from inside it) is destroyed once
    // its resume has returned.
    if (e.routine && !e.running) {
        e.routine.destroy();
        e.routine = {};
    }
}

void Scheduler::resumeDue() {
    const std::size_t count = m_entries.size();
    const std::uint64_t frame = m_clock.frame();
    auto take = [this](std::uint32_t index) { setBit(m_due, index); };
    m_gameWaits.takeDue(m_clock.gameTime(), take);
    m_realWaits.takeDue(m_clock.realTime(), take);

    // Everything due, in start order: word by word, so sleeping routines cost a bit each.
    // Entries added meanwhile wait for the next frame.
    const std::size_t words = (count + 63) / 64;
    for (std::size_t w = 0; w < words; ++w) {
        std::uint64_t bits = std::exchange(m_due[w], 0) | m_everyFrame[w];
        if (w + 1 == words && count % 64 != 0) bits &= (std::uint64_t{1} << (count % 64)) - 1;
        for (; bits != 0; bits &= bits - 1)
            resumeIfDue(w * 64 + static_cast<std::size_t>(std::countr_zero(bits)), frame);
    }
    if (m_depth == 0 && m_anyFinished) compact();
}

void Scheduler::runCall(std::size_t index) {
    const Entry& e = m_entries[index];
    const Operation* op = e.call;
    Component* owner = e.owner;
    const Value arg = e.arg;  // the call may add entries and move this one
    finish(index);
    ++m_depth;
    op->invoke(*owner, arg);
    --m_depth;
}

bool Scheduler::conditionHolds(std::size_t index) {
    Routine::promise_type& promise = m_entries[index].routine.promise();
    if (promise.condition && !promise.condition()) return false;
    if (m_entries[index].finished) return false;  // the condition ended its own routine
    promise.condition = nullptr;  // let go of what the wait held before the routine goes on
    return true;
}

void Scheduler::stop(std::uint64_t id) {
    const auto it = std::lower_bound(m_entries.begin(), m_entries.end(), id,
                                     [](const Entry& e, std::uint64_t wanted) { return e.id < wanted; });
    if (it != m_entries.end() && it->id == id && it->routine && !it->finished)
        finish(static_cast<std::size_t>(it - m_entries.begin()));
}

void Scheduler::stopRoutinesOf(const Component& owner) {
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].owner == &owner && m_entries[i].routine && !m_entries[i].finished) finish(i);
}

void Scheduler::forget(const Component& owner) {
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].owner != &owner || m_entries[i].finished) continue;
        finish(i);
        m_entries[i].owner = nullptr;
    }
}

void Scheduler::scheduleCall(Component& owner, const Operation& op, double delaySeconds, Value arg) {
    Entry e;
    e.owner = &owner;
    e.call = &op;
    e.arg = std::move(arg);
    e.suspendedFrame = m_clock.frame();
    const std::size_t index = add(std::move(e));
    armTimed(m_gameWaits, m_everyFrame, m_clock.gameTime(), delaySeconds, index);
}

bool Scheduler::isCallPending(const Component& owner, std::string_view name) const {
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const Entry& e) {
        return !e.finished && e.owner == &owner && e.call && e.call->name == name;
    });
}

void Scheduler::cancelCalls(const Component& owner, std::string_view name) {
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const Entry& e = m_entries[i];
        if (!e.finished && e.owner == &owner && e.call && e.call->name == name) finish(i);
    }
}

std::size_t Scheduler::pendingCount() const {
    return static_cast<std::size_t>(
        std::count_if(m_entries.begin(), m_entries.end(), [](const Entry& e) { return !e.finished; }));
}

void Scheduler::compact() {
    std::vector<std::uint32_t> newIndex(m_entries.size(), detail::WakeQueue::kGone);
    std::vector<std::uint64_t> everyFrame((m_entries.size() + 63) / 64, 0);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        Entry& e = m_entries[i];
        if (e.finished) {
            if (e.routine) e.routine.destroy();
            continue;
        }
        newIndex[i] = static_cast<std::uint32_t>(kept);
        if (hasBit(m_everyFrame, i)) setBit(everyFrame, kept);
        if (kept != i) m_entries[kept] = std::move(e);
        ++kept;
    }
    m_entries.resize(kept);
    m_gameWaits.reindex(newIndex);
    m_realWaits.reindex(newIndex);
    everyFrame.resize((kept + 63) / 64);
    m_everyFrame = std::move(everyFrame);
    m_due.assign(m_everyFrame.size(), 0);  // nothing is due between frames
    m_anyFinished = false;
}

}  // namespace host
