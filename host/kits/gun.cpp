/*
 * Fires rays at a limited rate, counts rounds, reloads and shows the tracer, all timed in game
 * time. onFrame ends a reload that is due and hides the tracer, then calls pullTrigger while the
 * fire button is held. Other code may call pullTrigger directly, so it ends a due reload itself
 * before it checks whether the gun is ready. ammunition includes the loaded rounds, so a reload
 * leaves it unchanged.
 */
#include "host/kits/gun.h"

#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "host/audio/audio_source.h"
#include "host/input/input.h"
#include "host/physics/collider.h"
#include "host/physics/physics_world.h"
#include "host/scene/scene_object.h"
#include "host/scene/services.h"
#include "host/time/clock.h"

namespace host {

// With magazineSize 10 and 3 rounds left, the load is 3.
int Gun::fullLoad() const { return ammunition < 0 ? magazineSize : std::min(magazineSize, ammunition); }

int Gun::roundsLoaded() const {
    if (magazineSize <= 0) return ammunition;
    if (m_reloadEndsAt >= 0.0) return 0;
    // Until the first shot sets m_loaded, the load is worked out from the current fields, so
    // changes to magazineSize or ammunition before then still count.
    return m_loaded < 0 ? fullLoad() : m_loaded;
}

bool Gun::reloading() const { return m_reloadEndsAt >= 0.0; }

float Gun::reloadProgress() const {
    if (!reloading()) return 1.0f;
    const double span = m_reloadEndsAt - m_reloadStartedAt;
    // A reloadTime of 0 gives an empty span, which must not be divided by.
    if (span <= 0.0) return 1.0f;
    const double done = (services().clock().gameTime() - m_reloadStartedAt) / span;
    return static_cast<float>(std::clamp(done, 0.0, 1.0));
}

void Gun::startReload(double now) {
    m_reloadStartedAt = now;
    // A negative reloadTime counts as 0. Even then the magazine stays empty until the next
    // finishReload, from onFrame or pullTrigger.
    m_reloadEndsAt = now + std::max(0.0f, reloadTime);
    if (!reloadSound.empty())
        if (AudioSource* source = object().getComponent<AudioSource>()) source->playOneShot(reloadSound);
}

void Gun::finishReload(double now) {
    if (!reloading() || now < m_reloadEndsAt) return;
    m_reloadEndsAt = -1.0;
    m_loaded = fullLoad();
}

// An empty result means either that no shot was fired or that the shot struck nothing; shotsFired
// rises only when one was fired.
std::optional<RayHit> Gun::pullTrigger() {
    const double now = services().clock().gameTime();
    finishReload(now);
    if (now < m_nextShotAt || ammunition == 0 || reloading()) return std::nullopt;
    if (magazineSize > 0) {
        if (m_loaded < 0) m_loaded = fullLoad();
        --m_loaded;
    }
    // At rateOfFire 5 the next shot may come 0.2 s from now. The wait runs from this shot, so time
    // lost to a late frame is not made up. A rate of 0 or less sets no wait.
    m_nextShotAt = now + (rateOfFire > 0.0f ? 1.0 / rateOfFire : 0.0);
    // A negative count must stay as it is, since it stands for no limit.
    if (ammunition > 0) --ammunition;
    ++m_shots;
    // The last round of a load starts the reload at once, while rounds are left to load.
    if (magazineSize > 0 && m_loaded == 0 && ammunition != 0) startReload(now);
    if (ParticleEmitter* flash = muzzleFlash.get()) flash->emit(std::max(flashParticles, 1));
    if (!shotSound.empty())
        if (AudioSource* source = object().getComponent<AudioSource>()) source->playOneShot(shotSound);

    Bullet bullet{this, object().transform().position(), object().transform().forward(), damage};
    std::optional<RayHit> hit = services().physics().raycast(bullet.origin, bullet.direction, range, hitMask);
    // A miss draws the streak to the end of the range.
    showTracer(hit ? hit->point : bullet.origin + bullet.direction * range, now);
    if (!hit) return hit;
    // The receiver sits on the struck collider's own object.
    if (Collider* collider = hit->collider.get())
        if (auto* receiver = collider->object().getComponent<HitReceiver>()) receiver->receiveHit(*hit, bullet);
    return hit;
}

void Gun::showTracer(glm::vec3 to, double now) {
    SceneObject* streak = tracer.get();
    if (!streak) return;
    const ParticleEmitter* flash = muzzleFlash.get();
    const glm::vec3 from = flash ? flash->object().transform().position() : object().transform().position();
    const glm::vec3 d = to - from;
    const float length = glm::length(d);
    if (length <= 1e-3f) return;
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    Transform& t = streak->transform();
    t.setPosition(from);
    if (glm::length(glm::cross(d, up)) > 1e-4f * length) t.setRotation(glm::quatLookAt(-d / length, up));
    t.setLocalScale({1.0f, 1.0f, length});
    streak->setActive(true);
    m_tracerOffAt = now + tracerTime;
}

void Gun::onFrame() {
    const Clock& clock = services().clock();
    finishReload(clock.gameTime());
    // A new shot moves m_tracerOffAt on, so shots closer together than tracerTime keep the one
    // streak visible.
    if (m_tracerOffAt >= 0.0 && clock.gameTime() >= m_tracerOffAt) {
        m_tracerOffAt = -1.0;
        if (SceneObject* streak = tracer.get()) streak->setActive(false);
    }
    // A stopped game (paused) holds its fire: held input would otherwise shoot once.
    if (clock.timeScale() <= 0.0f) return;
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
    t.field("flashParticles", &Gun::flashParticles);
    t.field("tracer", &Gun::tracer);
    t.field("tracerTime", &Gun::tracerTime);
    t.field("shotSound", &Gun::shotSound);
    t.field("magazineSize", &Gun::magazineSize);
    t.field("reloadTime", &Gun::reloadTime);
    t.field("reloadSound", &Gun::reloadSound);
}

}  // namespace host
