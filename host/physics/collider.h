#pragma once
// The base of every collider. Bodies, shapes and contact detection come with the physics
// world; scripts meet colliders as the "other" of trigger moments.

#include "host/reflect/type_info.h"
#include "host/scene/component.h"

namespace host {

class Collider : public Component {
public:
    /// A trigger reports bodies entering, staying in and leaving it instead of colliding.
    bool isTrigger = false;

    static void describe(TypeBuilder<Collider>& t) { t.field("isTrigger", &Collider::isTrigger); }
};

}  // namespace host
