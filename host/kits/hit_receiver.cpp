/*
 * Answers a hit with a sound, a decay effect that is removed after a time, and then the game's
 * onBulletHit. An empty hitSounds or decayEffect drops just that part.
 */
#include "host/kits/hit_receiver.h"

#include "host/audio/audio_source.h"
#include "host/scene/scene_object.h"
#include "host/scene/services.h"

namespace host {

void HitReceiver::receiveHit(const RayHit& hit, const Bullet& bullet) {
    if (!hitSounds.empty()) {
        // With 3 sounds, five hits play 0, 1, 2, 0, 1; m_hits is raised after this, so the first
        // hit plays the first sound.
        const std::string& clip = hitSounds[static_cast<std::size_t>(m_hits) % hitSounds.size()];
        AudioSource* source = object().getComponent<AudioSource>();
        if (!source) source = &object().addComponent<AudioSource>();
        source->playOneShot(clip);
    }
    ++m_hits;
    if (!decayEffect.empty()) {
        const glm::vec3 up(0.0f, 1.0f, 0.0f);
        // A zero normal cannot be normalized, so up replaces it.
        const glm::vec3 n = glm::length(hit.normal) > 0.0f ? glm::normalize(hit.normal) : up;
        const glm::quat facing =
            std::abs(glm::dot(n, up)) > 0.999f ? glm::quat(1, 0, 0, 0) : glm::quatLookAt(-n, up);
        if (SceneObject* effect = services().instantiate(decayEffect, hit.point, facing))
            services().remove(*effect, decayDuration);
    }
    // hitsReceived already includes this hit here.
    onBulletHit(hit, bullet);
}

void HitReceiver::describe(TypeBuilder<HitReceiver>& t) {
    t.field("decayEffect", &HitReceiver::decayEffect);
    t.field("decayDuration", &HitReceiver::decayDuration);
    t.field("hitSounds", &HitReceiver::hitSounds);
}

}  // namespace host
