#pragma once
// A creature's body as a target of the gun kit: the kit plays the hit sound and leaves the
// decay effect, then each bullet takes 0.5 (times the bullet's damage) off the creature's
// health bar and sends it onto its escape path; once the bar reads exactly 0 the creature is
// removed 0.3 s later.
//
// The receiver may sit on a solid hit box inside the creature (a child that carries no tag,
// so the creature's touch volume alone counts for bites): the creature is then the nearest
// object above the box tagged "Animal", and it lends its arrow receiver's escape path where
// the receiver has none of its own.

#include "host/kits/hit_receiver.h"
#include "host/kits/path_follower.h"
#include "host/kits/waypoint_path.h"
#include "host/scene/handle.h"
#include "host/ui/image.h"

namespace host {
template <class T>
class TypeBuilder;
}

namespace game {

class Hit_Body : public host::HitReceiver {
public:
    host::Handle<host::WaypointPath> fishpath;
    host::Handle<host::Image> healthImage;

    /// The bar's step for a bullet of damage 1.
    static constexpr float kStep = 0.5f;

    static void describe(host::TypeBuilder<Hit_Body>& t);

protected:
    /// The game's part of a hit; the kit has already played the sound and placed the effect.
    void onBulletHit(const host::RayHit& hit, const host::Bullet& bullet) override;

private:
    /// `fishpath`, or the escape path of the creature's arrow receiver.
    [[nodiscard]] host::Handle<host::WaypointPath> escapePathOf(host::SceneObject& creature) const;

    host::Handle<host::PathFollower> obj;
};

}  // namespace game
