#include "creatures/animal_destroy.h"

#include "core/health_bar.h"
#include "flow/game_manager.h"
#include "host/app/runtime.h"
#include "host/physics/collider.h"
#include "host/reflect/type_info.h"
#include "host/util/log.h"

namespace game {

void switchToEscapePath(host::PathFollower* follower, const host::Handle<host::WaypointPath>& path) {
    if (!follower || !path) return;
    follower->moveToPathFirst = true;
    follower->setPath(path);
}

void AnimalDestroy::describe(host::TypeBuilder<AnimalDestroy>& t) {
    t.field("healthImage", &AnimalDestroy::healthImage);
    t.field("fishpath", &AnimalDestroy::fishpath);
}

void AnimalDestroy::onTriggerBegin(host::Collider& other) {
    if (!other.object().compareTag("arrow")) return;
    GameManager::tallyHit();
    obj = object().getComponent<host::PathFollower>();
    if (host::Image* bar = healthImage.get()) {
        damage(*bar, 0.2f);
        // An exact test: five steps of 0.2 leave a tiny remainder, so the sixth arrow kills.
        if (bar->fillAmount() == 0.0f) runtime().remove(object(), 0.3f);
    }
    host::log("Enter");
    // Also when removal is already on its way: the animal flees for its last 0.3 s.
    switchToEscapePath(obj.get(), fishpath);
}

}  // namespace game
