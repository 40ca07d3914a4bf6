/*
 * Switches one scene object from trigger callbacks: entry is filtered by the Animal tag, exit is
 * not, and no count of contacts is kept.
 */
#include "boat/blood.h"

#include "core/panels.h"
#include "host/physics/collider.h"
#include "host/reflect/type_info.h"

namespace game {

void blood::describe(host::TypeBuilder<blood>& t) { t.field("bloood", &blood::bloood); }

void blood::onTriggerBegin(host::Collider& other) {
    if (other.object().compareTag("Animal")) show(bloood);
}

void blood::onTriggerEnd(host::Collider& /*other*/) { hide(bloood); }

}  // namespace game
