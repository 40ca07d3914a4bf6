#pragma once
// A particle emitter (wake, splash, blood, muzzle flash): emitting or not.

#include <string>
#include <utility>

#include "host/reflect/type_info.h"
#include "host/scene/component.h"

namespace host {

class ParticleEmitter : public Component {
public:
    bool emitOnStart = false;
    /// Particles per second while emitting.
    float rate = 30.0f;
    /// Particle lifetime, seconds.
    float lifetime = 1.0f;
    glm::vec4 color{1.0f};
    /// Start speed of a particle, metres per second, in a cone around the object's up.
    float speed = 1.5f;
    /// Width of a particle's billboard, metres.
    float size = 0.4f;
    /// Downward pull, metres per second squared (splashes and blood fall back).
    float gravity = 0.0f;

    void setEmitting(bool on) { m_emitting = on; }
    [[nodiscard]] bool isEmitting() const { return m_emitting; }
    /// One burst of `count` particles now.
    void emit(int count) { m_burst += count; }
    [[nodiscard]] int pendingBurst() const { return m_burst; }
    /// The renderer takes the pending burst once it has spawned it.
    int takeBurst() { return std::exchange(m_burst, 0); }

    void onFirstFrame() override {
        if (emitOnStart) m_emitting = true;
    }

    static void describe(TypeBuilder<ParticleEmitter>& t) {
        t.field("emitOnStart", &ParticleEmitter::emitOnStart);
        t.field("rate", &ParticleEmitter::rate);
        t.field("lifetime", &ParticleEmitter::lifetime);
        t.field("color", &ParticleEmitter::color);
        t.field("speed", &ParticleEmitter::speed);
        t.field("size", &ParticleEmitter::size);
        t.field("gravity", &ParticleEmitter::gravity);
    }

private:
    bool m_emitting = false;
    int m_burst = 0;
};

}  // namespace host
