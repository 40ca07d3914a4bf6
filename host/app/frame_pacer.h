#pragma once
// Holds a window's frames to the player's frame cap, and to the display's refresh when
// vertical sync is asked for but the swap does not wait for it. Without this a window whose
// driver ignores the swap interval (software GL, some virtual machines) draws as fast as the
// CPU allows, on every core. Headless runs are never paced.

#include <array>
#include <chrono>

namespace host {

struct PacingSettings {
    /// Frames per second at most; 0: no cap.
    int frameCap = 0;
    /// Vertical sync is asked for: the swap should wait for the display.
    bool vsync = false;
    /// The display's refresh, frames per second.
    double refreshRate = 60.0;
};

/// Decides when the next frame may start. Pure arithmetic on the times it is given, so the
/// window's pacing can be checked frame by frame; PreciseSleep does the waiting.
class FramePacer {
public:
    /// Starts over with new settings, the measurement of vertical sync included.
    void configure(const PacingSettings& settings);
    /// Called when a frame has been shown, with the time then (seconds, steady clock).
    /// Returns when the next frame may start: `now` or later.
    [[nodiscard]] double frameShown(double now);
    /// False while vertical sync is asked for and most recent frames came faster than the
    /// display refreshes: the swap does not wait, so the pacer holds frames to the refresh.
    [[nodiscard]] bool vsyncHonoured() const { return m_vsyncHonoured; }
    /// Seconds between frame starts that the pacer holds to now; 0: it holds nothing.
    [[nodiscard]] double interval() const;

    /// Frames looked at to judge whether the swap waits for the display.
    static constexpr int kMeasuredFrames = 16;

private:
    void measure(double frameSeconds);

    PacingSettings m_settings;
    bool m_vsyncHonoured = true;
    bool m_started = false;
    double m_lastTarget = 0.0;  // the grid the frames keep to, so a late wake-up is made up
    double m_lastWake = 0.0;    // when the last frame began (after any wait)
    std::array<bool, kMeasuredFrames> m_fast{};
    int m_measured = 0;
    int m_fastCount = 0;
};

/// Sleeps until a time on the steady clock: the system sleep for the bulk, then a short spin
/// for the last part, sized by how late the system's sleeps have been waking up (typically a
/// tenth of a millisecond on Linux), so a frame lands on time without busy-waiting through it.
class PreciseSleep {
public:
    using Clock = std::chrono::steady_clock;

    void until(Clock::time_point when);
    /// The spin reserved at the end of each sleep.
    [[nodiscard]] Clock::duration margin() const { return m_margin; }

private:
    Clock::duration m_margin = std::chrono::milliseconds(1);
};

/// Seconds on the steady clock, for FramePacer.
[[nodiscard]] double steadySeconds();
[[nodiscard]] PreciseSleep::Clock::time_point steadyTimeAt(double seconds);

}  // namespace host
