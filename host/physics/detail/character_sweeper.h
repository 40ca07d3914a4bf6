#pragma once
// What one character move sweeps against: the solids near it, gathered from the broadphase
// once per move, swept directly where the shape allows and through Bullet's convex cast
// where it does not.

#include <optional>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <glm/glm.hpp>

#include "host/physics/detail/capsule_sweep.h"
#include "host/physics/detail/query_filters.h"

namespace host::detail {

/// A solid a move may meet, with its broadphase bounds.
struct SweepCandidate {
    const btCollisionObject* object = nullptr;
    btVector3 aabbMin;
    btVector3 aabbMax;
    bool fixed = false;
};

class CharacterSweeper {
public:
    /// `scratch` holds the gathered solids; it is reused from move to move.
    CharacterSweeper(btCollisionWorld& world, const btCapsuleShape& capsule, const QueryFilter& filter,
                     std::vector<SweepCandidate>& scratch);

    /// Gathers what a capsule centred at `centre` may meet within `reach` metres of it.
    void gather(glm::vec3 centre, float reach);
    /// The first solid the capsule meets moving from `from` by `delta`, skipping surfaces the
    /// motion leaves or grazes.
    [[nodiscard]] std::optional<SweepContact> sweep(glm::vec3 from, glm::vec3 delta);
    /// Whether anything gathered that may have moved since it was placed (a body, a character,
    /// a static the game moves) comes near the capsule centred at `centre`.
    [[nodiscard]] bool movingSolidNear(glm::vec3 centre) const;

private:
    void collect(const btVector3& lo, const btVector3& hi);
    void capsuleBounds(glm::vec3 centre, btVector3& lo, btVector3& hi) const;

    btCollisionWorld& m_world;
    const btCapsuleShape& m_capsule;
    QueryFilter m_filter;
    UprightCapsule m_shape;
    std::vector<SweepCandidate>& m_candidates;
    btVector3 m_gatheredMin{0, 0, 0};
    btVector3 m_gatheredMax{0, 0, 0};
    bool m_gathered = false;
};

}  // namespace host::detail
