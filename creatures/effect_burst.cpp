/*
 * On the first frame gives each emitter on the object the full count, so two emitters at 24 throw
 * 48 particles, then schedules the object's removal, with lifetime counted from that frame.
 */
#include "creatures/effect_burst.h"

#include "host/app/runtime.h"
#include "host/audio/audio_source.h"
#include "host/reflect/type_info.h"
#include "host/render/particle_emitter.h"

namespace game {

void EffectBurst::describe(host::TypeBuilder<EffectBurst>& t) {
    t.field("count", &EffectBurst::count);
    t.field("lifetime", &EffectBurst::lifetime);
}

void EffectBurst::onFirstFrame() {
    for (host::ParticleEmitter* emitter : object().getComponents<host::ParticleEmitter>()) emitter->emit(count);
    if (host::AudioSource* sound = object().getComponent<host::AudioSource>()) sound->play();
    runtime().remove(object(), lifetime);
}

}  // namespace game
