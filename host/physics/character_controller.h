#pragma once
// A capsule the game moves by displacements: collide-and-slide along what it meets, climbs
// steps up to stepOffset, stops at slopes steeper than slopeLimit, and knows whether its
// last move ended on walkable ground. Bodies, rays and triggers see it as a kinematic body;
// it is the `other` collider of the moments it takes part in.

#include <memory>

#include <glm/glm.hpp>

#include "host/physics/collider.h"
#include "host/reflect/type_info.h"

namespace host {

namespace detail {
struct CharacterState;
}

class CharacterController final : public Collider {
public:
    /// `center` (from Collider) starts at (0, 1, 0): the default capsule stands on the origin.
    CharacterController();
    ~CharacterController() override;

    float radius = 0.5f;
    /// Total height including both caps.
    float height = 2.0f;
    /// Steepest walkable ground, degrees.
    float slopeLimit = 45.0f;
    float stepOffset = 0.3f;
    /// Gap kept between the capsule and what it touches, metres.
    float skinWidth = 0.02f;

    /// Moves the object by `displacement` (world units) as far as the world allows.
    /// Returns whether it ended on walkable ground. The capsule stays upright.
    bool move(glm::vec3 displacement);
    [[nodiscard]] bool isGrounded() const;
    /// The displacement actually made by the last move, divided by the frame's delta.
    [[nodiscard]] glm::vec3 velocity() const;

    void onEnabled() override;
    void onDisabled() override;

    static void describe(TypeBuilder<CharacterController>& t);

private:
    std::unique_ptr<detail::CharacterState> m_state;
};

}  // namespace host
