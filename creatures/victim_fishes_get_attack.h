#pragma once
// A victim fish: when an animal reaches it, its first child (the bite effect) is shown and
// the fish is removed 0.5 s later, which lowers the child count of its school.

#include "host/scene/component.h"

namespace host {
class Collider;
}

namespace game {

class VictimFishesGetAttack : public host::Component {
public:
    void onTriggerBegin(host::Collider& other) override;
};

}  // namespace game
