// The renderer's particles: emitters spawn them, game time moves them, billboards draw them.

#include "host/render/renderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>

#include "host/render/detail/shaders.h"
#include "host/render/detail/stream_buffer.h"
#include "host/render/draw_lists.h"
#include "host/render/particle_emitter.h"
#include "host/scene/scene_object.h"
#include "host/scene/services.h"
#include "host/time/clock.h"

namespace host {

using detail::at;
using detail::setLook;

// Moves and ages the living particles, drops the expired ones, then lets the emitters spawn.
// Because spawning comes last, a new particle starts at its emitter with age 0 and first moves on
// the next update.
void Renderer::updateParticles(Services& services) {
    const float dt = services.clock().deltaTime();
    for (Particle& p : m_particles) {
        p.age += dt;
        p.velocity.y -= p.gravity * dt;
        // Dividing by 1 + 1.5 dt keeps the factor above 0, so even a long frame slows a particle
        // without reversing it. A dt of 0.1 leaves about 87% of the velocity.
        p.velocity *= 1.0f / (1.0f + dt * 1.5f);  // air and water slow them
        p.position += p.velocity * dt;
    }
    std::erase_if(m_particles, [](const Particle& p) { return p.age >= p.lifetime; });

    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (auto& [emitter, state] : m_emitters) state.seen = false;
    // Every listed emitter hands over its burst, on or off: a burst asked for is never kept
    // for later.
    for (const Handle<ParticleEmitter>& h : services.drawLists().emitters().entries()) {
        ParticleEmitter* e = h.get();
        if (!e) continue;
        SceneObject& o = e->object();
        EmitterState& state = m_emitters[e];
        state.seen = true;
        int count = e->takeBurst();
        if (e->isEmitting() && o.activeInHierarchy() && e->enabled()) {
            // The fraction of a particle left over waits in carry. A rate of 30 with a dt of 0.05
            // adds 1.5: one spawns now and 0.5 stays, so the next update reaches 2.0 and spawns
            // two.
            state.carry += std::max(e->rate, 0.0f) * dt;
            count += static_cast<int>(state.carry);
            state.carry -= std::floor(state.carry);
        }
        // The cap holds per emitter and update; what exceeds it is dropped, because carry already
        // holds only the fraction.
        count = std::min(count, 2000);
        if (count <= 0) continue;
        const glm::vec3 origin = o.transform().position();
        const glm::vec3 up = o.transform().up();
        for (int i = 0; i < count; ++i) {
            const glm::vec3 spread{unit(m_random), unit(m_random), unit(m_random)};
            const glm::vec3 dir = glm::normalize(up + spread * 0.6f + glm::vec3(0, 0.001f, 0));
            // Speed varies between 60% and 100% of the emitter's. The floor on lifetime keeps the
            // division by it in drawParticles away from zero.
            m_particles.push_back({origin, dir * e->speed * (0.6f + 0.4f * std::abs(unit(m_random))), 0.0f,
                                   std::max(e->lifetime, 0.01f), e->size, e->color, e->gravity});
        }
    }
    // State is keyed by emitter pointer, so entries for emitters no longer listed must go before
    // the map holds on to dead components.
    std::erase_if(m_emitters, [](const auto& entry) { return !entry.second.seen; });
}

void Renderer::drawParticles(const View& view) {
    if (m_particles.empty()) return;
    m_particleData.clear();
    for (const Particle& p : m_particles) {
        // Expired particles were removed in updateParticles, so life stays below 1. Over it a
        // particle grows from 0.6 to 1.4 times its size and fades out; halfway it has its plain
        // size and half its alpha.
        const float life = p.age / p.lifetime;
        m_particleData.insert(m_particleData.end(), {p.position.x, p.position.y, p.position.z, p.size * (0.6f + 0.8f * life),
                                                     p.color.r, p.color.g, p.color.b, p.color.a * (1.0f - life)});
    }
    glEnable(GL_DEPTH_TEST);
    // Particles are tested against the models' depth but do not write their own, so overlapping
    // ones blend instead of cutting each other out. The mask is turned back on after the draw,
    // since it also blocks depth clears.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(m_particleProgram);
    setLook(m_particleProgram, view.eye);
    glUniformMatrix4fv(at(m_particleProgram, "uViewProjection"), 1, GL_FALSE, glm::value_ptr(view.viewProjection));
    // The first two columns of the inverse view are the camera's right and up in world space,
    // which the vertex shader uses to turn billboards toward the view.
    const glm::mat4 toWorld = glm::inverse(view.view);
    glUniform3fv(at(m_particleProgram, "uRight"), 1, glm::value_ptr(glm::vec3(toWorld[0])));
    glUniform3fv(at(m_particleProgram, "uUp"), 1, glm::value_ptr(glm::vec3(toWorld[1])));
    m_particleStream->upload(m_particleData.data(), m_particleData.size() * sizeof(float));
    glBindVertexArray(m_particleVao);
    for (int i = 0; i < 2; ++i)  // position and size, then colour, from this frame's buffer
        glVertexAttribPointer(1 + i, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), reinterpret_cast<void*>(i * 4 * sizeof(float)));
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(m_particles.size()));
    ++m_drawCalls;
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

}  // namespace host
