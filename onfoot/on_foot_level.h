#pragma once
// Sits on an on-foot level's object: when the level starts, the weapons leave the boat for
// the walker's hands, the boat, its camera and its HUD controls go away, the walker stands on
// the level's start point, and the walker's camera and HUD come on. Sea levels carry none, so the boat is what plays there.

#include <vector>

#include "host/scene/component.h"
#include "host/scene/handle.h"
#include "host/scene/scene_object.h"

namespace host {
template <class T>
class TypeBuilder;
}

namespace game {

class OnFootLevel : public host::Component {
public:
    /// Switched off when the level starts: the boat, the chase camera, the boat's HUD.
    std::vector<host::Handle<host::SceneObject>> hide;
    /// The on-foot player, placed on `start` and then switched on.
    host::Handle<host::SceneObject> walker;
    /// Only its position and rotation are used.
    host::Handle<host::SceneObject> start;
    /// Moved from the boat into `carrier` (the walker's hands), placed at its origin: the bow
    /// and the guns, so that every reference to them (HUD, aim, quiver) still holds.
    std::vector<host::Handle<host::SceneObject>> carry;
    host::Handle<host::SceneObject> carrier;
    /// Switched on after the walker: the on-foot HUD.
    std::vector<host::Handle<host::SceneObject>> show;

    void onFirstFrame() override;

    static void describe(host::TypeBuilder<OnFootLevel>& t);
};

}  // namespace game
