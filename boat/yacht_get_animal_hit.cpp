#include "boat/yacht_get_animal_hit.h"

#include "core/health_bar.h"
#include "host/kits/path_follower.h"
#include "host/physics/collider.h"
#include "host/reflect/type_info.h"

namespace game {

void YachtGetAnimalHit::describe(host::TypeBuilder<YachtGetAnimalHit>& t) {
    t.base<YachtGetHit>();
    t.field("isFirstHit", &YachtGetAnimalHit::isFirstHit);
    t.field("isHealthDown", &YachtGetAnimalHit::isHealthDown);
}

// With the default flags the first contact only starts the grace; a scene that sets
// isHealthDown from the start pays on that contact too.
void YachtGetAnimalHit::onTriggerBegin(host::Collider& other) {
    if (!other.object().compareTag("Animal")) return;
    if (isFirstHit) {
        startRoutine(ChangeMySpeed());
        isFirstHit = false;
    }
    if (isHealthDown) {
        if (host::Image* bar = HealthBar.get()) damage(*bar, 0.04f);
    }
}

host::Routine YachtGetAnimalHit::ChangeMySpeed() {
    co_await host::seconds(8.0);
    host::SceneObject* carrier = object().parent();
    if (host::PathFollower* follower = carrier ? carrier->getComponent<host::PathFollower>() : nullptr)
        follower->changeSpeed(0.0f);
    isHealthDown = true;
}

}  // namespace game
