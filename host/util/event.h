#pragma once
// Multicast callbacks with subscriptions that unsubscribe when they go out of scope.

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace host {

/// Ends one subscription when destroyed (or on reset()). Safe to outlive the event.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : m_cancel(std::move(cancel)) {}
    Subscription(Subscription&& o) noexcept : m_cancel(std::exchange(o.m_cancel, {})) {}
    Subscription& operator=(Subscription&& o) noexcept {
        if (this != &o) {
            reset();
            m_cancel = std::exchange(o.m_cancel, {});
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { reset(); }

    void reset() {
        if (auto cancel = std::exchange(m_cancel, {})) cancel();
    }

private:
    std::function<void()> m_cancel;
};

/// Callbacks run in subscription order; one removed during an emit is not called after.
template <class... Args>
class Event {
public:
    using Callback = std::function<void(Args...)>;

    [[nodiscard]] Subscription subscribe(Callback callback) {
        const std::uint64_t id = m_state->nextId++;
        m_state->entries.push_back({id, std::move(callback)});
        std::weak_ptr<State> weak = m_state;
        return Subscription([weak, id] {
            if (auto state = weak.lock())
                std::erase_if(state->entries, [id](const Entry& e) { return e.id == id; });
        });
    }

    /// Calls `(target->*handler)(args...)`; the target must outlive the subscription.
    template <class T>
    [[nodiscard]] Subscription subscribe(T* target, void (T::*handler)(Args...)) {
        return subscribe([target, handler](Args... args) { (target->*handler)(args...); });
    }

    void emit(Args... args) const {
        std::vector<std::uint64_t> ids;
        for (const Entry& e : m_state->entries) ids.push_back(e.id);
        for (std::uint64_t id : ids) {
            auto it = std::find_if(m_state->entries.begin(), m_state->entries.end(),
                                   [id](const Entry& e) { return e.id == id; });
            if (it == m_state->entries.end()) continue;
            Callback cb = it->callback;  // the callback may unsubscribe itself
            cb(args...);
        }
    }

    [[nodiscard]] std::size_t subscriberCount() const { return m_state->entries.size(); }

private:
    struct Entry {
        std::uint64_t id;
        Callback callback;
    };
    struct State {
        std::vector<Entry> entries;
        std::uint64_t nextId = 1;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

}  // namespace host
