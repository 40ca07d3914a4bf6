#pragma once
// A yacht the player guards: animals ramming it jerk it about and cost health; once the bar
// is empty the yacht sinks under gravity and the match is lost five seconds later.

#include "host/anim/animator.h"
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

/// Expects a rigid body on its own object, kinematic until the yacht sinks.
class YachtGetHit : public host::Component {
public:
    /// Has the booleans "isJerked" and "isIdle".
    host::Handle<host::Animator> anim;
    host::Handle<host::Image> HealthBar;
    /// Hidden when the yacht's loss ends the match, which stops the game-play sound.
    host::Handle<host::SceneObject> GameplaySound;

    void onTriggerBegin(host::Collider& other) override;
    void onTriggerStay(host::Collider& other) override;
    void onTriggerEnd(host::Collider& other) override;
    void onFrame() override;

    static void describe(host::TypeBuilder<YachtGetHit>& t);

private:
    host::Routine DestroyShip();
};

}  // namespace game
