#pragma once
// Timed routines: C++20 coroutines that wait in game time, real time, frames or conditions.

#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

namespace host {

/// What a suspended routine waits for. Whatever the wait, a routine resumes at the earliest
/// in the frame after the one in which it suspended.
struct Wait {
    enum class Kind { GameSeconds, RealSeconds, NextFrame, Until };
    Kind kind = Kind::NextFrame;
    double seconds = 0.0;
    std::function<bool()> condition;
};

/// The return type of a routine: `host::Routine fade() { co_await seconds(1); ... }`.
/// Created suspended; Component::startRoutine runs it.
class Routine {
public:
    struct promise_type {
        Wait wait;
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }  // game code throws nothing
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : m_handle(h) {}
    Routine(Routine&& o) noexcept : m_handle(std::exchange(o.m_handle, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (m_handle) m_handle.destroy();
            m_handle = std::exchange(o.m_handle, {});
        }
        return *this;
    }
    ~Routine() {
        if (m_handle) m_handle.destroy();
    }

    /// Hands the coroutine frame over to the scheduler.
    [[nodiscard]] Handle release() { return std::exchange(m_handle, {}); }

private:
    Handle m_handle;
};

namespace detail {
struct WaitAwaiter {
    Wait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) { h.promise().wait = std::move(wait); }
    void await_resume() const noexcept {}
};
}  // namespace detail

/// Waits `s` seconds of game time (stands still while the game-time scale is 0).
inline detail::WaitAwaiter seconds(double s) { return {Wait{Wait::Kind::GameSeconds, s, {}}}; }
/// Waits `s` seconds of real time, whatever the game-time scale.
inline detail::WaitAwaiter realSeconds(double s) { return {Wait{Wait::Kind::RealSeconds, s, {}}}; }
/// Waits exactly one frame.
inline detail::WaitAwaiter nextFrame() { return {Wait{Wait::Kind::NextFrame, 0.0, {}}}; }
/// Waits until `condition` holds, checked once a frame.
inline detail::WaitAwaiter until(std::function<bool()> condition) {
    return {Wait{Wait::Kind::Until, 0.0, std::move(condition)}};
}

}  // namespace host
