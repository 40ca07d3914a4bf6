#include "onfoot/trigger.h"

#include "host/app/runtime.h"
#include "host/physics/collider.h"
#include "host/reflect/type_info.h"
#include "onfoot/content.h"

namespace game {

void Trigger::describe(host::TypeBuilder<Trigger>& t) { t.field("activated", &Trigger::activated); }

// The body's name is tested, not its tag: only the object named "Player" collects. The named
// button, not the E key alone, so that a pad's X and the on-screen button collect too.
void Trigger::onTriggerStay(host::Collider& other) {
    if (m_collected || !activated || other.object().name() != "Player" || !runtime().input().button(kPickUpButton))
        return;
    m_collected = true;
    runtime().sendToTree(other.object(), "PickUpArrow", {}, /*requireReceiver=*/true);
    runtime().remove(pickUpRoot());
}

// A pick-up placed inside a level is marked with Content, so that collecting it never takes
// the level (the root of its hierarchy) along; a flying arrow is a root of its own.
host::SceneObject& Trigger::pickUpRoot() {
    for (host::SceneObject* o = &object(); o; o = o->parent())
        if (o->getComponent<Content>()) return *o;
    return object().root();
}

}  // namespace game
