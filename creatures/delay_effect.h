#pragma once
// Weapon sway: the object it sits on (the weapon held in view) lags behind the player's look
// movement, shifted against the look input within a small limit, and eases back to rest.

#include <glm/glm.hpp>

#include "host/scene/component.h"

namespace host {
template <class T>
class TypeBuilder;
}

namespace game {

class DelayEffect : public host::Component {
public:
    /// Local offset per unit of look input.
    float amount = 0.02f;
    /// Limit of the offset on each of x and y.
    float maxAmount = 0.03f;
    /// Easing rate per second toward the shifted position.
    float smooth = 3.0f;

    void onFirstFrame() override;
    void onFrame() override;

    static void describe(host::TypeBuilder<DelayEffect>& t);

private:
    /// Rest local position.
    glm::vec3 def{0.0f};
};

}  // namespace game
