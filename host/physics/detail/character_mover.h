#pragma once
// One character move worked out apart from its commit: depenetrate, slide laterally (stepping
// up when blocked), then settle vertically. Working it out reads the world through the
// character's sweeper and writes nothing but the pose of the character's own collision object,
// so moves of separate islands can be worked out on separate threads; the commit (transform,
// broadphase, grounded flag) is the world's, on the main thread, in the order moves were asked.

#include <cstdint>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <glm/glm.hpp>

#include "host/physics/detail/character_sweeper.h"
#include "host/physics/detail/overlap_probe.h"
#include "host/physics/detail/query_filters.h"

namespace host {
class CharacterController;
}

namespace host::detail {

struct ColliderBody;

struct CharacterState {
    bool grounded = false;
    glm::vec3 velocity{0.0f};
    bool warnedDisplacement = false;
    // Where the last move left the capsule, and the world's layout then: while both hold and
    // nothing that moves comes near, nothing can have come into the capsule.
    bool committed = false;
    glm::vec3 committedCentre{0.0f};
    std::uint64_t committedLayout = 0;
};

/// The controller's designer values as a move uses them, clamped to what works.
struct MoveShape {
    float radius = 0.5f;
    float halfHeight = 1.0f;  // centre to the top of a cap
    float skin = 0.02f;
    float stepOffset = 0.3f;
    float cosLimit = 0.7071f;
};

/// A move about to be worked out: where it starts and how far it may reach.
struct PreparedMove {
    ColliderBody* body = nullptr;
    CharacterController* controller = nullptr;
    glm::vec3 displacement{0.0f};
    glm::vec3 start{0.0f};
    /// False when the object's place is not a number: nothing to move from.
    bool usable = true;
    /// The frame's delta, which the velocity after the move is measured against, seconds.
    float frameDelta = 0.0f;
    MoveShape shape;
    QueryFilter filter;
    bool wasGrounded = false;
    /// Something may have come into the capsule since the last move.
    bool mayOverlap = true;
};

struct MoveResult {
    glm::vec3 position{0.0f};
    bool grounded = false;
    /// The capsule's broadphase bounds at the end, and whether its leaf must be refitted.
    btVector3 boundsMin{0, 0, 0};
    btVector3 boundsMax{0, 0, 0};
    bool refitLeaf = true;
};

/// What a thread keeps from move to move.
struct MoveContext {
    std::vector<SweepCandidate> candidates;
    OverlapProbe probe;
};

/// How far from its start (beyond its capsule) a move may look, metres.
[[nodiscard]] float reachOf(const PreparedMove& move);

/// Works the move out and leaves the character's collision object at the result. With a
/// `scope`, reads stay inside its fence or the scope is marked escaped.
[[nodiscard]] MoveResult solveMove(const PreparedMove& move, btCollisionWorld& world, MoveContext& context,
                                   MoveScope* scope);

}  // namespace host::detail
