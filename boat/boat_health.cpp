#include "boat/boat_health.h"

#include "core/health_bar.h"
#include "flow/game_manager.h"
#include "host/anim/animator.h"
#include "host/physics/collider.h"
#include "host/reflect/type_info.h"
#include "host/util/log.h"

namespace game {

void BoatHealth::describe(host::TypeBuilder<BoatHealth>& t) {
    t.field("healthImage", &BoatHealth::healthImage);
    t.field("boat", &BoatHealth::boat);
}

void BoatHealth::onTriggerBegin(host::Collider& other) {
    if (!other.object().compareTag("Animal")) return;
    host::log("Enter");
    host::Image* bar = healthImage.get();
    if (bar) damage(*bar, step());
    switchAnimation(true);
    // Only here is the bar tested, and for exactly 0: the clamp makes the contact that would
    // go below 0 land on it. A bar emptied some other way waits for the next animal.
    if (bar && bar->fillAmount() == 0.0f) {
        if (GameManager* match = GameManager::instance.get()) match->GameOver();
    }
}

// Any body leaving stops the hit animation, even while an animal is still inside.
void BoatHealth::onTriggerEnd(host::Collider& /*other*/) { switchAnimation(false); }

void BoatHealth::switchAnimation(bool on) {
    host::SceneObject* model = boat.get();
    if (!model) return;
    if (host::Animator* anim = model->getComponent<host::Animator>()) anim->setEnabled(on);
}

}  // namespace game
