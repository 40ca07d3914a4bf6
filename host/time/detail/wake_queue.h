#pragma once
// The scheduler's timed waits as a min-heap by wake time, so a frame touches only the waits
// that are over, not every routine that is still sleeping.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

namespace host::detail {

class WakeQueue {
public:
    /// No entry: what a reindex map gives for an entry that was dropped.
    static constexpr std::uint32_t kGone = UINT32_MAX;

    /// `index` is the waiting entry's place in the scheduler's list.
    void push(double wakeTime, std::uint32_t index) {
        m_items.push_back({wakeTime, index});
        std::push_heap(m_items.begin(), m_items.end(), Later{});
    }

    /// Removes every wait whose wake time is at most `now` and hands its index to `take`.
    template <class Take>
    void takeDue(double now, Take&& take) {
        if (manyDue(now)) {
            // Most of the heap wakes: one pass and a rebuild cost less than a pop per wait.
            std::erase_if(m_items, [&](const Item& item) {
                if (item.wakeTime > now) return false;
                take(item.index);
                return true;
            });
            std::make_heap(m_items.begin(), m_items.end(), Later{});
            return;
        }
        while (!m_items.empty() && m_items.front().wakeTime <= now) {
            std::pop_heap(m_items.begin(), m_items.end(), Later{});
            take(m_items.back().index);
            m_items.pop_back();
        }
    }

    /// After the scheduler dropped finished entries: `newIndex[old]` is an entry's new place,
    /// or kGone.
    void reindex(const std::vector<std::uint32_t>& newIndex) {
        std::erase_if(m_items, [&](Item& item) {
            item.index = newIndex[item.index];
            return item.index == kGone;
        });
        std::make_heap(m_items.begin(), m_items.end(), Later{});
    }

private:
    struct Item {
        double wakeTime;
        std::uint32_t index;
    };
    // Equal wake times in list order, so the heap's order is fixed run to run.
    struct Later {
        bool operator()(const Item& a, const Item& b) const {
            return a.wakeTime > b.wakeTime || (a.wakeTime == b.wakeTime && a.index > b.index);
        }
    };

    /// Whether more waits are over than popping them one by one pays for: the waits that are
    /// over form the top of the heap, so counting them stops at the limit.
    [[nodiscard]] bool manyDue(double now) {
        if (m_items.empty() || m_items.front().wakeTime > now) return false;
        const std::size_t limit = m_items.size() / static_cast<std::size_t>(std::bit_width(m_items.size())) + 1;
        m_pending.assign(1, 0);
        std::size_t count = 0;
        while (!m_pending.empty()) {
            const std::size_t at = m_pending.back();
            m_pending.pop_back();
            if (++count >= limit) return true;
            for (std::size_t child = 2 * at + 1; child <= 2 * at + 2 && child < m_items.size(); ++child)
                if (m_items[child].wakeTime <= now) m_pending.push_back(child);
        }
        return false;
    }

    std::vector<Item> m_items;
    std::vector<std::size_t> m_pending;  // heap places still to count
};

}  // namespace host::detail
