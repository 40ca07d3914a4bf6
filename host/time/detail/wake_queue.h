#pragma once
// The scheduler's timed waits by wake moment, so a frame touches only the waits that are over,
// not every routine that is still sleeping. Routines that wait the same time from the same frame
// wake at the same moment: they share one item, a list of entries, so a crowd of them costs a
// list append each instead of an ordered insert each.
//
// Most moments come later than every moment before them (a routine waits the same time again
// and again): those go in a run kept in wake order, added at its end and taken from its front.
// The others go in a min-heap. The earliest moment is the earlier of the two fronts.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace host::detail {

class WakeQueue {
public:
    /// No entry: what a reindex map gives for an entry that was dropped.
    static constexpr std::uint32_t kGone = UINT32_MAX;

    /// `index` is the waiting entry's place in the scheduler's list. Inlined: the scheduler
    /// pushes once per resume.
    [[gnu::always_inline]] void push(double wakeTime, std::uint32_t index) {
        if (wakeTime != m_lastWakeTime) [[unlikely]]
            useMoment(wakeTime);
        if (index < m_lastIndex) [[unlikely]]
            m_moments[m_last].ascending = false;
        m_lastIndex = index;
        m_lastEntries->push_back(index);
    }

    [[nodiscard]] bool anyDue(double now) const { return earliestWakeTime() <= now; }

    /// Removes every wait whose wake time is at most `now` and hands its index to `take`
    /// (in no particular order: the scheduler resumes in its own list order).
    template <class Take>
    void takeDue(double now, Take&& take) {
        while (anyDue(now)) {
            const std::uint32_t moment = popEarliest();
            for (const std::uint32_t index : m_moments[moment].entries) take(index);
            release(moment);
        }
    }

    /// The common frame: one moment is over and its entries were pushed in ascending order (by
    /// one scan). Then its list is swapped into `out` (cleared first) and the moment released,
    /// so the scheduler can walk it as it is; otherwise nothing is taken and false returned.
    bool takeSoleDue(double now, std::vector<std::uint32_t>& out) {
        std::uint32_t moment;
        if (m_heap.empty() || m_heap.front().wakeTime > now) {
            // The usual frame: the run's front alone.
            if (m_runHead == m_run.size() || m_run[m_runHead].wakeTime > now) return false;
            if (m_runHead + 1 < m_run.size() && m_run[m_runHead + 1].wakeTime <= now) return false;
            moment = m_run[m_runHead].moment;
            if (!m_moments[moment].ascending) return false;
            dropRunFront();
        } else {
            if (runFront() <= now) return false;
            if ((m_heap.size() > 1 && m_heap[1].wakeTime <= now) || (m_heap.size() > 2 && m_heap[2].wakeTime <= now))
                return false;
            moment = m_heap.front().moment;
            if (!m_moments[moment].ascending) return false;
            std::pop_heap(m_heap.begin(), m_heap.end(), Later{});
            m_heap.pop_back();
        }
        out.clear();
        out.swap(m_moments[moment].entries);  // the moment keeps `out`'s old storage for its next use
        release(moment);
        return true;
    }

    /// After the scheduler dropped finished entries: `newIndex[old]` is an entry's new place,
    /// or kGone.
    void reindex(const std::vector<std::uint32_t>& newIndex) {
        auto renumber = [&](const Item& item) {
            std::erase_if(m_moments[item.moment].entries, [&](std::uint32_t& index) {
                index = newIndex[index];
                return index == kGone;
            });
        };
        std::for_each(m_run.begin() + static_cast<std::ptrdiff_t>(m_runHead), m_run.end(), renumber);
        std::for_each(m_heap.begin(), m_heap.end(), renumber);
        // Renumbering keeps the order, so only the latest push needs its new number.
        if (m_lastEntries) m_lastIndex = m_lastEntries->empty() ? 0 : m_lastEntries->back();
    }

private:
    static constexpr std::uint32_t kNone = UINT32_MAX;
    static constexpr double kNever = std::numeric_limits<double>::infinity();

    struct Moment {
        double wakeTime = 0.0;
        std::vector<std::uint32_t> entries;
        bool ascending = true;  // pushed in index order, as one scan pushes
    };
    struct Item {
        double wakeTime;
        std::uint32_t moment;
    };
    struct Later {
        bool operator()(const Item& a, const Item& b) const { return a.wakeTime > b.wakeTime; }
    };

    [[nodiscard]] double runFront() const { return m_runHead < m_run.size() ? m_run[m_runHead].wakeTime : kNever; }
    [[nodiscard]] double heapFront() const { return m_heap.empty() ? kNever : m_heap.front().wakeTime; }
    [[nodiscard]] double earliestWakeTime() const { return std::min(runFront(), heapFront()); }
    [[nodiscard]] bool earliestInRun() const { return runFront() <= heapFront(); }

    std::uint32_t popEarliest() {
        if (earliestInRun()) {
            const std::uint32_t moment = m_run[m_runHead].moment;
            dropRunFront();
            return moment;
        }
        std::pop_heap(m_heap.begin(), m_heap.end(), Later{});
        const std::uint32_t moment = m_heap.back().moment;
        m_heap.pop_back();
        return moment;
    }

    void dropRunFront() {
        if (++m_runHead == m_run.size()) {
            m_run.clear();
            m_runHead = 0;
        } else if (m_runHead >= 64 && m_runHead * 2 >= m_run.size()) {
            m_run.erase(m_run.begin(), m_run.begin() + static_cast<std::ptrdiff_t>(m_runHead));
            m_runHead = 0;
        }
    }

    /// Makes the latest moment the one of `wakeTime`: a new one, since moments are shared only
    /// by pushes in a row.
    [[gnu::noinline]] void useMoment(double wakeTime) {
        m_last = addMoment(wakeTime);
        m_lastWakeTime = wakeTime;
        m_lastEntries = &m_moments[m_last].entries;
        m_lastIndex = 0;  // a new moment's list is empty
    }

    std::uint32_t addMoment(double wakeTime) {
        std::uint32_t moment;
        if (m_free.empty()) {
            moment = static_cast<std::uint32_t>(m_moments.size());
            m_moments.emplace_back();
        } else {
            moment = m_free.back();
            m_free.pop_back();
        }
        m_moments[moment].wakeTime = wakeTime;
        m_moments[moment].ascending = true;
        if (m_runHead == m_run.size() || wakeTime >= m_run.back().wakeTime) {
            m_run.push_back({wakeTime, moment});
        } else {
            m_heap.push_back({wakeTime, moment});
            std::push_heap(m_heap.begin(), m_heap.end(), Later{});
        }
        return moment;
    }

    void release(std::uint32_t moment) {
        m_moments[moment].entries.clear();  // keeps its storage for the next moment
        m_free.push_back(moment);
        if (m_last == moment) forgetLast();
    }

    void forgetLast() {
        m_last = kNone;
        m_lastWakeTime = std::numeric_limits<double>::quiet_NaN();  // equal to no wake time
        m_lastEntries = nullptr;
    }

    std::vector<Moment> m_moments;  // by number; free ones are listed in m_free
    std::vector<std::uint32_t> m_free;
    std::vector<Item> m_run;  // in wake order from m_runHead on
    std::size_t m_runHead = 0;
    std::vector<Item> m_heap;
    // The moment of the latest push, which the next one likely shares, with its wake time and
    // list at hand so that a push reads nothing else.
    std::uint32_t m_last = kNone;
    double m_lastWakeTime = std::numeric_limits<double>::quiet_NaN();
    std::vector<std::uint32_t>* m_lastEntries = nullptr;
    std::uint32_t m_lastIndex = 0;
};

}  // namespace host::detail
