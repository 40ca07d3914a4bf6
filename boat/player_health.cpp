#include "boat/player_health.h"

#include "core/health_bar.h"
#include "core/panels.h"
#include "flow/game_manager.h"
#include "host/physics/collider.h"
#include "host/reflect/type_info.h"

namespace game {

void PlayerHealth::describe(host::TypeBuilder<PlayerHealth>& t) {
    t.field("Healthbar", &PlayerHealth::Healthbar);
    t.field("hitEffect", &PlayerHealth::hitEffect);
    t.field("Gameplaysound", &PlayerHealth::Gameplaysound);
    t.field("fallDamageScale", &PlayerHealth::fallDamageScale);
    t.operation("PlayerDamage", &PlayerHealth::PlayerDamage);
}

void PlayerHealth::onFirstFrame() {
    if (host::Image* flash = hitEffect.get()) flash->crossFadeAlpha(0.0f, 0.0f, true);
}

// The flash fades in real time, so it shows even while the game is paused.
void PlayerHealth::onTriggerBegin(host::Collider& other) {
    if (!other.object().compareTag("Animal")) return;
    if (host::Image* bar = Healthbar.get()) damage(*bar, 0.1f);
    flash();
}

void PlayerHealth::PlayerDamage(float points) {
    if (points <= 0.0f) return;
    if (host::Image* bar = Healthbar.get()) damage(*bar, points * fallDamageScale);
    flash();
}

void PlayerHealth::flash() {
    if (host::Image* image = hitEffect.get()) image->crossFadeAlpha(1.0f, 1.0f, true);
    startRoutine(RemoveEffect());
}

// Each contact has its own; an earlier one may start fading out a later contact's flash.
host::Routine PlayerHealth::RemoveEffect() {
    co_await host::seconds(1.0);
    if (host::Image* flash = hitEffect.get()) flash->crossFadeAlpha(0.0f, 2.0f, true);
}

// Repeats in every frame the bar is empty; the match controller acts on the first call.
void PlayerHealth::onFrame() {
    const host::Image* bar = Healthbar.get();
    if (!bar || bar->fillAmount() > 0.0f) return;
    // Without a registered match controller there is no match to end, and the sound plays on.
    GameManager* match = GameManager::instance.get();
    if (!match) return;
    match->GameOver();
    hide(Gameplaysound);
}

}  // namespace game
