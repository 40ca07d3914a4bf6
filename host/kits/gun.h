#pragma once
// A hit-scan gun: each shot is a ray along the gun's aim (its object's forward). A struck
// collider's object with a HitReceiver gets the hit. A gun with a magazine fires the rounds
// loaded, then reloads for a while before it fires again.

#include <optional>
#include <string>

#include "host/kits/hit_receiver.h"
#include "host/physics/layer_mask.h"
#include "host/reflect/type_info.h"
#include "host/render/particle_emitter.h"
#include "host/scene/component.h"
#include "host/scene/handle.h"
#include "host/scene/scene_object.h"

namespace host {

class Gun : public Component {
public:
    /// Shots per second at most.
    float rateOfFire = 5.0f;
    /// Metres the bullets reach.
    float range = 100.0f;
    /// Rounds left, loaded ones included; negative for no limit.
    int ammunition = -1;
    float damage = 1.0f;
    LayerMask hitMask = LayerMask::all();
    /// Fires while this input button is held (empty: only pullTrigger fires).
    std::string fireButton = "Fire1";
    Handle<ParticleEmitter> muzzleFlash;
    /// Particles the muzzle flash bursts at each shot.
    int flashParticles = 1;
    /// Shown for `tracerTime` after each shot, stretched from the muzzle to where the bullet
    /// went: a model one unit long along its forward, from its origin.
    Handle<SceneObject> tracer;
    float tracerTime = 0.05f;
    /// Played on the gun's audio source at each shot.
    std::string shotSound;
    /// Rounds one load holds; 0 for no magazine (every round left is ready).
    int magazineSize = 0;
    /// Seconds from an emptied magazine to the next load.
    float reloadTime = 0.0f;
    /// Played on the gun's audio source when a reload starts.
    std::string reloadSound;

    /// One shot now if the gun is ready and has rounds; returns what it struck.
    std::optional<RayHit> pullTrigger();
    [[nodiscard]] int shotsFired() const { return m_shots; }

    /// Rounds ready to fire now (all rounds left without a magazine; -1 for no limit).
    [[nodiscard]] int roundsLoaded() const;
    [[nodiscard]] bool reloading() const;
    /// How far the reload under way has come, 0 to 1; 1 when none is.
    [[nodiscard]] float reloadProgress() const;

    void onFrame() override;

    static void describe(TypeBuilder<Gun>& t);

private:
    /// What a fresh load holds: a full magazine, or what is left when that is less.
    [[nodiscard]] int fullLoad() const;
    void startReload(double now);
    /// Ends a reload whose time is over.
    void finishReload(double now);
    void showTracer(glm::vec3 to, double now);

    double m_nextShotAt = 0.0;  // game time
    int m_shots = 0;
    int m_loaded = -1;          // rounds in the magazine; -1 until the first load is taken
    double m_reloadEndsAt = -1.0;  // game time; negative while no reload is under way
    double m_reloadStartedAt = 0.0;
    double m_tracerOffAt = -1.0;
};

}  // namespace host
