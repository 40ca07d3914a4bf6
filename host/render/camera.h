#pragma once
// The view into the scene. The object tagged "MainCamera" carries the game's camera.

#include "host/reflect/type_info.h"
#include "host/scene/component.h"

namespace host {

class Services;

class Camera : public Component {
public:
    /// Vertical field of view, degrees.
    float fieldOfView = 60.0f;
    float nearPlane = 0.1f;
    float farPlane = 1000.0f;

    void setFieldOfView(float degrees) { fieldOfView = degrees; }

    /// The camera on the active object tagged "MainCamera" of the run, or null.
    static Camera* main(Services& services);

    static void describe(TypeBuilder<Camera>& t) {
        t.field("fieldOfView", &Camera::fieldOfView);
        t.field("nearPlane", &Camera::nearPlane);
        t.field("farPlane", &Camera::farPlane);
    }
};

}  // namespace host
