/*
 * Draws a ring of eight fading dots whose brightness follows from the time passed in, so no
 * animation state is kept.
 */
#include "host/app/busy_indicator.h"

#include <algorithm>
#include <cmath>

namespace host {

void BusyIndicator::draw(Gui& gui, double realSeconds) const {
    // Eight dots on a ring; the bright one goes round once a second and the others trail it.
    constexpr int kDots = 8;
    constexpr float kPi = 3.14159265f;
    // 1 on a screen whose shorter side is 720; at 1080 it is 1.5, which makes the large ring's
    // radius 60.
    const float unit = static_cast<float>(std::min(gui.screenWidth(), gui.screenHeight())) / 720.0f;
    const float radius = (m_style == Style::Large ? 40.0f : 20.0f) * unit;
    const float dot = (m_style == Style::Large ? 12.0f : 6.0f) * unit;
    const float cx = gui.screenWidth() * 0.5f, cy = gui.screenHeight() * 0.5f;
    const int lead = static_cast<int>(std::floor(realSeconds * kDots)) % kDots;
    for (int i = 0; i < kDots; ++i) {
        const float angle = 2.0f * kPi * static_cast<float>(i) / kDots;
        // Adding kDots keeps the remainder from going negative: with lead 2, dot 5 is 5 steps
        // behind and gets alpha 0.45.
        const int behind = (lead - i + kDots) % kDots;
        const float alpha = 1.0f - 0.11f * static_cast<float>(behind);
        gui.drawRect({cx + radius * std::sin(angle) - dot / 2, cy - radius * std::cos(angle) - dot / 2, dot, dot},
                     glm::vec4(1.0f, 1.0f, 1.0f, alpha));
    }
}

}  // namespace host
