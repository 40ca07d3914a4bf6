/*
 * Works out in afterFrame which world point the player is aiming at, and turns the bow and the
 * chosen gun toward it. aimRay makes a ray through the crosshair; a raycast and then animalOnRay
 * look for an animal, whose centre takes precedence over the surface hit, the sea plane and, last,
 * a point at full reach. The result is kept in m_aim, and track must refresh the animal's velocity
 * before turnBow uses it. The bow allows for drop and movement, while the gun points straight at
 * m_aim.
 */
#include "creatures/weapon_aim.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/gtc/quaternion.hpp>

#include "creatures/bow_script.h"
#include "creatures/crosshair_simple.h"
#include "flow/gun_select.h"
#include "host/app/runtime.h"
#include "host/physics/collider.h"
#include "host/reflect/type_info.h"
#include "host/render/camera.h"

namespace game {

namespace {

const glm::vec3 kUp(0.0f, 1.0f, 0.0f);

// A rotation whose forward (+z) points along `direction`; straight up or down keeps `current`.
glm::quat facing(glm::vec3 direction, glm::quat current) {
    // Along the up axis the cross product vanishes, and a look rotation would have no defined
    // roll.
    if (glm::length(glm::cross(direction, kUp)) < 1e-4f) return current;
    // quatLookAt turns -z onto its argument, so passing the negated direction brings +z onto the
    // wanted one.
    return glm::quatLookAt(-direction, kUp);
}

// The middle of an animal's body: its own collider's bounds, or its origin without one.
glm::vec3 centreOf(const host::SceneObject& animal) {
    if (const auto* body = animal.getComponent<host::Collider>()) {
        const host::Bounds b = body->bounds();
        // Bounds without any extent are passed over in favour of the origin.
        if (glm::length(b.size()) > 0.0f) return b.center();
    }
    return animal.transform().position();
}

// The struck object itself when it is an animal, else the nearest animal above it.
host::SceneObject* animalAbove(host::SceneObject* o) {
    for (; o; o = o->parent())
        if (o->compareTag("Animal")) return o;
    return nullptr;
}

}  // namespace

glm::vec3 ballisticDirection(glm::vec3 from, glm::vec3 to, float speed, float gravity) {
    const glm::vec3 d = to - from;
    const glm::vec2 across(d.x, d.z);
    const float flat = glm::length(across);
    // Keeps flat from being zero in the divisions below. A target straight above or below gets a
    // straight shot, and coinciding points give up.
    if (flat < 1e-4f) return glm::length(d) > 0.0f ? glm::normalize(d) : kUp;
    if (gravity <= 0.0f || speed <= 0.0f) return glm::normalize(d);
    const float v2 = speed * speed;
    const float disc = v2 * v2 - gravity * (gravity * flat * flat + 2.0f * d.y * v2);
    // Of the two pitches that reach the target this is the flatter one. With speed 20, gravity 10
    // and a level target 20 away, disc is 120000 and the pitch 15 degrees. At 50 away disc is
    // negative, no pitch reaches, and 45 degrees is used instead.
    const float pitch = disc < 0.0f ? glm::radians(45.0f) : std::atan((v2 - std::sqrt(disc)) / (gravity * flat));
    const glm::vec2 heading = across / flat;
    return glm::normalize(glm::vec3(heading.x * std::cos(pitch), std::sin(pitch), heading.y * std::cos(pitch)));
}

void WeaponAim::describe(host::TypeBuilder<WeaponAim>& t) {
    t.field("crosshair", &WeaponAim::crosshair);
    t.field("bow", &WeaponAim::bow);
    t.field("guns", &WeaponAim::guns);
    t.field("aimMask", &WeaponAim::aimMask);
    t.field("reach", &WeaponAim::reach);
    t.field("seaLevel", &WeaponAim::seaLevel);
    t.field("assistAngle", &WeaponAim::assistAngle);
    t.field("arrowSpeed", &WeaponAim::arrowSpeed);
    t.field("arrowGravity", &WeaponAim::arrowGravity);
}

void WeaponAim::aimRay(glm::vec3& origin, glm::vec3& direction) const {
    const host::Gui& gui = runtime().gui();
    const int w = std::max(gui.screenWidth(), 1), h = std::max(gui.screenHeight(), 1);
    const CrosshairSimple* mark = crosshair.get();
    const glm::vec2 p = mark ? mark->aimPoint(w, h) : glm::vec2(static_cast<float>(w), static_cast<float>(h)) * 0.5f;
    const host::Camera* lens = object().getComponent<host::Camera>();
    const float fov = lens ? std::clamp(lens->fieldOfView, 1.0f, 179.0f) : 60.0f;
    // Half the view's height at one unit ahead, about 0.577 for 60 degrees. On a 1280x720 screen a
    // mark at the right edge, halfway up, then gives x of about 1.026 and y of 0.
    const float tanHalf = std::tan(glm::radians(fov) * 0.5f);
    // The renderer's projection: +x right, +y up, looking along +z.
    const float x = (2.0f * p.x / static_cast<float>(w) - 1.0f) * tanHalf * static_cast<float>(w) / static_cast<float>(h);
    const float y = (1.0f - 2.0f * p.y / static_cast<float>(h)) * tanHalf;
    const host::Transform& eye = object().transform();
    origin = eye.position();
    direction = glm::normalize(eye.rotation() * glm::vec3(x, y, 1.0f));
}

host::SceneObject* WeaponAim::animalOnRay(glm::vec3 origin, glm::vec3 direction, float clearDistance) const {
    host::SceneObject* best = nullptr;
    // Starting at the limit makes the test below both the cone check and the search for the
    // smallest angle. A negative assistAngle acts as zero.
    float bestAngle = glm::radians(std::max(assistAngle, 0.0f));
    runtime().forEachObject([&](host::SceneObject& o) {
        if (!o.compareTag("Animal") || !o.activeInHierarchy()) return;
        const glm::vec3 to = centreOf(o) - origin;
        const float distance = glm::length(to);
        // clearDistance is where the ray struck something, so an animal whose centre lies farther
        // off than that is not picked.
        if (distance <= 0.0f || distance > std::min(reach, clearDistance)) return;
        // Rounding can push the dot product just past 1, where acos would return NaN.
        const float angle = std::acos(std::clamp(glm::dot(to / distance, direction), -1.0f, 1.0f));
        if (angle <= bestAngle) {
            bestAngle = angle;
            best = &o;
        }
    });
    return best;
}

void WeaponAim::afterFrame() {
    glm::vec3 origin, direction;
    aimRay(origin, direction);

    const auto hit = runtime().physics().raycast(origin, direction, reach, aimMask);
    host::SceneObject* animal = hit ? animalAbove(hit->object.get()) : nullptr;
    if (!animal) animal = animalOnRay(origin, direction, hit ? hit->distance : std::numeric_limits<float>::max());

    if (animal) {
        m_aim = centreOf(*animal);
    } else if (hit) {
        m_aim = hit->point;
    } else if (const float down = -direction.y; down > 1e-4f && (origin.y - seaLevel) / down <= reach) {
        // The direction has unit length, so height over descent is the distance along the ray: 10
        // above the sea with down at 0.5 gives 20.
        m_aim = origin + direction * ((origin.y - seaLevel) / down);
    } else {
        m_aim = origin + direction * reach;
    }
    track(animal, runtime().clock().deltaTime());
    turnBow();
    turnGun();
}

void WeaponAim::track(host::SceneObject* animal, float dt) {
    const bool same = animal && animal == m_animal.get();
    const glm::vec3 at = animal ? centreOf(*animal) : glm::vec3(0.0f);
    // Without elapsed time the old velocity stays, as the division needs dt above zero. From rest,
    // an animal moving at a steady 4 reads as 1, 1.75 and then about 2.31.
    if (same && dt > 0.0f) {
        // Smoothed over a few frames: a path's corners should not jerk the lead.
        m_animalVelocity = glm::mix(m_animalVelocity, (at - m_animalAt) / dt, 0.25f);
    } else if (!same) {
        // The jump from one animal's centre to another's is not movement, so a new animal starts
        // without any lead.
        m_animalVelocity = glm::vec3(0.0f);
    }
    m_animalAt = at;
    m_animal = animal ? animal->handle() : host::Handle<host::SceneObject>();
}

void WeaponAim::turnBow() {
    BowScript* b = bow.get();
    if (!b) return;
    host::Transform& holder = b->object().transform();
    const host::SceneObject* launch = b->launchPosition.get();
    // Turning the bow moves its launch point: a second pass settles it.
    for (int pass = 0; pass < 2; ++pass) {
        const glm::vec3 from = launch ? launch->transform().position() : holder.position();
        // Copied afresh from m_aim in each pass, so the lead is not added twice.
        glm::vec3 to = m_aim;
        glm::vec3 dir = ballisticDirection(from, to, arrowSpeed, arrowGravity);
        if (m_animal && arrowSpeed > 0.0f) {
            // Lead a moving animal by the arrow's time of flight.
            const float flat = glm::length(glm::vec2(to.x - from.x, to.z - from.z));
            const float across = arrowSpeed * glm::length(glm::vec2(dir.x, dir.z));
            if (across > 1e-3f) {
                // flat / across is the flight time: 30 away at a horizontal speed of 15 takes 2 s,
                // so an animal moving at 3 is led by 6. The new point then needs its own pitch.
                to += m_animalVelocity * (flat / across);
                dir = ballisticDirection(from, to, arrowSpeed, arrowGravity);
            }
        }
        holder.setRotation(facing(dir, holder.rotation()));
    }
}

void WeaponAim::turnGun() {
    const GunSelect* select = guns.get();
    host::Gun* gun = select ? select->chosenGun() : nullptr;
    if (!gun) return;
    host::Transform& barrel = gun->object().transform();
    const glm::vec3 d = m_aim - barrel.position();
    // A point almost at the barrel's own position gives no usable direction, so the gun keeps its
    // rotation.
    if (glm::length(d) > 1e-3f) barrel.setRotation(facing(glm::normalize(d), barrel.rotation()));
}

}  // namespace game
