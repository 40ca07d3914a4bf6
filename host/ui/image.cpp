/*
 * Runs an image's fill tween and opacity fade, two independent timers that onAnimate advances.
 * Each starts from the current value, so replacing a running one causes no jump.
 */
#include "host/ui/image.h"

#include <algorithm>
#include <utility>

#include "host/scene/scene_object.h"
#include "host/scene/services.h"
#include "host/time/clock.h"

namespace host {

void Image::setFillAmount(float amount) { m_fill = std::clamp(amount, 0.0f, 1.0f); }

void Image::crossFadeAlpha(float alpha, float seconds, bool realTime) {
    m_fadeFrom = m_alpha;
    m_fadeTo = alpha;
    m_fadeDuration = seconds;
    m_fadeElapsed = 0.0f;
    m_fadeRealTime = realTime;
    m_fading = true;
    // Applied at once, so onAnimate never divides by a zero duration.
    if (seconds <= 0.0f) {
        m_alpha = alpha;
        m_fading = false;
    }
}

void Image::tweenFill(float target, float seconds, std::function<void()> onComplete) {
    m_tweenFrom = m_fill;
    m_tweenTo = target;
    m_tweenDuration = seconds;
    m_tweenElapsed = 0.0f;
    m_tweenDone = std::move(onComplete);
    m_tweening = true;
}

void Image::onAnimate() {
    const Clock& clock = services().clock();
    if (m_tweening) {
        m_tweenElapsed += clock.deltaTime();
        // A tween without a positive duration ends here, on the next onAnimate, not inside
        // tweenFill.
        const float t = m_tweenDuration > 0.0f ? std::clamp(m_tweenElapsed / m_tweenDuration, 0.0f, 1.0f) : 1.0f;
        // The setter clamps: from 0 to a target of 2 over 4 seconds, the fill is full after 2, yet
        // the callback waits for 4.
        setFillAmount(m_tweenFrom + (m_tweenTo - m_tweenFrom) * t);
        if (t >= 1.0f) {
            // Cleared before the callback, or it would switch off a tween started there.
            m_tweening = false;
            // Moved out first: the callback may start the next tween.
            if (auto done = std::exchange(m_tweenDone, {})) done();
        }
    }
    if (!m_fading) return;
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
