#pragma once
// The game-play camera: after every frame it sits behind and above its target, turning
// after the target's heading through a critically damped smoother and pulling in when an
// obstacle blocks the view. A UI control cycles it through fixed viewpoints. The player's
// look input ("Mouse X", "Mouse Y") turns and tilts the view on top of all that, so that the
// crosshair in the middle of the screen can be laid on any point in sight.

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
    /// Degrees the view turns per unit of look input at a 60-degree field of view (a
    /// narrower, zoomed view turns slower in step); 0 ignores the look input.
    float lookSpeed = 0.0f;
    /// Degrees the view is raised above the follow pitch at rest: the camera still orbits at
    /// `Angle`, with the target below the middle of the screen and more of the sea ahead.
    float tilt = 0.0f;
    /// Limits of the view's pitch under look input, degrees, positive downward.
    float pitchMin = -15.0f;
    float pitchMax = 60.0f;
    /// While the player looks, hold the view's heading in the world, so that a turning target
    /// does not swing the aim; `recentreAfter` seconds after the last look input the heading
    /// follows the target again.
    bool holdAim = false;
    float recentreAfter = 2.5f;

    /// Follow, then each fixed viewpoint in turn, then follow again. Viewpoints whose
    /// objects are switched off (those of another level) are passed over. Each change of
    /// view starts with the look centred.
    void CameraSwitch();
    /// 0 while following, k while showing fixed viewpoint k.
    [[nodiscard]] std::int32_t view() const { return Switch; }
    /// The look's turn and tilt on top of the placement, degrees (tilt positive upward).
    [[nodiscard]] glm::vec2 look() const { return {lookYaw, lookPitch}; }

    void afterFrame() override;

    static void describe(host::TypeBuilder<FollowCamera>& t);

private:
    /// Camera distance along `direction` from `pivot`, cut short by the first obstacle.
    [[nodiscard]] float AdjustLineOfSight(glm::vec3 pivot, glm::vec3 direction) const;
    /// Adds this frame's look input to the turn and tilt, within the pitch limits.
    void readLook();
    [[nodiscard]] bool viewUsable(std::int32_t k) const;

    /// Degrees per second, the heading smoother's state.
    float yVelocity = 0.0f;
    /// 0 follows the target; k shows cameraSwitchView[k - 1].
    std::int32_t Switch = 0;
    /// Look on top of the placement: turn to the right and tilt upward, degrees.
    float lookYaw = 0.0f;
    float lookPitch = 0.0f;
    /// Seconds of game time since the last look input.
    float sinceLook = 1.0e6f;
};

}  // namespace game
