/*
 * Answers a trigger contact from any collider by showing the blood and removing the fish; an empty
 * fish handle skips the removal, while the blood is still shown.
 */
#include "creatures/destroy_cubes.h"

#include "core/panels.h"
#include "host/app/runtime.h"
#include "host/physics/collider.h"
#include "host/reflect/type_info.h"
#include "host/util/log.h"

namespace game {

void DestroyCubes::describe(host::TypeBuilder<DestroyCubes>& t) {
    t.field("fish", &DestroyCubes::fish);
    t.field("blood", &DestroyCubes::blood);
}

void DestroyCubes::onTriggerBegin(host::Collider& other) {
    if (other.object().compareTag("Fish")) host::log("Cube Enter");
    show(blood);
    if (host::SceneObject* victim = fish.get()) runtime().remove(*victim);
    host::log("Cube Exit");
}

}  // namespace game
