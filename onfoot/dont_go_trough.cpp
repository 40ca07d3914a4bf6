#include "onfoot/dont_go_trough.h"

#include <algorithm>
#include <cmath>

#include "host/app/runtime.h"
#include "host/physics/collider.h"
#include "host/reflect/type_info.h"
#include "host/scene/scene_object.h"
#include "host/util/log.h"

namespace game {

void DontGoTrough::describe(host::TypeBuilder<DontGoTrough>& t) {
    t.field("layerMask", &DontGoTrough::layerMask);
    t.field("skinWidth", &DontGoTrough::skinWidth);
}

// Set up on the first frame rather than at creation: by then every collider of the object is
// in the physics world whatever order the scene lists them in, and no physics step has run.
void DontGoTrough::onFirstFrame() {
    myRigidbody = object().getComponent<host::RigidBody>();
    if (!myRigidbody) host::log("DontGoTrough on " + object().path() + " has no RigidBody; it corrects nothing");
    previousPosition = object().transform().position();

    // Without a collider the body has no extent, and any movement is tested.
    glm::vec3 extents(0.0f);
    if (const host::Collider* shape = object().getComponent<host::Collider>()) extents = shape->bounds().size() * 0.5f;
    minimumExtent = std::min({extents.x, extents.y, extents.z});
    partialExtent = minimumExtent * (1.0f - skinWidth);
    sqrMinimumExtent = minimumExtent * minimumExtent;
}

void DontGoTrough::onPhysicsStep() {
    if (!myRigidbody) return;
    host::Transform& placement = object().transform();
    const glm::vec3 movement = placement.position() - previousPosition;
    const float sqrMovement = glm::dot(movement, movement);
    if (sqrMovement > sqrMinimumExtent) {
        const float distance = std::sqrt(sqrMovement);
        const glm::vec3 direction = movement / distance;
        // The path ends inside the body's own shape: striking that is no obstacle (its own
        // layer may well be on the mask), and whatever lies before it is struck first.
        const auto hit = runtime().physics().raycast(previousPosition, direction, distance, layerMask);
        if (hit && !(hit->rigidBody == myRigidbody)) placement.setPosition(hit->point - direction * partialExtent);
    }
    previousPosition = placement.position();
}

}  // namespace game
