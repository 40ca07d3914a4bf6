#include "flow/game_over.h"

#include "flow/game_manager.h"
#include "host/physics/collider.h"

namespace game {

void GameOver::onTriggerBegin(host::Collider& other) {
    // Arrows, the boat and anything else passing through are no threat.
    if (!other.object().compareTag("Animal")) return;
    if (GameManager* match = GameManager::instance.get()) match->GameOver();
}

}  // namespace game
