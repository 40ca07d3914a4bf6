/*
 * Splits the look input into two rotations: yaw is added to the body's own rotation, while pitch
 * is accumulated in m_pitch and written whole to the eye, replacing its local rotation each
 * unpaused frame.
 */
#include "onfoot/walker_look.h"

#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "host/app/runtime.h"
#include "host/reflect/type_info.h"
#include "host/render/camera.h"

namespace game {

void WalkerLook::describe(host::TypeBuilder<WalkerLook>& t) {
    t.field("eye", &WalkerLook::eye);
    t.field("lookSpeed", &WalkerLook::lookSpeed);
    t.field("pitchMin", &WalkerLook::pitchMin);
    t.field("pitchMax", &WalkerLook::pitchMax);
}

void WalkerLook::onFrame() {
    if (runtime().clock().timeScale() <= 0.0f) return;  // paused: the view holds
    const host::Input& input = runtime().input();
    const float x = input.axis("Mouse X"), y = input.axis("Mouse Y");
    host::SceneObject* camera = eye.get();
    const host::Camera* lens = camera ? camera->getComponent<host::Camera>() : nullptr;
    // With lookSpeed 2, a 30-degree lens gives 2 * 30 / 60 = 1 degree per unit; without a lens the
    // factor is 1.
    const float rate = lookSpeed * (lens ? std::clamp(lens->fieldOfView, 1.0f, 179.0f) / 60.0f : 1.0f);

    if (x != 0.0f) {
        host::Transform& body = object().transform();
        // Multiplying on the left turns about the world's up axis, even if the body is tilted.
        body.setRotation(glm::angleAxis(glm::radians(x * rate), glm::vec3(0.0f, 1.0f, 0.0f)) * body.rotation());
    }
    m_pitch = std::clamp(m_pitch + y * rate, pitchMin, pitchMax);
    // The camera looks along its +z; a positive turn about +x looks down.
    if (camera) camera->transform().setLocalRotation(glm::angleAxis(glm::radians(-m_pitch), glm::vec3(1.0f, 0.0f, 0.0f)));
}

}  // namespace game
