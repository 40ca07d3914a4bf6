#include "host/time/detail/wake_queue.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

namespace {

std::vector<std::uint32_t> takeSorted(host::detail::WakeQueue& q, double now) {
    std::vector<std::uint32_t> out;
    q.takeDue(now, [&](std::uint32_t i) { out.push_back(i); });
    std::sort(out.begin(), out.end());
    return out;
}

// Waits that share a wake moment share an item; interleaved and repeated moments must still
// each come out exactly once, at their time, and a reindex drops and renumbers.
TEST(WakeQueue, SharedAndInterleavedMomentsWakeOnceAtTheirTime) {
    host::detail::WakeQueue q;
    q.push(1.0, 0);
    q.push(1.0, 1);
    q.push(2.0, 2);
    q.push(1.0, 3);  // the 1.0 moment again, after another one
    q.push(0.5, 4);
    q.push(2.0, 5);

    EXPECT_TRUE(takeSorted(q, 0.4).empty());
    EXPECT_EQ(takeSorted(q, 0.5), (std::vector<std::uint32_t>{4}));
    q.push(3.0, 6);  // into a moment freed a moment ago
    EXPECT_EQ(takeSorted(q, 1.5), (std::vector<std::uint32_t>{0, 1, 3}));

    // Entries 2 and 6 finish; 5 becomes 3 and nothing else is left.
    std::vector<std::uint32_t> newIndex(7, host::detail::WakeQueue::kGone);
    newIndex[5] = 3;
    q.reindex(newIndex);
    EXPECT_EQ(takeSorted(q, 10.0), (std::vector<std::uint32_t>{3}));
    EXPECT_TRUE(takeSorted(q, 20.0).empty());
}

}  // namespace
