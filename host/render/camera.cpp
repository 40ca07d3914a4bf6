/*
 * Looks up the game's camera through its tag, giving null when no object is found.
 */
#include "host/render/camera.h"

#include "host/scene/scene_object.h"
#include "host/scene/services.h"

namespace host {

Camera* Camera::main(Services& services) {
    SceneObject* obj = services.findWithTag("MainCamera");
    return obj ? obj->getComponent<Camera>() : nullptr;
}

}  // namespace host
