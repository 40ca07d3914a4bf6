#pragma once
// The player's own health: each animal that reaches the player costs a tenth of the bar and
// flashes a hit image over the screen; the first frame that finds the bar empty loses the
// match.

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

    void onFirstFrame() override;
    void onTriggerBegin(host::Collider& other) override;
    void onFrame() override;

    static void describe(host::TypeBuilder<PlayerHealth>& t);

private:
    host::Routine RemoveEffect();
};

}  // namespace game
