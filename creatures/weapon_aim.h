#pragma once
// Points the weapon where the crosshair points. After the camera is placed, a ray from the
// camera through the crosshair finds the aim: the animal or land it meets, else the sea, else
// a point at full reach. An animal close to that ray draws the aim onto itself (a gentle
// assist), led by its movement for an arrow's flight. The bow then turns so that its arrow's
// ballistic path ends on the aim, and the gun that shows turns to face it.

#include <glm/glm.hpp>

#include "host/physics/layer_mask.h"
#include "host/scene/component.h"
#include "host/scene/handle.h"
#include "host/scene/scene_object.h"

namespace host {
template <class T>
class TypeBuilder;
}

namespace game {

class BowScript;
class CrosshairSimple;
class GunSelect;

/// Launch direction (unit) that carries a projectile of `speed` under `gravity` from `from`
/// onto `to` on the lower arc; 45 degrees up toward it when `to` is out of reach.
[[nodiscard]] glm::vec3 ballisticDirection(glm::vec3 from, glm::vec3 to, float speed, float gravity);

class WeaponAim : public host::Component {
public:
    /// The crosshair whose middle the aim goes through; the screen's centre without one.
    host::Handle<CrosshairSimple> crosshair;
    /// Turned so that its launch point sends the arrow onto the aim.
    host::Handle<BowScript> bow;
    /// The gun that shows is turned to face the aim.
    host::Handle<GunSelect> guns;
    /// Layers the aim ray stops at: the animals' hit boxes and the land.
    host::LayerMask aimMask;
    /// Metres along the aim ray at which the aim lies when it meets nothing.
    float reach = 150.0f;
    /// Height of the sea, where an aim ray that meets nothing else stops.
    float seaLevel = 0.0f;
    /// Degrees from the aim ray within which an animal draws the aim onto itself.
    float assistAngle = 3.0f;
    /// The arrow's launch speed and gravity (as the arrow template sets them).
    float arrowSpeed = 40.0f;
    float arrowGravity = 9.81f;

    void afterFrame() override;

    /// Where shots go, as of the end of the latest frame.
    [[nodiscard]] glm::vec3 aimPoint() const { return m_aim; }
    /// The animal the aim is on, or null.
    [[nodiscard]] host::SceneObject* animal() const { return m_animal.get(); }

    static void describe(host::TypeBuilder<WeaponAim>& t);

private:
    /// The ray from the camera through the crosshair: origin and unit direction.
    void aimRay(glm::vec3& origin, glm::vec3& direction) const;
    /// The animal struck by the ray, or the one nearest to it within the assist angle.
    [[nodiscard]] host::SceneObject* animalOnRay(glm::vec3 origin, glm::vec3 direction, float clearDistance) const;
    void track(host::SceneObject* animal, float dt);
    void turnBow();
    void turnGun();

    glm::vec3 m_aim{0.0f};
    host::Handle<host::SceneObject> m_animal;
    /// The animal's centre and its estimated velocity, for the arrow's lead.
    glm::vec3 m_animalAt{0.0f};
    glm::vec3 m_animalVelocity{0.0f};
};

}  // namespace game
