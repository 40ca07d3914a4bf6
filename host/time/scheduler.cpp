#include "host/time/scheduler.h"

#include <algorithm>

#include "host/reflect/type_info.h"
#include "host/scene/component.h"
#include "host/time/clock.h"

namespace host {

Scheduler::~Scheduler() {
    for (Entry& e : m_entries)
        if (e.routine) e.routine.destroy();
}

std::uint64_t Scheduler::start(Component& owner, Routine routine) {
    Routine::Handle h = routine.release();
    if (!h) return 0;
    Entry e;
    e.id = m_nextId++;
    e.owner = &owner;
    e.routine = h;
    m_entries.push_back(std::move(e));
    const std::uint64_t id = m_entries.back().id;
    runRoutine(m_entries.size() - 1);
    return findLive(id);
}

std::uint64_t Scheduler::findLive(std::uint64_t id) const {
    for (const Entry& e : m_entries)
        if (e.id == id && !e.finished) return id;
    return 0;
}

void Scheduler::runRoutine(std::size_t index) {
    const std::uint64_t id = m_entries[index].id;
    Routine::Handle h = m_entries[index].routine;
    ++m_depth;
    m_running.push_back(id);
    h.resume();  // may append entries: only indices stay valid
    m_running.pop_back();
    --m_depth;
    Entry& e = m_entries[index];
    if (e.finished || h.done()) {
        finish(e);
        return;
    }
    armWait(e);
}

void Scheduler::armWait(Entry& e) {
    e.suspendedFrame = m_clock.frame();
    const Wait& w = e.routine.promise().wait;
    switch (w.kind) {
        case Wait::Kind::GameSeconds: e.deadline = m_clock.gameTime() + w.seconds; break;
        case Wait::Kind::RealSeconds: e.deadline = m_clock.realTime() + w.seconds; break;
        case Wait::Kind::NextFrame:
        case Wait::Kind::Until: e.deadline = 0.0; break;
    }
}

bool Scheduler::isDue(const Entry& e) const {
    if (e.finished || m_clock.frame() <= e.suspendedFrame) return false;
    if (e.call) return m_clock.gameTime() >= e.deadline;
    const Wait& w = e.routine.promise().wait;
    switch (w.kind) {
        case Wait::Kind::GameSeconds: return m_clock.gameTime() >= e.deadline;
        case Wait::Kind::RealSeconds: return m_clock.realTime() >= e.deadline;
        case Wait::Kind::NextFrame: return true;
        case Wait::Kind::Until: return !w.condition || w.condition();
    }
    return true;
}

void Scheduler::finish(Entry& e) {
    e.finished = true;
    // A routine that ends itself (its object turned off from inside it) is destroyed once
    // its resume has returned.
    if (e.routine && std::find(m_running.begin(), m_running.end(), e.id) == m_running.end()) {
        e.routine.destroy();
        e.routine = {};
    }
}

void Scheduler::resumeDue() {
    const std::size_t count = m_entries.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (!isDue(m_entries[i])) continue;
        if (m_entries[i].call) {
            const Operation* op = m_entries[i].call;
            Component* owner = m_entries[i].owner;
            Value arg = m_entries[i].arg;
            m_entries[i].finished = true;
            ++m_depth;
            op->invoke(*owner, arg);
            --m_depth;
        } else {
            runRoutine(i);
        }
    }
    if (m_depth == 0) compact();
}

void Scheduler::stop(std::uint64_t id) {
    for (Entry& e : m_entries)
        if (e.id == id && e.routine && !e.finished) finish(e);
}

void Scheduler::stopRoutinesOf(const Component& owner) {
    for (Entry& e : m_entries)
        if (e.owner == &owner && e.routine && !e.finished) finish(e);
}

void Scheduler::forget(const Component& owner) {
    for (Entry& e : m_entries) {
        if (e.owner != &owner || e.finished) continue;
        finish(e);
        e.owner = nullptr;
    }
}

void Scheduler::scheduleCall(Component& owner, const Operation& op, double delaySeconds, Value arg) {
    Entry e;
    e.id = m_nextId++;
    e.owner = &owner;
    e.call = &op;
    e.arg = std::move(arg);
    e.suspendedFrame = m_clock.frame();
    e.deadline = m_clock.gameTime() + delaySeconds;
    m_entries.push_back(std::move(e));
}

bool Scheduler::isCallPending(const Component& owner, std::string_view name) const {
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const Entry& e) {
        return !e.finished && e.owner == &owner && e.call && e.call->name == name;
    });
}

void Scheduler::cancelCalls(const Component& owner, std::string_view name) {
    for (Entry& e : m_entries)
        if (!e.finished && e.owner == &owner && e.call && e.call->name == name) e.finished = true;
}

std::size_t Scheduler::pendingCount() const {
    return static_cast<std::size_t>(
        std::count_if(m_entries.begin(), m_entries.end(), [](const Entry& e) { return !e.finished; }));
}

void Scheduler::compact() {
    for (Entry& e : m_entries)
        if (e.finished && e.routine) {
            e.routine.destroy();
            e.routine = {};
        }
    std::erase_if(m_entries, [](const Entry& e) { return e.finished; });
}

}  // namespace host
