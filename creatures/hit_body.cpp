#include "creatures/hit_body.h"

#include "core/health_bar.h"
#include "creatures/animal_destroy.h"
#include "host/app/runtime.h"
#include "host/physics/collider.h"
#include "host/reflect/type_info.h"
#include "host/util/log.h"

namespace game {

void Hit_Body::describe(host::TypeBuilder<Hit_Body>& t) {
    t.base<host::HitReceiver>();
    t.field("fishpath", &Hit_Body::fishpath);
    t.field("healthImage", &Hit_Body::healthImage);
}

void Hit_Body::onBulletHit(const host::RayHit& hit, const host::Bullet& /*bullet*/) {
    host::Collider* collider = hit.collider.get();
    if (!collider) return;
    host::SceneObject& struck = collider->object();
    host::log(struck.tag());

    if (struck.compareTag("Animal")) {
        obj = struck.getComponent<host::PathFollower>();
        if (host::Image* bar = healthImage.get()) {
            damage(*bar, 0.5f);
            if (bar->fillAmount() == 0.0f) runtime().remove(struck, 0.3f);
        }
        switchToEscapePath(obj.get(), fishpath);
        // The kit delivers the hit to the receiver on the struck object: the same follower.
        if (auto* follower = object().getComponent<host::PathFollower>()) follower->changeSpeed(5.0f);
    } else if (struck.compareTag("arrow")) {
        obj = struck.getComponent<host::PathFollower>();
        host::Image* bar = healthImage.get();
        if (bar) damage(*bar, 0.5f);
        host::log("arow Enter");
        if (bar && bar->fillAmount() == 0.0f) runtime().remove(struck, 0.3f);
        switchToEscapePath(obj.get(), fishpath);
    }
}

}  // namespace game
