#pragma once
// The player's boat: throttle and steering input become a forward speed and a yaw rate that
// move the boat by its transform; a probe ray at each probe point stops it at land, and the
// speed sets the motor pitch and switches the wake.

#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "host/anim/animator.h"
#include "host/audio/audio_source.h"
#include "host/physics/layer_mask.h"
#include "host/physics/physics_world.h"
#include "host/render/particle_emitter.h"
#include "host/scene/component.h"
#include "host/scene/handle.h"
#include "host/scene/scene_object.h"
#include "host/ui/slider.h"

namespace host {
template <class T>
class TypeBuilder;
}

namespace game {

class ShipController : public host::Component {
public:
    /// Read the player's controls at the start of every frame; otherwise `input` is set by code.
    bool controlledByInput = false;
    /// Probe points of the blocking test; only their world positions count.
    std::vector<host::Handle<host::SceneObject>> raycastPoints;
    /// Layers the probe rays hit (land, rocks, quays).
    host::LayerMask raycastMask;
    /// Units per second, in the parent's units, at speed 1.
    float maxMovementSpeed = 7.0f;
    /// Degrees of yaw per second at steering 1.
    float maxTurningSpeed = 60.0f;
    /// Rate at which the steering target returns to straight once the steering input is let
    /// go (while it is held the target decays at 3): above 3 the boat stops turning sooner
    /// after release without changing how it turns under a held input.
    float steeringReturn = 3.0f;
    /// Wake emitters; the first two are switched.
    std::vector<host::Handle<host::ParticleEmitter>> BoatParticle;
    /// Motor sound whose pitch follows the speed.
    host::Handle<host::AudioSource> BoatEngine;
    /// The on-screen throttle lever, added to the "Vertical" axis.
    host::Handle<host::Slider> Throttle;
    /// Animation controller of the steering handle model.
    host::Handle<host::Animator> handle;

    /// x = steering input, y = throttle input.
    [[nodiscard]] glm::vec2 input() const { return mInput; }
    void input(glm::vec2 value) { mInput = value; }
    /// Current speed, 0 (stopped) to 1 (full speed).
    [[nodiscard]] float speed() const { return mSpeed; }
    /// Current steering, -1 to 1 (full turn).
    [[nodiscard]] float steering() const { return mSteering; }

    /// The controller on `node` or the nearest of its parents; null outside any boat.
    static ShipController* Find(host::SceneObject* node);

    // The handle model's animations, for the on-screen controls; steering itself comes
    // from the "Horizontal" axis.
    void Left();
    void Right();
    void ObjectRessetter();

    void onFirstFrame() override;
    void onFrame() override;

    static void describe(host::TypeBuilder<ShipController>& t);

private:
    void UpdateInput();
    /// Casts down at each probe point in order and stops at the first hit.
    [[nodiscard]] bool probeBlocked();

    glm::vec2 mInput{0.0f, 0.0f};
    /// x steering, y throttle. The scene may set it; nothing changes it after creation.
    glm::vec2 mSensitivity{6.0f, 1.0f};
    float mSpeed = 0.0f;
    float mSteering = 0.0f;
    float mTargetSpeed = 0.0f;
    float mTargetSteering = 0.0f;
    host::Handle<host::SceneObject> mTrans;
    std::optional<host::RayHit> HitInfo;
};

}  // namespace game
