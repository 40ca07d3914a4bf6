/*
 * Applies arrow hits to a health bar and, by checking that bar each frame, removes the animal once
 * it is empty, whichever code emptied it.
 */
#include "creatures/animal_take_arrow_damage.h"

#include "core/health_bar.h"
#include "creatures/animal_destroy.h"
#include "flow/game_manager.h"
#include "host/app/runtime.h"
#include "host/reflect/type_info.h"

namespace game {

void AnimalTakeArrowDamage::describe(host::TypeBuilder<AnimalTakeArrowDamage>& t) {
    t.field("HealthBar", &AnimalTakeArrowDamage::HealthBar);
    t.field("fishPath", &AnimalTakeArrowDamage::fishPath);
    t.operation("TakeDamage", &AnimalTakeArrowDamage::TakeDamage);
}

// Until this has run obj is empty, and a hit takes health without changing path or speed.
void AnimalTakeArrowDamage::onFirstFrame() { obj = object().getComponent<host::PathFollower>(); }

void AnimalTakeArrowDamage::TakeDamage() {
    GameManager::tallyHit();
    // A full bar goes to about 0.7, 0.4 and 0.1, then the clamp makes it 0 on the fourth hit.
    if (host::Image* bar = HealthBar.get()) damage(*bar, 0.3f);
    switchToEscapePath(obj.get(), fishPath);
    if (host::PathFollower* follower = obj.get()) follower->changeSpeed(5.0f);
}

// Repeats every frame until the animal is gone; the first removal request fixes the time.
void AnimalTakeArrowDamage::onFrame() {
    const host::Image* bar = HealthBar.get();
    if (!bar || bar->fillAmount() > 0.0f) return;
    if (host::SceneObject* effect = object().child(0)) effect->setActive(true);
    runtime().remove(object(), 0.3f);
}

}  // namespace game
