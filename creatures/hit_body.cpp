/*
 * Turns a bullet's strike into a lower health bar, a switch of route and, once the bar is empty, a
 * delayed removal. The collider that was hit leads up the hierarchy to the creature. A struck
 * object tagged "arrow" with no creature above it takes a shorter branch, without the tally or the
 * change of speed. Both branches keep the follower they looked up in obj.
 */
#include "creatures/hit_body.h"

#include "core/health_bar.h"
#include "creatures/animal_destroy.h"
#include "creatures/animal_take_arrow_damage.h"
#include "flow/game_manager.h"
#include "host/app/runtime.h"
#include "host/physics/collider.h"
#include "host/reflect/type_info.h"
#include "host/util/log.h"

namespace game {

namespace {

// The struck object itself when it is the animal, else the nearest one above it.
host::SceneObject* creatureAt(host::SceneObject& struck) {
    for (host::SceneObject* o = &struck; o; o = o->parent())
        if (o->compareTag("Animal")) return o;
    return nullptr;
}

}  // namespace

void Hit_Body::describe(host::TypeBuilder<Hit_Body>& t) {
    t.base<host::HitReceiver>();
    t.field("fishpath", &Hit_Body::fishpath);
    t.field("healthImage", &Hit_Body::healthImage);
}

host::Handle<host::WaypointPath> Hit_Body::escapePathOf(host::SceneObject& creature) const {
    // The first source present wins: with an AnimalDestroy on the creature its path is returned
    // even when unset, and AnimalTakeArrowDamage is not asked.
    if (fishpath) return fishpath;
    if (const auto* arrows = creature.getComponent<AnimalDestroy>()) return arrows->fishpath;
    if (const auto* arrows = creature.getComponent<AnimalTakeArrowDamage>()) return arrows->fishPath;
    return {};
}

void Hit_Body::onBulletHit(const host::RayHit& hit, const host::Bullet& bullet) {
    host::Collider* collider = hit.collider.get();
    if (!collider) return;
    host::SceneObject& struck = collider->object();
    host::SceneObject* creature = creatureAt(struck);
    host::log(creature ? creature->tag() : struck.tag());
    const float step = kStep * bullet.damage;

    if (creature) {
        // Counted before the bar is looked at, so a hit on a creature without a health image still
        // adds to the tally.
        GameManager::tallyHit();
        obj = creature->getComponent<host::PathFollower>();
        if (host::Image* bar = healthImage.get()) {
            damage(*bar, step);
            if (bar->fillAmount() == 0.0f) runtime().remove(*creature, 0.3f);
        }
        switchToEscapePath(obj.get(), escapePathOf(*creature));
        if (host::PathFollower* follower = obj.get()) follower->changeSpeed(5.0f);
    } else if (struck.compareTag("arrow")) {
        obj = struck.getComponent<host::PathFollower>();
        host::Image* bar = healthImage.get();
        if (bar) damage(*bar, step);
        host::log("arow Enter");
        if (bar && bar->fillAmount() == 0.0f) runtime().remove(struck, 0.3f);
        // Only the receiver's own fishpath serves here, as there is no creature to borrow one
        // from.
        switchToEscapePath(obj.get(), fishpath);
    }
}

}  // namespace game
