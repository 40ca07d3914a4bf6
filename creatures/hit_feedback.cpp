#include "creatures/hit_feedback.h"

#include "host/app/runtime.h"
#include "host/physics/collider.h"
#include "host/reflect/type_info.h"
#include "host/render/mesh_renderer.h"
#include "host/scene/scene_object.h"

namespace game {

void HitSplash::describe(host::TypeBuilder<HitSplash>& t) { t.field("effect", &HitSplash::effect); }

void HitSplash::onTriggerBegin(host::Collider& other) {
    if (effect.empty() || !other.object().compareTag("arrow")) return;
    (void)runtime().instantiate(effect, other.object().transform().position());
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
