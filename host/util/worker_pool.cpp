#include "host/util/worker_pool.h"

#include <chrono>

namespace host {
namespace {

using Clock = std::chrono::steady_clock;

// Waking a sleeping thread takes the kernel 50-150 µs on the machines measured, as long as a
// whole batch of a hundred moves. So the caller wakes the workers ahead of a batch, a worker
// keeps looking for the next round a while before it sleeps (a batch runs a few rounds with
// some work of the caller's between them), and the caller looks a little for the last jobs to
// finish. Between batches, a frame apart, the workers sleep.
constexpr auto kLookForNextRound = std::chrono::microseconds(600);
constexpr auto kLookForLastJobs = std::chrono::microseconds(50);

void relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#else
    std::this_thread::yield();
#endif
}

template <class Done>
void lookFor(Clock::duration span, const Done& done) {
    const Clock::time_point until = Clock::now() + span;
    for (int i = 0; !done(); ++i) {
        relax();
        if ((i & 63) == 63 && Clock::now() >= until) return;
    }
}

}  // namespace

WorkerPool::WorkerPool(int threads) {
    for (int w = 1; w < threads; ++w)
        m_workers.emplace_back([this, w](const std::stop_token& stop) { loop(stop, w); });
}

WorkerPool::~WorkerPool() {
    for (std::jthread& t : m_workers) t.request_stop();
    m_wake.notify_all();
    m_workers.clear();  // joins
}

void WorkerPool::run(int count, const std::function<void(int, int)>& job) {
    if (count <= 0) return;
    if (m_workers.empty() || count == 1) {
        for (int i = 0; i < count; ++i) job(i, 0);
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_job = &job;
        m_count = count;
        m_next.store(0, std::memory_order_relaxed);
        m_done.store(0, std::memory_order_relaxed);
        m_round.fetch_add(1, std::memory_order_release);
    }
    m_wake.notify_all();
    work(0);
    // Done when every job is: a worker that has not woken yet need not be waited for, only
    // one that took the round and may still be reading it.
    const auto finished = [&] {
        return m_done.load(std::memory_order_acquire) == count && m_inside.load(std::memory_order_acquire) == 0;
    };
    lookFor(kLookForLastJobs, finished);
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, finished);
    m_job = nullptr;
}

void WorkerPool::wake() {
    {
        std::lock_guard lock(m_mutex);
        ++m_wakeUps;
    }
    m_wake.notify_all();
}

void WorkerPool::loop(const std::stop_token& stop, int worker) {
    std::uint64_t seen = 0;
    std::uint64_t woken = 0;
    for (;;) {
        lookFor(kLookForNextRound, [&] { return m_round.load(std::memory_order_acquire) != seen || stop.stop_requested(); });
        {
            std::unique_lock lock(m_mutex);
            if (!m_job) seen = m_round.load(std::memory_order_relaxed);  // what ran meanwhile is over
            const auto roundOpen = [&] { return m_job && m_round.load(std::memory_order_relaxed) != seen; };
            if (!m_wake.wait(lock, stop, [&] { return roundOpen() || m_wakeUps != woken; })) return;  // stopped
            woken = m_wakeUps;
            if (!roundOpen()) continue;  // woken ahead of a round: look for it a while
            seen = m_round.load(std::memory_order_relaxed);
            m_inside.fetch_add(1, std::memory_order_relaxed);
        }
        work(worker);
        std::lock_guard lock(m_mutex);
        m_inside.fetch_sub(1, std::memory_order_release);
        m_idle.notify_one();
    }
}

void WorkerPool::work(int worker) {
    // m_job and m_count were set under the lock this thread has taken since, and stay until
    // the round ends, which waits for this thread.
    for (int i = m_next.fetch_add(1, std::memory_order_relaxed); i < m_count;
         i = m_next.fetch_add(1, std::memory_order_relaxed)) {
        (*m_job)(i, worker);
        if (m_done.fetch_add(1, std::memory_order_acq_rel) + 1 == m_count) {
            std::lock_guard lock(m_mutex);
            m_idle.notify_one();
        }
    }
}

}  // namespace host
