#pragma once
// Timed routines: C++20 coroutines that wait in game time, real time, frames or conditions.

#include <concepts>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace host {

/// What a suspended routine waits for. Whatever the wait, a routine resumes at the earliest
/// in the frame after the one in which it suspended. A condition's wait keeps its condition
/// in the routine's promise, so a timed wait is two plain words.
struct Wait {
    enum class Kind { GameSeconds, RealSeconds, NextFrame, Until, Finished };
    Kind kind = Kind::NextFrame;
    double seconds = 0.0;
};

/// The return type of a routine: `host::Routine fade() { co_await seconds(1); ... }`.
/// Created suspended; Component::startRoutine runs it.
class Routine {
public:
    struct promise_type {
        Wait wait;
        std::function<bool()> condition;  // set only while the wait is Until
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        // Said in the wait, so the scheduler learns it from the word it reads anyway.
        std::suspend_always final_suspend() noexcept {
            wait.kind = Wait::Kind::Finished;
            return {};
        }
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
    void await_suspend(Routine::Handle h) const noexcept {
        // Field by field: a whole-struct copy reads the awaiter back as one wide load right
        // after its narrow stores, which stalls every resume.
        h.promise().wait.kind = wait.kind;
        h.promise().wait.seconds = wait.seconds;
    }
    void await_resume() const noexcept {}
};

struct ConditionAwaiter {
    std::function<bool()> condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) {
        h.promise().wait = Wait{Wait::Kind::Until, 0.0};
        h.promise().condition = std::move(condition);
    }
    void await_resume() const noexcept {}
};
}  // namespace detail

/// Waits `s` seconds of game time (stands still while the game-time scale is 0).
inline detail::WaitAwaiter seconds(double s) { return {Wait{Wait::Kind::GameSeconds, s}}; }
/// Waits `s` seconds of real time, whatever the game-time scale.
inline detail::WaitAwaiter realSeconds(double s) { return {Wait{Wait::Kind::RealSeconds, s}}; }
/// Waits exactly one frame.
inline detail::WaitAwaiter nextFrame() { return {Wait{Wait::Kind::NextFrame, 0.0}}; }
/// Waits until `condition` holds, checked once a frame. The condition may capture only what
/// needs no destroying (`this`, pointers, references): g++ 12 destroys a lambda written inside
/// a `co_await` twice, which releases a captured `shared_ptr` once too often. To wait on an
/// object the routine shares, wait on the object itself (the overload below).
template <class Condition>
    requires std::predicate<Condition&>
detail::ConditionAwaiter until(Condition&& condition) {
    static_assert(std::is_trivially_destructible_v<std::remove_cvref_t<Condition>>,
                  "a wait's condition may capture only pointers and references; "
                  "wait on a shared object with until(pointer) instead");
    return {std::function<bool()>(std::forward<Condition>(condition))};
}

/// Something a routine can wait on: it says when it has finished (a web request, say).
template <class T>
concept Finishing = requires(const T& thing) {
    { thing.isDone() } -> std::convertible_to<bool>;
};

/// Waits until `thing` is done, holding a share of it for as long as the wait lasts.
template <Finishing T>
detail::ConditionAwaiter until(std::shared_ptr<T> thing) {
    // Built here, outside the co_await expression, so the capture is destroyed exactly once.
    std::function<bool()> done = [held = std::move(thing)] { return !held || held->isDone(); };
    return {std::move(done)};
}

}  // namespace host
