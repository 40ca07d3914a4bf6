#include "flow/gun_select.h"

#include <string>

#include "host/app/log.h"
#include "host/app/runtime.h"
#include "host/scene/scene_object.h"

namespace game {

void GunSelect::onCreate() {
    gunNumber = runtime().preferences().getInt("GunID", 0);
    // 0 means no gun was ever chosen: the bow is played, nothing to show.
    if (gunNumber == 0) return;
    host::SceneObject* gun = gunNumber > 0 ? object().child(static_cast<std::size_t>(gunNumber - 1)) : nullptr;
    if (!gun) {
        host::log("GunSelect: no child for gun " + std::to_string(gunNumber) + " on " + object().path() + " (" +
                  std::to_string(object().childCount()) + " children); no gun shown");
        return;
    }
    gun->setActive(true);
}

}  // namespace game
