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

// A frame with one moment due, pushed in index order, hands its list over as it is; anything
// else (two moments, an out-of-order list) is left for the general take.
TEST(WakeQueue, OnlyASoleOrderedMomentIsHandedOverWhole) {
    host::detail::WakeQueue q;
    std::vector<std::uint32_t> out{99};
    q.push(1.0, 2);
    q.push(1.0, 5);
    q.push(2.0, 7);
    q.push(2.0, 3);  // out of order
    q.push(2.5, 1);
    q.push(0.75, 4);  // earlier than the rest: the heap's
    EXPECT_FALSE(q.takeSoleDue(0.5, out));
    EXPECT_FALSE(q.takeSoleDue(1.0, out)) << "0.75 and 1.0 are both due";
    EXPECT_EQ(takeSorted(q, 0.8), (std::vector<std::uint32_t>{4}));
    ASSERT_TRUE(q.takeSoleDue(1.0, out));
    EXPECT_EQ(out, (std::vector<std::uint32_t>{2, 5}));
    EXPECT_FALSE(q.takeSoleDue(2.0, out));
    EXPECT_EQ(takeSorted(q, 2.0), (std::vector<std::uint32_t>{3, 7}));
    ASSERT_TRUE(q.takeSoleDue(3.0, out));
    EXPECT_EQ(out, (std::vector<std::uint32_t>{1}));
    EXPECT_FALSE(q.anyDue(100.0));
}
