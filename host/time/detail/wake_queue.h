#pragma once
// The scheduler's timed waits as a min-heap of wake moments, so a frame touches only the waits
// that are over, not every routine that is still sleeping. Routines that wait the same time from
// the same frame wake at the same moment: they share one heap item, a list of entries, so a
// crowd of them costs a list append each instead of a heap push each.

#include <algorithm>
#include <cstdint>
#include <vector>

namespace host::detail {

class WakeQueue {
public:
    /// No entry: what a reindex map gives for an entry that was dropped.
    static constexpr std::uint32_t kGone = UINT32_MAX;

    /// `index` is the waiting entry's place in the scheduler's list. Inlined: the scheduler
    /// pushes once per resume.
    [[gnu::always_inline]] void push(double wakeTime, std::uint32_t index) {
        if (m_last == kNone || m_moments[m_last].wakeTime != wakeTime) m_last = addMoment(wakeTime);
        m_moments[m_last].entries.push_back(index);
    }

    /// Removes every wait whose wake time is at most `now` and hands its index to `take`
    /// (in no particular order: the scheduler resumes in its own list order).
    template <class Take>
    void takeDue(double now, Take&& take) {
        while (!m_heap.empty() && m_heap.front().wakeTime <= now) {
            std::pop_heap(m_heap.begin(), m_heap.end(), Later{});
            const std::uint32_t moment = m_heap.back().moment;
            m_heap.pop_back();
            for (const std::uint32_t index : m_moments[moment].entries) take(index);
            release(moment);
        }
    }

    /// After the scheduler dropped finished entries: `newIndex[old]` is an entry's new place,
    /// or kGone.
    void reindex(const std::vector<std::uint32_t>& newIndex) {
        for (const HeapItem& item : m_heap)
            std::erase_if(m_moments[item.moment].entries, [&](std::uint32_t& index) {
                index = newIndex[index];
                return index == kGone;
            });
    }

private:
    static constexpr std::uint32_t kNone = UINT32_MAX;

    struct Moment {
        double wakeTime = 0.0;
        std::vector<std::uint32_t> entries;
    };
    struct HeapItem {
        double wakeTime;
        std::uint32_t moment;
    };
    struct Later {
        bool operator()(const HeapItem& a, const HeapItem& b) const { return a.wakeTime > b.wakeTime; }
    };

    [[gnu::noinline]] std::uint32_t addMoment(double wakeTime) {
        std::uint32_t moment;
        if (m_free.empty()) {
            moment = static_cast<std::uint32_t>(m_moments.size());
            m_moments.emplace_back();
        } else {
            moment = m_free.back();
            m_free.pop_back();
        }
        m_moments[moment].wakeTime = wakeTime;
        m_heap.push_back({wakeTime, moment});
        std::push_heap(m_heap.begin(), m_heap.end(), Later{});
        return moment;
    }

    void release(std::uint32_t moment) {
        m_moments[moment].entries.clear();  // keeps its storage for the next moment
        m_free.push_back(moment);
        if (m_last == moment) m_last = kNone;
    }

    std::vector<Moment> m_moments;  // by number; free ones are listed in m_free
    std::vector<std::uint32_t> m_free;
    std::vector<HeapItem> m_heap;
    std::uint32_t m_last = kNone;  // the moment of the latest push, which the next one likely shares
};

}  // namespace host::detail
