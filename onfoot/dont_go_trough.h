#pragma once
// Keeps a fast rigid body from passing through thin obstacles: when the body moved farther
// than its smallest half-size in one physics step, a ray along that path finds what it
// skipped, and the body is put back just short of it.

#include <glm/glm.hpp>

#include "host/physics/layer_mask.h"
#include "host/physics/rigid_body.h"
#include "host/scene/component.h"
#include "host/scene/handle.h"

namespace host {
template <class T>
class TypeBuilder;
}

namespace game {

class DontGoTrough : public host::Component {
public:
    /// Layers the path ray tests; an empty mask tests nothing.
    host::LayerMask layerMask;
    /// Fraction of the smallest half-size by which a corrected body stays short of the hit.
    float skinWidth = 0.1f;

    void onFirstFrame() override;
    void onPhysicsStep() override;

    static void describe(host::TypeBuilder<DontGoTrough>& t);

private:
    float minimumExtent = 0.0f;
    float partialExtent = 0.0f;
    float sqrMinimumExtent = 0.0f;
    glm::vec3 previousPosition{0.0f};
    host::Handle<host::RigidBody> myRigidbody;
};

}  // namespace game
