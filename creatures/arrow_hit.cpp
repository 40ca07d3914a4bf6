#include "creatures/arrow_hit.h"

#include "creatures/animal_take_arrow_damage.h"
#include "host/physics/collider.h"
#include "host/scene/scene_object.h"

namespace game {

// A receiver switched off (an animal of a species that arrows hurt another way) takes no hit.
void ArrowHit::onTriggerBegin(host::Collider& other) {
    if (!other.object().compareTag("Animal")) return;
    auto* animal = other.object().getComponent<AnimalTakeArrowDamage>();
    if (animal && animal->isActiveAndEnabled()) animal->TakeDamage();
}

}  // namespace game
