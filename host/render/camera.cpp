#include "host/render/camera.h"

#include "host/app/runtime.h"

namespace host {

Camera* Camera::main() {
    Runtime* runtime = Runtime::current();
    if (!runtime) return nullptr;
    SceneObject* obj = runtime->findWithTag("MainCamera");
    return obj ? obj->getComponent<Camera>() : nullptr;
}

}  // namespace host
