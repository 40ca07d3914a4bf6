/*
 * A static flag shared by all instances decides on creation whether an object is kept or removed.
 */
#include "flow/dont_destroy_on_load.h"

#include "host/app/runtime.h"
#include "host/scene/scene_object.h"
#include "host/util/log.h"

namespace game {

bool DontDestroyOnLoad::created = false;

// After this the next object created is kept again.
void DontDestroyOnLoad::resetStatics() { created = false; }

void DontDestroyOnLoad::onCreate() {
    host::log("Dont destroy : " + object().name());
    if (!created) {
        runtime().keepAcrossLoads(object());
        created = true;
    } else {
        runtime().remove(object());
    }
}

}  // namespace game
