#include "host/ui/image.h"

#include <algorithm>

#include "host/app/runtime.h"

namespace host {

void Image::setFillAmount(float amount) { m_fill = std::clamp(amount, 0.0f, 1.0f); }

void Image::crossFadeAlpha(float alpha, float seconds, bool realTime) {
    m_fadeFrom = m_alpha;
    m_fadeTo = alpha;
    m_fadeDuration = seconds;
    m_fadeElapsed = 0.0f;
    m_fadeRealTime = realTime;
    m_fading = true;
    if (seconds <= 0.0f) {
        m_alpha = alpha;
        m_fading = false;
    }
}

void Image::onAnimate() {
    if (!m_fading) return;
    const Clock& clock = runtime().clock();
    m_fadeElapsed += m_fadeRealTime ? clock.realDeltaTime() : clock.deltaTime();
    const float t = std::clamp(m_fadeElapsed / m_fadeDuration, 0.0f, 1.0f);
    m_alpha = m_fadeFrom + (m_fadeTo - m_fadeFrom) * t;
    if (t >= 1.0f) m_fading = false;
}

void Image::describe(TypeBuilder<Image>& t) {
    t.field("color", &Image::color);
    t.field("picture", &Image::picture);
    t.field("fillMethod", &Image::fillMethod);
    t.property("fillAmount", &Image::setFillAmount);
}

}  // namespace host
