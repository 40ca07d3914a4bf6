#pragma once
// Leans a part of the boat into its turns: a roll about the part's forward axis in
// proportion to the boat's current steering.

#include "boat/ship_controller.h"
#include "host/scene/component.h"
#include "host/scene/handle.h"
#include "host/scene/scene_object.h"

namespace host {
template <class T>
class TypeBuilder;
}

namespace game {

class ShipTilt : public host::Component {
public:
    /// The boat whose steering sets the roll; without one the node is left alone.
    host::Handle<ShipController> control;
    /// Roll at full steering.
    float degrees = 12.0f;

    void onFirstFrame() override;
    void onFrame() override;

    static void describe(host::TypeBuilder<ShipTilt>& t);

private:
    host::Handle<host::SceneObject> mTrans;
};

}  // namespace game
