#pragma once
// A particle emitter (wake, splash, blood, muzzle flash): emitting or not.

#include <string>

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

    void setEmitting(bool on) { m_emitting = on; }
    [[nodiscard]] bool isEmitting() const { return m_emitting; }
    /// One burst of `count` particles now.
    void emit(int count) { m_burst += count; }
    [[nodiscard]] int pendingBurst() const { return m_burst; }

    void onFirstFrame() override {
        if (emitOnStart) m_emitting = true;
    }

    static void describe(TypeBuilder<ParticleEmitter>& t) {
        t.field("emitOnStart", &ParticleEmitter::emitOnStart);
        t.field("rate", &ParticleEmitter::rate);
        t.field("lifetime", &ParticleEmitter::lifetime);
        t.field("color", &ParticleEmitter::color);
    }

private:
    bool m_emitting = false;
    int m_burst = 0;
};

}  // namespace host
