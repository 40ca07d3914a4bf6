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
struct PreparedMove;
struct MoveResult;
class MoveQueue;
}  // namespace detail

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

    /// Moves the object by `displacement` (world units) as far as the world allows, at once.
    /// Returns whether it ended on walkable ground. The capsule stays upright.
    bool move(glm::vec3 displacement);
    /// Queues the move for the end of the step's onPhysicsStep calls, where the world makes
    /// every queued move, spread over its move threads, with the result move() calls in queue
    /// order would give. Until then the object stays where it is (rays and other components
    /// see it there); isGrounded() and velocity() then answer for the move. Outside the
    /// step's onPhysicsStep calls it is move().
    void queueMove(glm::vec3 displacement);
    [[nodiscard]] bool isGrounded() const;
    /// The displacement actually made by the last move, divided by the frame's delta.
    [[nodiscard]] glm::vec3 velocity() const;

    void onEnabled() override;
    void onDisabled() override;

    static void describe(TypeBuilder<CharacterController>& t);

private:
    friend class detail::MoveQueue;
    /// Whether a move of `displacement` can be made now (logs one that is not a number).
    [[nodiscard]] bool canMove(glm::vec3 displacement);
    /// Reads what a move needs from the controller and its object into `out` (all but
    /// `out.controller`), changing nothing: any thread may run it while the scene stands
    /// still. Only after canMove said yes.
    void prepareMove(glm::vec3 displacement, float frameDelta, detail::PreparedMove& out) const;
    /// Places the object, its capsule and its state where the worked-out move left them.
    void commitMove(const detail::PreparedMove& move, const detail::MoveResult& result);

    std::unique_ptr<detail::CharacterState> m_state;
};

}  // namespace host
