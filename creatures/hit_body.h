#pragma once
// A creature's body as a target of the gun kit: the kit plays the hit sound and leaves the
// decay effect, then each bullet takes 0.5 off the creature's health bar and sends it onto
// its escape path; once the bar reads exactly 0 the struck object is removed 0.3 s later.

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

    static void describe(host::TypeBuilder<Hit_Body>& t);

protected:
    /// The game's part of a hit; the kit has already played the sound and placed the effect.
    void onBulletHit(const host::RayHit& hit, const host::Bullet& bullet) override;

private:
    host::Handle<host::PathFollower> obj;
};

}  // namespace game
