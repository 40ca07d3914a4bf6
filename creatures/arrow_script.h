#pragma once
// One arrow in flight on a ballistic path, testing each stretch with a ray so it cannot pass
// through thin bodies. A hit leaves it at the hit point, collectable, with a hit sound; a
// struck rigid body is pushed and carries it along. Any trigger contact removes it, and so
// does flying out of reach or sinking below the sea floor; a removed arrow takes its anchor.

#include <limits>
#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "host/physics/layer_mask.h"
#include "host/physics/physics_world.h"
#include "host/scene/component.h"
#include "host/scene/handle.h"
#include "host/scene/scene_object.h"
#include "onfoot/trigger.h"

namespace host {
class Collider;
template <class T>
class TypeBuilder;
}  // namespace host

namespace game {

class ArrowScript : public host::Component {
public:
    /// Layers the flight ray tests.
    host::LayerMask layerMask;
    /// Played at volume scale 0.3 on the arrow's own audio source.
    std::string soundHit;
    /// The arrow's pick-up spot, activated by the first ray hit.
    host::Handle<Trigger> trigger;
    /// Launch speed, units per second.
    float speed = 0.0f;
    /// The part of the arrow turned to face the flight direction.
    host::Handle<host::SceneObject> arrowRotation;
    /// Size of the push given to a struck rigid body.
    float forceToApply = 0.0f;
    /// Downward acceleration, units per second squared.
    float arrowGravity = 0.0f;
    /// Distance from the launch point at which a flying arrow is removed; 0 for no limit.
    float maxRange = 0.0f;
    /// World height below which a flying arrow is removed; no limit unless set.
    float seaFloor = -std::numeric_limits<float>::infinity();

    void onFirstFrame() override;
    void onFrame() override;
    void onTriggerBegin(host::Collider& other) override;
    /// Also the moment of the arrow's removal, by whoever asks for it (a pick-up too).
    void onDisabled() override;

    static void describe(host::TypeBuilder<ArrowScript>& t);

private:
    void fly(float dt);
    void onRayHit(const host::RayHit& struck, glm::vec3 direction);
    void playHitSound();
    /// The arrow and its anchor go at the end of the frame.
    void removeArrow();
    [[nodiscard]] bool outOfReach() const;

    /// Units per second.
    glm::vec3 velocity{0.0f};
    /// Where the arrow moves to this frame.
    glm::vec3 newPos{0.0f};
    /// The arrow's position before its latest move.
    glm::vec3 oldPos{0.0f};
    /// Pinned to a rigid body: the arrow follows `follow`.
    bool hasHit = false;
    /// Came to rest on a body without a rigid body: the flight is over.
    bool stopped = false;
    std::optional<host::RayHit> hit;
    /// Anchor at the hit point, a child of the struck body.
    host::Handle<host::SceneObject> follow;
    /// Where the flight began.
    glm::vec3 launchPos{0.0f};
};

}  // namespace game
