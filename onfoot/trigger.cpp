#include "onfoot/trigger.h"

#include "host/app/runtime.h"
#include "host/physics/collider.h"
#include "host/reflect/type_info.h"

namespace game {

void Trigger::describe(host::TypeBuilder<Trigger>& t) { t.field("activated", &Trigger::activated); }

// The body's name is tested, not its tag: only the object named "Player" collects.
void Trigger::onTriggerStay(host::Collider& other) {
    if (collected || !activated || other.object().name() != "Player" || !runtime().input().key("e")) return;
    collected = true;
    runtime().sendToTree(other.object(), "PickUpArrow", {}, /*requireReceiver=*/true);
    runtime().remove(object().root());
}

}  // namespace game
