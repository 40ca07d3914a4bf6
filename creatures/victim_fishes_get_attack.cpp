#include "creatures/victim_fishes_get_attack.h"

#include "host/app/runtime.h"
#include "host/physics/collider.h"

namespace game {

// Every animal that arrives shows the effect again; the first removal request fixes the time.
void VictimFishesGetAttack::onTriggerBegin(host::Collider& other) {
    if (!other.object().compareTag("Animal")) return;
    if (host::SceneObject* effect = object().child(0)) effect->setActive(true);
    runtime().remove(object(), 0.5f);
}

}  // namespace game
