#pragma once
// Rocks a part of the boat (the hull model, say) in pitch and roll with two slow sine waves
// that grow stronger and faster with the boat's speed.

#include <glm/glm.hpp>

#include "boat/ship_controller.h"
#include "host/scene/component.h"
#include "host/scene/handle.h"
#include "host/scene/scene_object.h"

namespace host {
template <class T>
class TypeBuilder;
}

namespace game {

class ShipBobble : public host::Component {
public:
    /// The boat whose speed scales the motion; without one the node bobs at rest strength.
    host::Handle<ShipController> control;

    void onFirstFrame() override;
    void onFrame() override;

    static void describe(host::TypeBuilder<ShipBobble>& t);
    /// Restarts the phase source, so that every run draws the same phases.
    static void resetStatics();

private:
    host::Handle<host::SceneObject> mTrans;
    /// Random phase offsets in radians: x for pitch, y for roll.
    glm::vec3 mOffset{0.0f};
    /// Running phases in radians: x for pitch, y for roll.
    glm::vec2 mTime{0.0f};
};

}  // namespace game
