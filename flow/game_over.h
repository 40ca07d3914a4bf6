#pragma once
// A losing trigger volume: when a sea animal swims into it, the match is lost.

#include "host/scene/component.h"

namespace host {
class Collider;
}

namespace game {

class GameOver : public host::Component {
public:
    void onTriggerBegin(host::Collider& other) override;
};

}  // namespace game
