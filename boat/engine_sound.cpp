#include "boat/engine_sound.h"

#include <algorithm>

#include "boat/ship_controller.h"
#include "host/app/runtime.h"
#include "host/reflect/type_info.h"

namespace game {

void EngineSound::describe(host::TypeBuilder<EngineSound>& t) {
    t.field("idleVolume", &EngineSound::idleVolume);
    t.field("fullVolume", &EngineSound::fullVolume);
    t.field("fadeSeconds", &EngineSound::fadeSeconds);
}

void EngineSound::afterFrame() {
    ShipController* boat = ShipController::Find(&object());
    host::AudioSource* motor = boat ? boat->BoatEngine.get() : nullptr;
    if (!motor) return;

    const float target = wanted(*boat);
    const float step = runtime().clock().realDeltaTime() * fullVolume / std::max(fadeSeconds, 0.01f);
    m_volume = m_volume < target ? std::min(m_volume + step, target) : std::max(m_volume - step, target);
    motor->setVolume(m_volume);

    // Faded out it stops, so that a resting boat costs the mix nothing; it starts from the
    // loop's beginning when the boat moves off.
    if (m_volume <= 0.0f) {
        if (motor->isClipPlaying()) motor->stop();
    } else if (!motor->isClipPlaying()) {
        motor->play();
    }
}

float EngineSound::wanted(const ShipController& boat) const {
    // The boat cannot sail: the game is paused, its controller is off, or its controls are
    // put away (the pause or a result panel took over).
    if (runtime().clock().timeScale() <= 0.0f || !boat.isActiveAndEnabled()) return 0.0f;
    if (const host::Slider* lever = boat.Throttle.get(); lever && !lever->object().activeInHierarchy()) return 0.0f;

    // An opening throttle is heard before the boat has gathered speed.
    const float drive = std::min(std::max(boat.speed(), boat.input().y), 1.0f);
    if (drive < kRest) return 0.0f;
    return idleVolume + (fullVolume - idleVolume) * drive;
}

}  // namespace game
