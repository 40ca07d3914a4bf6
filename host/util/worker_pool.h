#pragma once
// A fixed set of threads that share out numbered jobs, such as the physics world's batches of
// character moves. The calling thread works too and returns when every job is done; which
// thread runs which job is left to timing, so jobs must not depend on it.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace host {

class WorkerPool {
public:
    /// `threads` counts the caller: 1 starts no thread at all.
    explicit WorkerPool(int threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    [[nodiscard]] int threads() const { return static_cast<int>(m_workers.size()) + 1; }

    /// Gets the workers up ahead of a run soon to come, so that it does not wait for them.
    void wake();
    /// Runs `job(index, worker)` for every index in [0, count); `worker` in [0, threads())
    /// names the thread (0 is the caller), for per-thread scratch. Jobs must not throw.
    void run(int count, const std::function<void(int index, int worker)>& job);

private:
    void loop(const std::stop_token& stop, int worker);
    void work(int worker);

    std::mutex m_mutex;
    std::condition_variable_any m_wake;
    std::condition_variable m_idle;
    std::atomic<std::uint64_t> m_round{0};  // bumped for each run: a worker takes a round it has not seen
    std::atomic<int> m_inside{0};  // workers that took the current round and are not done with it
    const std::function<void(int, int)>* m_job = nullptr;  // set while a round runs
    int m_count = 0;
    std::uint64_t m_wakeUps = 0;  // bumped by wake()
    std::atomic<int> m_next{0};  // the next job to take
    std::atomic<int> m_done{0};  // jobs finished
    std::vector<std::jthread> m_workers;  // last: stopped and joined before the rest goes
};

}  // namespace host
