#pragma once
// The player's health as a slider: each animal contact takes 15 off its value, which stays
// within the slider's range. It never ends the match.

#include "host/scene/component.h"
#include "host/scene/handle.h"
#include "host/ui/slider.h"

namespace host {
class Collider;
template <class T>
class TypeBuilder;
}  // namespace host

namespace game {

class PlayerHeath : public host::Component {
public:
    host::Handle<host::Slider> Playerhealth;

    void onTriggerBegin(host::Collider& other) override;

    static void describe(host::TypeBuilder<PlayerHeath>& t);
};

}  // namespace game
