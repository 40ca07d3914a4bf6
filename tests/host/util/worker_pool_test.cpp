#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "host/util/worker_pool.h"

namespace {

using host::WorkerPool;

// Every job runs exactly once per round, on a worker the pool names, round after round (the
// physics world runs a few rounds per batch and a batch per step).
TEST(WorkerPool, RunsEveryJobOnceARoundWhateverTheThreads) {
    for (const int threads : {1, 2, 5}) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        WorkerPool pool(threads);
        EXPECT_EQ(pool.threads(), threads);
        for (const int jobs : {0, 1, 3, 200, 7}) {
            std::vector<std::atomic<int>> runs(static_cast<std::size_t>(jobs));
            std::atomic<bool> workerInRange{true};
            pool.run(jobs, [&](int i, int worker) {
                runs[static_cast<std::size_t>(i)].fetch_add(1);
                if (worker < 0 || worker >= threads) workerInRange = false;
            });
            for (int i = 0; i < jobs; ++i) EXPECT_EQ(runs[static_cast<std::size_t>(i)].load(), 1) << "job " << i;
            EXPECT_TRUE(workerInRange);
        }
    }
}

// The caller returns only once every job's work is done: results written by jobs are all
// there to read.
TEST(WorkerPool, ResultsAreInPlaceWhenRunReturns) {
    WorkerPool pool(4);
    std::vector<int> squares(1000, 0);
    for (int round = 0; round < 50; ++round) {
        pool.run(static_cast<int>(squares.size()), [&](int i, int) { squares[static_cast<std::size_t>(i)] = i * i + round; });
        for (int i = 0; i < static_cast<int>(squares.size()); ++i)
            ASSERT_EQ(squares[static_cast<std::size_t>(i)], i * i + round) << "round " << round;
    }
}

}  // namespace
