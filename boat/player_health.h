#pragma once
// The player's own health: each animal that reaches the player costs a tenth of the bar and
// flashes a hit image over the screen, and so does a hard landing, by its damage; the first
// frame that finds the bar empty loses the match.

#include "host/scene/component.h"
#include "host/scene/handle.h"
#include "host/scene/scene_object.h"
#include "host/time/routine.h"
#include "host/ui/image.h"

namespace host {
class Collider;
template <class T>
class TypeBuilder;
}  // namespace host

namespace game {

class PlayerHealth : public host::Component {
public:
    host::Handle<host::Image> Healthbar;
    /// The hit flash; only its opacity changes.
    host::Handle<host::Image> hitEffect;
    /// Hidden while the bar is empty, which stops the game-play sound.
    host::Handle<host::SceneObject> Gameplaysound;

    /// Share of the bar one point of fall damage costs.
    float fallDamageScale = 0.005f;

    /// Message receiver for the walker's hard landings: `damage` points off the bar, with the flash.
    void PlayerDamage(float damage);

    void onFirstFrame() override;
    void onTriggerBegin(host::Collider& other) override;
    void onFrame() override;

    static void describe(host::TypeBuilder<PlayerHealth>& t);

private:
    host::Routine RemoveEffect();
    void flash();
};

}  // namespace game
