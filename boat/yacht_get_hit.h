#pragma once
// A yacht the player guards: animals ramming it jerk it about and cost health; once the bar
// is empty the yacht sinks under gravity and the match is lost five seconds later. The wreck
// leaves the scene once it is under the sea floor.

#include <optional>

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
    /// Metres below the height the yacht floated at when it began to sink: the sea floor,
    /// under which the wreck is removed (once its sinking has ended the match).
    float seaFloorDepth = 30.0f;

    void onTriggerBegin(host::Collider& other) override;
    void onTriggerStay(host::Collider& other) override;
    void onTriggerEnd(host::Collider& other) override;
    void onFrame() override;

    static void describe(host::TypeBuilder<YachtGetHit>& t);

private:
    host::Routine DestroyShip();

    /// World height of the sea floor, set when the yacht begins to sink.
    std::optional<float> m_seaFloor;
    /// The five seconds of sinking are over and the match has been told.
    bool m_sinkWaitOver = false;
};

}  // namespace game
