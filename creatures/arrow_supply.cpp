/*
 * Replaces the count of the bow it points to with its own on the first frame; with no bow set, it
 * only logs and changes nothing.
 */
#include "creatures/arrow_supply.h"

#include <string>

#include "host/reflect/type_info.h"
#include "host/util/log.h"

namespace game {

void ArrowSupply::describe(host::TypeBuilder<ArrowSupply>& t) {
    t.field("bow", &ArrowSupply::bow);
    t.field("arrows", &ArrowSupply::arrows);
}

void ArrowSupply::onFirstFrame() {
    BowScript* quiver = bow.get();
    if (!quiver) {
        host::log("ArrowSupply on " + object().path() + " has no bow; the bow keeps its own count");
        return;
    }
    quiver->arrowCount = arrows;
}

}  // namespace game
