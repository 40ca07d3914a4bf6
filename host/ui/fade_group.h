#pragma once
// A fade group: one opacity for a whole branch of the UI (a menu fading in or out) and the
// switches that let its widgets take the pointer or not.

#include <glm/glm.hpp>

#include "host/reflect/type_info.h"
#include "host/scene/component.h"

namespace host {

class SceneObject;

class FadeGroup : public Component {
public:
    /// Multiplies the opacity of every widget in the subtree.
    float alpha = 1.0f;
    /// Off: the subtree's buttons, sliders and sticks do not react.
    bool interactable = true;
    /// Off: the pointer passes through the subtree to what lies beneath.
    bool blocksPointer = true;

    /// Fades `alpha` to `target` over `seconds`, in game time or, with `realTime`, whatever
    /// the game-time scale. A new fade replaces a running one.
    void crossFadeAlpha(float target, float seconds, bool realTime);

    void onAnimate() override;

    static void describe(TypeBuilder<FadeGroup>& t);

private:
    float m_fadeFrom = 1.0f;
    float m_fadeTo = 1.0f;
    float m_fadeDuration = 0.0f;
    float m_fadeElapsed = 0.0f;
    bool m_fadeRealTime = false;
    bool m_fading = false;
};

/// The product of the enabled fade groups on `object` and its ancestors (1 without any).
[[nodiscard]] float groupAlpha(const SceneObject& object);
/// False when an enabled fade group on `object` or above it is not interactable.
[[nodiscard]] bool groupInteractable(const SceneObject& object);
/// False when an enabled fade group on `object` or above it lets the pointer through.
[[nodiscard]] bool groupBlocksPointer(const SceneObject& object);

}  // namespace host
