#pragma once
// A UI image: a colour or picture with a fill amount (health bars) and an opacity that can
// cross-fade over time.

#include <functional>
#include <string>

#include <glm/glm.hpp>

#include "host/reflect/type_info.h"
#include "host/scene/component.h"

namespace host {

enum class FillMethod { Horizontal = 0, Vertical = 1, Radial = 2 };

class Image : public Component {
public:
    /// Tint and base opacity (the cross-fade multiplies the alpha).
    glm::vec4 color{1.0f};
    /// Texture file under content/, or empty for a plain colour.
    std::string picture;
    FillMethod fillMethod = FillMethod::Horizontal;

    /// Single precision, clamped to [0, 1] on every set.
    [[nodiscard]] float fillAmount() const { return m_fill; }
    void setFillAmount(float amount);

    /// Moves the fill amount linearly from its current value to `target` over `seconds` of
    /// game time, then calls `onComplete` (once). A new tween replaces a running one, whose
    /// callback is then never called; the tween ends with the image.
    void tweenFill(float target, float seconds, std::function<void()> onComplete = {});
    [[nodiscard]] bool fillTweening() const { return m_tweening; }

    /// Fades the opacity factor to `alpha` over `seconds`, in game time or, with
    /// `realTime`, whatever the game-time scale. A new fade replaces a running one.
    void crossFadeAlpha(float alpha, float seconds, bool realTime);
    /// The current opacity factor of the fade (1 when never faded).
    [[nodiscard]] float fadeAlpha() const { return m_alpha; }

    void onAnimate() override;

    static void describe(TypeBuilder<Image>& t);

private:
    float m_fill = 1.0f;
    float m_alpha = 1.0f;
    float m_fadeFrom = 1.0f;
    float m_fadeTo = 1.0f;
    float m_fadeDuration = 0.0f;
    float m_fadeElapsed = 0.0f;
    bool m_fadeRealTime = false;
    bool m_fading = false;
    float m_tweenFrom = 0.0f;
    float m_tweenTo = 0.0f;
    float m_tweenDuration = 0.0f;
    float m_tweenElapsed = 0.0f;
    bool m_tweening = false;
    std::function<void()> m_tweenDone;
};

}  // namespace host
