#pragma once
// The game-play camera: after every frame it sits behind and above its target, turning
// after the target's heading through a critically damped smoother and pulling in when an
// obstacle blocks the view. A UI control cycles it through fixed viewpoints.

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "host/physics/layer_mask.h"
#include "host/scene/component.h"
#include "host/scene/handle.h"
#include "host/scene/scene_object.h"

namespace host {
template <class T>
class TypeBuilder;
}

namespace game {

class FollowCamera : public host::Component {
public:
    /// The node followed (the player's boat); without one the camera stays where it is.
    host::Handle<host::SceneObject> target;
    /// Seconds the heading takes to catch up.
    float smooth = 0.3f;
    /// Pivot to camera when nothing blocks the view; also the reach of the line-of-sight ray.
    float distance = 5.0f;
    /// Pivot above the target's position, along world up.
    float height = 1.0f;
    /// Downward pitch in degrees while following.
    float Angle = 20.0f;
    /// Fixed viewpoints: the camera takes their position and eases to their rotation.
    std::vector<host::Handle<host::SceneObject>> cameraSwitchView;
    /// Layers whose colliders pull the camera in.
    host::LayerMask lineOfSightMask;

    /// Follow, then each fixed viewpoint in turn, then follow again.
    void CameraSwitch();

    void afterFrame() override;

    static void describe(host::TypeBuilder<FollowCamera>& t);

private:
    /// Camera distance along `direction` from `pivot`, cut short by the first obstacle.
    [[nodiscard]] float AdjustLineOfSight(glm::vec3 pivot, glm::vec3 direction) const;

    /// Degrees per second, the heading smoother's state.
    float yVelocity = 0.0f;
    /// 0 follows the target; k shows cameraSwitchView[k - 1].
    std::int32_t Switch = 0;
};

}  // namespace game
