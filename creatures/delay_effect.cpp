/*
 * Stores the local position on the first frame as rest, then moves a fraction of the way each
 * frame toward rest plus an offset taken from the look input.
 */
#include "creatures/delay_effect.h"

#include <algorithm>

#include "host/app/runtime.h"
#include "host/reflect/type_info.h"

namespace game {

namespace {

// At most `limit`, then at least -`limit`: the order matters only for a negative limit.
float limited(float value, float limit) { return std::max(std::min(value, limit), -limit); }

}  // namespace

void DelayEffect::describe(host::TypeBuilder<DelayEffect>& t) {
    t.field("amount", &DelayEffect::amount);
    t.field("maxAmount", &DelayEffect::maxAmount);
    t.field("smooth", &DelayEffect::smooth);
}

void DelayEffect::onFirstFrame() { def = object().transform().localPosition(); }

void DelayEffect::onFrame() {
    const host::Input& input = runtime().input();
    // With the default amount and limit, an axis value of 2 gives -0.04, held to -0.03.
    const float x = limited(-input.axis("Mouse X") * amount, maxAmount);
    const float y = limited(-input.axis("Mouse Y") * amount, maxAmount);
    const glm::vec3 target(def.x + x, def.y + y, def.z);

    host::Transform& self = object().transform();
    // The clamp keeps a long frame from overshooting: 0.5 s at smooth 3 gives 1.5, cut to 1.
    const float t = std::clamp(runtime().clock().deltaTime() * smooth, 0.0f, 1.0f);
    self.setLocalPosition(glm::mix(self.localPosition(), target, t));
}

}  // namespace game
