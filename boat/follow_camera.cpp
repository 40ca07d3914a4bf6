#include "boat/follow_camera.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <glm/gtc/quaternion.hpp>

#include "host/app/runtime.h"
#include "host/reflect/type_info.h"
#include "host/render/camera.h"

namespace game {

namespace {

// Heading of a rotation's forward (+z) about world up, in degrees.
float worldYaw(glm::quat rotation) {
    const glm::vec3 forward = rotation * glm::vec3(0.0f, 0.0f, 1.0f);
    return glm::degrees(std::atan2(forward.x, forward.z));
}

// Critically damped smoothing of an angle in degrees, always the short way round, with no
// speed limit. `velocity` is the caller's state between frames.
float smoothAngle(float current, float target, float& velocity, float smoothTime, float dt) {
    const float r = target - current;
    float d = std::clamp(r - 360.0f * std::floor(r / 360.0f), 0.0f, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    target = current + d;

    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;

    float result = target + (change + temp) * e;
    velocity = (velocity - omega * temp) * e;

    // Never past the target.
    if ((target - current > 0.0f) == (result > target)) {
        result = target;
        velocity = 0.0f;
    }
    return result;
}

// Normalised linear interpolation, along the shorter of the two arcs.
glm::quat easeRotation(glm::quat from, glm::quat to, float fraction) {
    const float t = std::clamp(fraction, 0.0f, 1.0f);
    if (glm::dot(from, to) < 0.0f) to = -to;
    return glm::normalize(from * (1.0f - t) + to * t);
}

}  // namespace

void FollowCamera::describe(host::TypeBuilder<FollowCamera>& t) {
    t.field("target", &FollowCamera::target);
    t.field("smooth", &FollowCamera::smooth);
    t.field("distance", &FollowCamera::distance);
    t.field("height", &FollowCamera::height);
    t.field("Angle", &FollowCamera::Angle);
    t.field("cameraSwitchView", &FollowCamera::cameraSwitchView);
    t.field("lineOfSightMask", &FollowCamera::lineOfSightMask);
    t.field("lookSpeed", &FollowCamera::lookSpeed);
    t.field("tilt", &FollowCamera::tilt);
    t.field("pitchMin", &FollowCamera::pitchMin);
    t.field("pitchMax", &FollowCamera::pitchMax);
    t.field("holdAim", &FollowCamera::holdAim);
    t.field("recentreAfter", &FollowCamera::recentreAfter);
    t.operation("CameraSwitch", &FollowCamera::CameraSwitch);
}

bool FollowCamera::viewUsable(std::int32_t k) const {
    const auto index = static_cast<std::size_t>(k - 1);
    const host::SceneObject* v = index < cameraSwitchView.size() ? cameraSwitchView[index].get() : nullptr;
    return v && v->activeInHierarchy();
}

void FollowCamera::CameraSwitch() {
    const auto count = static_cast<std::int32_t>(cameraSwitchView.size());
    do {
        ++Switch;
        if (Switch > count) Switch = 0;
    } while (Switch != 0 && !viewUsable(Switch));
    lookYaw = lookPitch = 0.0f;
}

void FollowCamera::readLook() {
    if (lookSpeed == 0.0f || runtime().clock().timeScale() <= 0.0f) return;
    const host::Input& input = runtime().input();
    const host::Camera* lens = object().getComponent<host::Camera>();
    const float rate = lookSpeed * (lens ? std::clamp(lens->fieldOfView, 1.0f, 179.0f) / 60.0f : 1.0f);
    const float x = input.axis("Mouse X"), y = input.axis("Mouse Y");
    sinceLook = x != 0.0f || y != 0.0f ? 0.0f : sinceLook + runtime().clock().deltaTime();
    lookYaw = std::remainder(lookYaw + x * rate, 360.0f);
    // The tilt is kept where the pitch limits allow, measured from the follow pitch.
    lookPitch = std::clamp(lookPitch + y * rate, Angle - tilt - pitchMax, Angle - tilt - pitchMin);
}

void FollowCamera::afterFrame() {
    const float dt = runtime().clock().deltaTime();
    host::Transform& camera = object().transform();

    if (Switch != 0) {
        // A view the scene left empty, or a list shortened since the switch, holds the camera.
        const auto index = static_cast<std::size_t>(Switch - 1);
        const host::SceneObject* view = index < cameraSwitchView.size() ? cameraSwitchView[index].get() : nullptr;
        if (!view) return;
        readLook();
        // The look turns about world up and tilts about the view's own right.
        const glm::quat aimed = glm::angleAxis(glm::radians(lookYaw), glm::vec3(0.0f, 1.0f, 0.0f)) *
                                view->transform().rotation() *
                                glm::angleAxis(glm::radians(-lookPitch), glm::vec3(1.0f, 0.0f, 0.0f));
        camera.setPosition(view->transform().position());
        camera.setRotation(easeRotation(camera.rotation(), aimed, dt * 5.0f));
        return;
    }

    const host::SceneObject* followed = target.get();
    if (!followed) return;

    // The heading smoother runs on the followed heading alone, without the look's turn; a
    // held aim keeps that heading where it is.
    float yaw = worldYaw(camera.rotation()) - lookYaw;
    if (!holdAim || sinceLook >= recentreAfter) {
        yaw = smoothAngle(yaw, worldYaw(followed->transform().rotation()), yVelocity, smooth, dt);
    } else {
        yVelocity = 0.0f;  // the follow starts again from rest
    }
    readLook();
    const float heading = yaw + lookYaw;

    // The camera orbits the pivot at the follow pitch; the look's tilt turns it in place.
    const glm::vec3 backward = host::eulerDegrees({Angle, heading, 0.0f}) * glm::vec3(0.0f, 0.0f, -1.0f);
    const glm::vec3 pivot = followed->transform().position() + glm::vec3(0.0f, height, 0.0f);
    camera.setRotation(host::eulerDegrees({Angle - tilt - lookPitch, heading, 0.0f}));
    camera.setPosition(pivot + backward * AdjustLineOfSight(pivot, backward));
}

float FollowCamera::AdjustLineOfSight(glm::vec3 pivot, glm::vec3 direction) const {
    const auto hit = runtime().physics().raycast(pivot, direction, distance, lineOfSightMask);
    return hit ? glm::length(hit->point - pivot) : distance;
}

}  // namespace game
