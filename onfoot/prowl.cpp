/*
 * Steers the Enemy on the same object in a two-state cycle by writing its fields. While the Enemy
 * chases as an attacker, a set isAttacking starts a retreat through backOffFrom; distance or a
 * time limit then makes it an attacker again. An empty health bar ends the cycle for good.
 */
#include "onfoot/prowl.h"

#include <cmath>

#include "creatures/enemy.h"
#include "host/app/runtime.h"
#include "host/reflect/type_info.h"
#include "host/util/log.h"

namespace game {

namespace {

// Height is left out, so a target on a ledge counts as no farther away.
float flatDistance(glm::vec3 a, glm::vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

}  // namespace

void Prowl::describe(host::TypeBuilder<Prowl>& t) {
    t.field("backOff", &Prowl::backOff);
    t.field("retreatSeconds", &Prowl::retreatSeconds);
    t.field("healthImage", &Prowl::healthImage);
}

void Prowl::onFirstFrame() {
    m_enemy = object().getComponent<Enemy>();
    if (!m_enemy) host::log("Prowl on " + object().path() + " has no Enemy; it does nothing");
}

void Prowl::onFrame() {
    Enemy* enemy = m_enemy.get();
    if (!enemy || !enemy->isAlive) return;

    // Down for good: the knock-down clip plays until the creature is removed.
    if (const host::Image* bar = healthImage.get(); bar && bar->fillAmount() <= 0.0f) {
        runtime().sendToObject(object(), "getHit");
        // Makes later frames return at the top, so "getHit" is sent once.
        enemy->isAlive = false;
        return;
    }
    const host::SceneObject* target = enemy->targetAttack.get();
    if (!target) return;
    const glm::vec3 at = target->transform().position();

    if (!m_backingOff) {
        if (enemy->isAttacking) backOffFrom(*enemy, at);
        return;
    }
    const bool farEnough = flatDistance(object().transform().position(), at) >= backOff;
    if (farEnough || runtime().clock().gameTime() >= m_turnAt) {
        m_backingOff = false;
        // Left set, this flag would start another retreat on the next frame.
        enemy->isAttacking = false;
        enemy->behavior = Enemy::Behavior::attacker;
    }
}

// Walks away along the line from the target through the creature, to a point past `backOff`.
void Prowl::backOffFrom(Enemy& enemy, glm::vec3 target) {
    glm::vec3 away = object().transform().position() - target;
    away.y = 0.0f;
    const float length = glm::length(away);
    // Almost on top of the target there is no direction to normalise, so the creature retreats
    // opposite to its facing.
    away = length > 1e-3f ? away / length : object().transform().forward() * -1.0f;
    enemy.behavior = Enemy::Behavior::walker;
    // Aims 2 units past the turning distance: with backOff 7 the goal lies 9 units out, and the
    // turn comes at 7, before the creature arrives.
    enemy.targetPosition = target + away * (backOff + 2.0f);
    m_backingOff = true;
    m_turnAt = runtime().clock().gameTime() + retreatSeconds;
}

}  // namespace game
