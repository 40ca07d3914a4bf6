#pragma once
// The receiving end of the gun kit: a component on a struck collider's object that the kit
// calls with the ray hit and the bullet. It plays one of its hit sounds and leaves its decay
// effect at the hit point, then hands the hit to the game through onBulletHit.

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "host/physics/physics_world.h"
#include "host/reflect/type_info.h"
#include "host/scene/component.h"
#include "host/scene/handle.h"

namespace host {

class Gun;

/// What a gun fired.
struct Bullet {
    Handle<Gun> gun;
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};
    float damage = 1.0f;
};

class HitReceiver : public Component {
public:
    /// Template under content/ created at the hit point, facing out of the surface.
    std::string decayEffect;
    /// Seconds before the decay effect is removed.
    float decayDuration = 10.0f;
    /// Sound files; one is played at each hit, in turn.
    std::vector<std::string> hitSounds;

    /// Called by the kit: effects first, then onBulletHit.
    void receiveHit(const RayHit& hit, const Bullet& bullet);
    [[nodiscard]] int hitsReceived() const { return m_hits; }

    static void describe(TypeBuilder<HitReceiver>& t);

protected:
    /// The game's reaction to a bullet.
    virtual void onBulletHit(const RayHit& /*hit*/, const Bullet& /*bullet*/) {}

private:
    int m_hits = 0;
};

}  // namespace host
