#pragma once
// Carried by an arrow: when the arrow touches a body tagged "Animal", that animal's
// AnimalTakeArrowDamage takes one hit, if it is switched on.

#include "host/scene/component.h"

namespace host {
class Collider;
}

namespace game {

class ArrowHit : public host::Component {
public:
    void onTriggerBegin(host::Collider& other) override;
};

}  // namespace game
