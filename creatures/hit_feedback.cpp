#include "creatures/hit_feedback.h"

#include <glm/gtc/quaternion.hpp>

#include "host/app/runtime.h"
#include "host/physics/collider.h"
#include "host/reflect/type_info.h"
#include "host/render/mesh_renderer.h"
#include "host/scene/scene_object.h"

namespace game {

void HitSplash::describe(host::TypeBuilder<HitSplash>& t) { t.field("effect", &HitSplash::effect); }

// The splash sprays out of the face of the touch volume the arrow went through (the
// effect's emitter throws along its up), so a shot into a flank splashes sideways.
void HitSplash::onTriggerBegin(host::Collider& other) {
    if (effect.empty() || !other.object().compareTag("arrow")) return;
    const glm::vec3 strike = other.object().transform().position();
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    glm::vec3 normal = up;
    if (const host::Collider* volume = object().getComponent<host::Collider>()) {
        const host::Bounds b = volume->bounds();
        const glm::vec3 half = glm::max(b.size() * 0.5f, glm::vec3(1e-3f));
        const glm::vec3 p = (strike - b.center()) / half;
        const glm::vec3 a = glm::abs(p);
        const int axis = a.x >= a.y && a.x >= a.z ? 0 : (a.y >= a.z ? 1 : 2);
        normal = glm::vec3(0.0f);
        normal[axis] = p[axis] < 0.0f ? -1.0f : 1.0f;
    }
    (void)runtime().instantiate(effect, strike, glm::quat(up, normal));
}

void DeathEffect::describe(host::TypeBuilder<DeathEffect>& t) {
    t.field("healthImage", &DeathEffect::healthImage);
    t.field("effect", &DeathEffect::effect);
    t.field("sinkSpeed", &DeathEffect::sinkSpeed);
}

// Only the drawn children move: the colliders stay put, so the last moments of an animal
// count for bites exactly as before.
void DeathEffect::onFrame() {
    if (!m_dead) {
        const host::Image* bar = healthImage.get();
        if (!bar || bar->fillAmount() > 0.0f) return;
        m_dead = true;
        if (!effect.empty()) (void)runtime().instantiate(effect, object().transform().position());
    }
    const float drop = sinkSpeed * runtime().clock().deltaTime();
    for (const auto& child : object().children()) {
        if (!child->getComponent<host::MeshRenderer>()) continue;
        host::Transform& t = child->transform();
        t.setLocalPosition(t.localPosition() - glm::vec3(0.0f, drop, 0.0f));
    }
}

}  // namespace game
