/*
 * Steps real and game time together from one clamped frame delta.
 */
#include "host/time/clock.h"

#include <algorithm>

namespace host {

void Clock::advance(float realDeltaSeconds) {
    // A negative delta becomes 0, and a 0.5 s stall counts as 0.1.
    m_realDelta = std::clamp(realDeltaSeconds, 0.0f, kMaxRealDelta);
    m_delta = m_realDelta * m_timeScale;
    m_realTime += m_realDelta;
    m_gameTime += m_delta;
    ++m_frame;
}

}  // namespace host
