#pragma once
// A hit-scan gun: each shot is a ray along the gun's aim (its object's forward). A struck
// collider's object with a HitReceiver gets the hit.

#include <optional>
#include <string>

#include "host/kits/hit_receiver.h"
#include "host/physics/layer_mask.h"
#include "host/reflect/type_info.h"
#include "host/render/particle_emitter.h"
#include "host/scene/component.h"
#include "host/scene/handle.h"

namespace host {

class Gun : public Component {
public:
    /// Shots per second at most.
    float rateOfFire = 5.0f;
    /// Metres the bullets reach.
    float range = 100.0f;
    /// Rounds left; negative for no limit.
    int ammunition = -1;
    float damage = 1.0f;
    LayerMask hitMask = LayerMask::all();
    /// Fires while this input button is held (empty: only pullTrigger fires).
    std::string fireButton = "Fire1";
    Handle<ParticleEmitter> muzzleFlash;
    /// Played on the gun's audio source at each shot.
    std::string shotSound;

    /// One shot now if the gun is ready and has rounds; returns what it struck.
    std::optional<RayHit> pullTrigger();
    [[nodiscard]] int shotsFired() const { return m_shots; }

    void onFrame() override;

    static void describe(TypeBuilder<Gun>& t);

private:
    double m_nextShotAt = 0.0;  // game time
    int m_shots = 0;
};

}  // namespace host
