#include "flow/gun_select.h"

#include "core/panels.h"
#include "host/app/runtime.h"
#include "host/scene/scene_object.h"

namespace game {

void GunSelect::onCreate() {
    gunNumber = runtime().preferences().getInt("GunID", 0);
    showChosenChild(object(), gunNumber, "GunSelect", "gun");
}

}  // namespace game
