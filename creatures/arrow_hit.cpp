#include "creatures/arrow_hit.h"

#include "creatures/animal_take_arrow_damage.h"
#include "host/physics/collider.h"
#include "host/scene/scene_object.h"

namespace game {

void ArrowHit::onTriggerBegin(host::Collider& other) {
    if (!other.object().compareTag("Animal")) return;
    if (auto* animal = other.object().getComponent<AnimalTakeArrowDamage>()) animal->TakeDamage();
}

}  // namespace game
