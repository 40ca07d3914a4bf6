#pragma once
// What collision moments carry.

#include <vector>

#include <glm/glm.hpp>

namespace host {

class Collider;
class RigidBody;

struct ContactPoint {
    glm::vec3 point{0.0f};
    /// Unit normal pointing from the other collider towards this one.
    glm::vec3 normal{0.0f};
    /// Penetration as a negative distance.
    float separation = 0.0f;
};

/// A collision between the receiving object's collider and `other`. Pointers are valid
/// only during the call.
struct Contact {
    Collider* collider = nullptr;  ///< the receiver's own collider
    Collider* other = nullptr;
    RigidBody* otherBody = nullptr;
    std::vector<ContactPoint> points;
    /// This body's velocity relative to the other at the first contact point, measured
    /// before the step that began the contact (zero for stay and end).
    glm::vec3 relativeVelocity{0.0f};
    /// Total impulse the solver applied this step, newton-seconds.
    float impulse = 0.0f;
};

}  // namespace host
