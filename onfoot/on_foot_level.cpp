/*
 * Performs the handover to the walker once, on the component's first frame, using scene handles
 * registered in describe. Every handle is resolved and tested where it is used, so an unset one
 * skips only its own step and the rest still runs.
 */
#include "onfoot/on_foot_level.h"

#include <glm/gtc/quaternion.hpp>

#include "host/reflect/type_info.h"
#include "host/util/log.h"

namespace game {

void OnFootLevel::describe(host::TypeBuilder<OnFootLevel>& t) {
    t.field("hide", &OnFootLevel::hide);
    t.field("walker", &OnFootLevel::walker);
    t.field("start", &OnFootLevel::start);
    t.field("carry", &OnFootLevel::carry);
    t.field("carrier", &OnFootLevel::carrier);
    t.field("show", &OnFootLevel::show);
}

// The boat's side goes first: the walker then finds its own camera as the only main camera,
// and no two cameras or two sets of controls run in the same frame.
void OnFootLevel::onFirstFrame() {
    host::SceneObject* hands = carrier.get();
    if (!hands && !carry.empty()) host::log("OnFootLevel on " + object().path() + ": no carrier; the weapons stay on the boat");
    // Comes before the hide loop, so the weapons have already left the boat's hierarchy when the
    // boat is switched off.
    for (const auto& o : carry) {
        host::SceneObject* item = o.get();
        if (!item || !hands) continue;
        item->setParent(hands);
        // Both values are local, so they are set after setParent and count from the hands; glm's
        // quaternion takes w first, which makes this one the identity.
        item->transform().setLocalPosition(glm::vec3(0.0f));
        item->transform().setLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    }
    for (const auto& o : hide)
        if (host::SceneObject* object = o.get()) object->setActive(false);

    host::SceneObject* player = walker.get();
    if (!player) {
        host::log("OnFootLevel on " + object().path() + ": no walker; the level has no player");
    } else {
        // Placed while still to be switched on, so the walker's first active frame is already at
        // the start point.
        if (const host::SceneObject* point = start.get()) {
            player->transform().setPosition(point->transform().position());
            player->transform().setRotation(point->transform().rotation());
        } else {
            host::log("OnFootLevel on " + object().path() + ": no start point; the walker stays where it is");
        }
        player->setActive(true);
    }

    for (const auto& o : show)
        if (host::SceneObject* object = o.get()) object->setActive(true);
}

}  // namespace game
