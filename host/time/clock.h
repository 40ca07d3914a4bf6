#pragma once
// Game time and real time as the frame loop advances them.

#include <cstdint>

namespace host {

class Clock {
public:
    /// Real frame deltas above this are clamped (a stall must not tunnel bodies or skip waits).
    static constexpr float kMaxRealDelta = 0.1f;

    /// Called once a frame with the real seconds since the last frame.
    void advance(float realDeltaSeconds);

    /// 0 stops game time (and with it physics and timed waits); 1 is normal speed.
    void setTimeScale(float scale) { m_timeScale = scale < 0.0f ? 0.0f : scale; }
    [[nodiscard]] float timeScale() const { return m_timeScale; }
    /// Game-time seconds of this frame (clamped real delta times the scale).
    [[nodiscard]] float deltaTime() const { return m_delta; }
    /// Real seconds of this frame (clamped).
    [[nodiscard]] float realDeltaTime() const { return m_realDelta; }
    /// Game-time seconds since the run started.
    [[nodiscard]] double gameTime() const { return m_gameTime; }
    [[nodiscard]] double realTime() const { return m_realTime; }
    /// Frames begun so far; the first frame is 1.
    [[nodiscard]] std::uint64_t frame() const { return m_frame; }

private:
    float m_timeScale = 1.0f;
    float m_delta = 0.0f;
    float m_realDelta = 0.0f;
    double m_gameTime = 0.0;
    double m_realTime = 0.0;
    std::uint64_t m_frame = 0;
};

}  // namespace host
