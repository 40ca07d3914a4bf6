#include "host/kits/gun.h"

#include "host/audio/audio_source.h"
#include "host/input/input.h"
#include "host/physics/collider.h"
#include "host/physics/physics_world.h"
#include "host/scene/scene_object.h"
#include "host/scene/services.h"
#include "host/time/clock.h"

namespace host {

std::optional<RayHit> Gun::pullTrigger() {
    const double now = services().clock().gameTime();
    if (now < m_nextShotAt || ammunition == 0) return std::nullopt;
    m_nextShotAt = now + (rateOfFire > 0.0f ? 1.0 / rateOfFire : 0.0);
    if (ammunition > 0) --ammunition;
    ++m_shots;
    if (ParticleEmitter* flash = muzzleFlash.get()) flash->emit(1);
    if (!shotSound.empty())
        if (AudioSource* source = object().getComponent<AudioSource>()) source->playOneShot(shotSound);

    Bullet bullet{this, object().transform().position(), object().transform().forward(), damage};
    std::optional<RayHit> hit = services().physics().raycast(bullet.origin, bullet.direction, range, hitMask);
    if (!hit) return hit;
    // The receiver sits on the struck collider's own object.
    if (Collider* collider = hit->collider.get())
        if (auto* receiver = collider->object().getComponent<HitReceiver>()) receiver->receiveHit(*hit, bullet);
    return hit;
}

void Gun::onFrame() {
    if (!fireButton.empty() && services().input().button(fireButton)) (void)pullTrigger();
}

void Gun::describe(TypeBuilder<Gun>& t) {
    t.field("rateOfFire", &Gun::rateOfFire);
    t.field("range", &Gun::range);
    t.field("ammunition", &Gun::ammunition);
    t.field("damage", &Gun::damage);
    t.field("hitMask", &Gun::hitMask);
    t.field("fireButton", &Gun::fireButton);
    t.field("muzzleFlash", &Gun::muzzleFlash);
    t.field("shotSound", &Gun::shotSound);
}

}  // namespace host
