/*
 * Overwrites the node's whole local rotation every frame, x and y with zero: steering -0.5 at 12
 * degrees gives a roll of -6.
 */
#include "boat/ship_tilt.h"

#include "host/reflect/type_info.h"

namespace game {

void ShipTilt::describe(host::TypeBuilder<ShipTilt>& t) {
    t.field("control", &ShipTilt::control);
    t.field("degrees", &ShipTilt::degrees);
}

void ShipTilt::onFirstFrame() { mTrans = object().handle(); }

void ShipTilt::onFrame() {
    const ShipController* boat = control.get();
    host::SceneObject* node = mTrans.get();
    if (!boat || !node) return;
    node->transform().setLocalEulerDegrees({0.0f, 0.0f, boat->steering() * degrees});
}

}  // namespace game
