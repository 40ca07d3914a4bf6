#include "host/app/frame_pacer.h"

#include <algorithm>
#include <thread>

namespace host {
namespace {

// A frame is "fast" when it took less than this share of a refresh: a swap that waits for
// the display never lets frames come that quickly, whatever the jitter.
constexpr double kFastShare = 0.75;
// Out of kMeasuredFrames: this many fast frames mean the swap does not wait; this few, that
// it does again (a gap between the two keeps the judgement from flickering).
constexpr int kNotHonouredAt = FramePacer::kMeasuredFrames * 3 / 4;
constexpr int kHonouredAt = FramePacer::kMeasuredFrames / 4;
// A cap this close to the refresh is left to the swap: two clocks pacing the same frames
// beat against each other and drop frames.
constexpr double kCapNearRefresh = 1.05;

}  // namespace

void FramePacer::configure(const PacingSettings& settings) {
    m_settings = settings;
    if (m_settings.refreshRate <= 0.0) m_settings.refreshRate = 60.0;
    m_vsyncHonoured = true;
    m_fast.fill(false);
    m_measured = 0;
    m_fastCount = 0;
}

double FramePacer::interval() const {
    double step = m_settings.frameCap > 0 ? 1.0 / m_settings.frameCap : 0.0;
    if (!m_settings.vsync) return step;
    const double refresh = 1.0 / m_settings.refreshRate;
    if (!m_vsyncHonoured) return std::max(step, refresh);
    return step > refresh * kCapNearRefresh ? step : 0.0;
}

double FramePacer::frameShown(double now) {
    // What the frame itself took, drawing and swap: any wait of ours came before it began.
    if (m_started && m_settings.vsync) measure(now - m_lastWake);
    const double step = interval();
    double target = m_started ? m_lastTarget + step : now;
    // More than a frame behind (a long load, a stall): a new grid, rather than a burst of
    // short frames to catch up.
    if (step <= 0.0 || now - target > step) target = now;
    m_started = true;
    m_lastTarget = target;
    m_lastWake = std::max(target, now);
    return m_lastWake;
}

void FramePacer::measure(double frameSeconds) {
    const int slot = m_measured % kMeasuredFrames;
    const bool fast = frameSeconds < kFastShare / m_settings.refreshRate;
    m_fastCount += (fast ? 1 : 0) - (m_fast[static_cast<std::size_t>(slot)] ? 1 : 0);
    m_fast[static_cast<std::size_t>(slot)] = fast;
    ++m_measured;
    if (m_measured < kMeasuredFrames) return;
    if (m_vsyncHonoured && m_fastCount >= kNotHonouredAt) m_vsyncHonoured = false;
    if (!m_vsyncHonoured && m_fastCount <= kHonouredAt) m_vsyncHonoured = true;
}

void PreciseSleep::until(Clock::time_point when) {
    using namespace std::chrono;
    constexpr Clock::duration kLeast = microseconds(50);
    constexpr Clock::duration kMost = milliseconds(2);
    const Clock::time_point bulkEnd = when - m_margin;
    if (bulkEnd > Clock::now()) {
        std::this_thread::sleep_until(bulkEnd);
        // Reserve half again the latest lateness, forgetting slowly: a busy moment widens the
        // spin at once, a quiet stretch narrows it over some frames.
        const Clock::duration late = Clock::now() - bulkEnd;
        m_margin = std::clamp(std::max(late * 3 / 2, m_margin * 15 / 16), kLeast, kMost);
    }
    while (Clock::now() < when) std::this_thread::yield();
}

double steadySeconds() {
    return std::chrono::duration<double>(PreciseSleep::Clock::now().time_since_epoch()).count();
}

PreciseSleep::Clock::time_point steadyTimeAt(double seconds) {
    return PreciseSleep::Clock::time_point(
        std::chrono::duration_cast<PreciseSleep::Clock::duration>(std::chrono::duration<double>(seconds)));
}

}  // namespace host
