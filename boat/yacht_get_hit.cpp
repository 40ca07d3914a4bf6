#include "boat/yacht_get_hit.h"

#include "core/health_bar.h"
#include "core/panels.h"
#include "flow/game_manager.h"
#include "host/app/runtime.h"
#include "host/physics/collider.h"
#include "host/physics/rigid_body.h"
#include "host/reflect/type_info.h"

namespace game {

void YachtGetHit::describe(host::TypeBuilder<YachtGetHit>& t) {
    t.field("anim", &YachtGetHit::anim);
    t.field("HealthBar", &YachtGetHit::HealthBar);
    t.field("GameplaySound", &YachtGetHit::GameplaySound);
    t.field("seaFloorDepth", &YachtGetHit::seaFloorDepth);
}

void YachtGetHit::onTriggerStay(host::Collider& other) {
    if (!other.object().compareTag("Animal")) return;
    if (host::Animator* a = anim.get()) {
        a->setBool("isJerked", true);
        a->setBool("isIdle", false);
    }
}

// Any body leaving calms the yacht; another animal still pressing on it jerks it again at
// the next physics step.
void YachtGetHit::onTriggerEnd(host::Collider& /*other*/) {
    if (host::Animator* a = anim.get()) {
        a->setBool("isJerked", false);
        a->setBool("isIdle", true);
    }
}

void YachtGetHit::onTriggerBegin(host::Collider& other) {
    if (!other.object().compareTag("Animal")) return;
    if (host::Image* bar = HealthBar.get()) damage(*bar, 0.02f);
}

// A further sinking starts in every frame the bar stays empty; they all do the same, and
// the match controller acts on the first outcome call alone.
void YachtGetHit::onFrame() {
    const host::Image* bar = HealthBar.get();
    if (bar && bar->fillAmount() <= 0.0f) startRoutine(DestroyShip());
    // Physics would carry the wreck down to the world's limit. It stays until its sinking has
    // ended the match, though: its removal ends that routine too.
    if (m_sinkWaitOver && object().transform().position().y < *m_seaFloor) runtime().remove(object());
}

host::Routine YachtGetHit::DestroyShip() {
    if (host::RigidBody* body = object().getComponent<host::RigidBody>(); body && body->kinematic())
        body->setKinematic(false);
    if (!m_seaFloor) m_seaFloor = object().transform().position().y - seaFloorDepth;
    co_await host::seconds(5.0);
    m_sinkWaitOver = true;
    // Without a registered match controller there is no match to end, and the sound plays on.
    GameManager* match = GameManager::instance.get();
    if (!match) co_return;
    match->GameOver();
    hide(GameplaySound);
}

}  // namespace game
