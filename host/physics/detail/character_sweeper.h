#pragma once
// What one character move reads of the world: the solids near it, gathered from the broadphase
// and tried in a fixed order (the proxies' ids, not the broadphase's layout, which changes as
// things move), swept directly where the shape allows and through Bullet's cast where not.
// Every read goes through here, so a move made in a batch can be kept to its island's region.

#include <optional>
#include <span>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <glm/glm.hpp>

#include "host/physics/detail/capsule_sweep.h"
#include "host/physics/detail/overlap_probe.h"
#include "host/physics/detail/query_filters.h"

namespace host::detail {

/// A solid a move may meet, with its bounds as the move sees them.
struct SweepCandidate {
    const btCollisionObject* object = nullptr;
    btVector3 aabbMin;
    btVector3 aabbMax;
    int order = 0;  // the broadphase proxy's id
    bool fixed = false;
};

/// A character moving in the same batch and island as the move, with the region it keeps to.
struct IslandMember {
    const btCollisionObject* object = nullptr;
    btVector3 fenceMin;
    btVector3 fenceMax;
};

/// What a move made in a batch may read. The island's characters are moved by the same thread
/// one after the other; the broadphase still holds them where the batch began, so their places
/// come from their objects instead. Anything beyond the fence may belong to another island.
struct MoveScope {
    btVector3 fenceMin{0, 0, 0};
    btVector3 fenceMax{0, 0, 0};
    int island = -1;
    /// The island's characters by fenceMin.x, and the widest fence along x.
    std::span<const IslandMember> members;
    btScalar widestMember = 0;
    /// Set when the move had to read beyond the fence: its batch is made again one by one.
    bool escaped = false;
};

/// The bounds the broadphase keeps for a character's capsule where its object now is.
void characterBounds(const btCollisionObject& o, btVector3& lo, btVector3& hi);

/// The deepest overlap of the capsule with what it may touch, and the way out of it.
struct Overlap {
    float depth = 0.0f;
    glm::vec3 push{0.0f};
};

class CharacterSweeper {
public:
    /// `scratch` holds the gathered solids and is reused from move to move; `scope` is null for
    /// a move made on its own.
    CharacterSweeper(btCollisionWorld& world, const btCollisionObject& self, const QueryFilter& filter,
                     std::vector<SweepCandidate>& scratch, OverlapProbe& probe, MoveScope* scope);

    /// Gathers what a capsule centred at `centre` may meet within `reach` metres of it.
    void gather(glm::vec3 centre, float reach);
    /// The first solid the capsule meets moving from `from` by `delta`, skipping surfaces the
    /// motion leaves or grazes.
    [[nodiscard]] std::optional<SweepContact> sweep(glm::vec3 from, glm::vec3 delta);
    /// Whether anything gathered that may have moved since it was placed (a body, a character,
    /// a static the game moves) comes near the capsule centred at `centre`.
    [[nodiscard]] bool movingSolidNear(glm::vec3 centre) const;
    /// The deepest overlap of the mover's object, where it now is, with the solids near it.
    [[nodiscard]] Overlap deepestOverlap();
    /// The closest solid on the segment from `from` by `delta` (normal unit length).
    [[nodiscard]] std::optional<SweepContact> ray(glm::vec3 from, glm::vec3 delta);
    /// Whether the capsule centred at `centre` lies within the scope's fence (always, alone).
    [[nodiscard]] bool withinFence(glm::vec3 centre) const;

private:
    void collect(const btVector3& lo, const btVector3& hi);
    void ensureGathered(const btVector3& lo, const btVector3& hi);
    void addMembers(const btVector3& lo, const btVector3& hi);
    void capsuleBounds(glm::vec3 centre, btVector3& lo, btVector3& hi) const;

    btCollisionWorld& m_world;
    const btCollisionObject& m_self;
    const btCapsuleShape& m_capsule;
    QueryFilter m_filter;
    UprightCapsule m_shape;
    std::vector<SweepCandidate>& m_candidates;
    OverlapProbe& m_probe;
    MoveScope* m_scope;
    btVector3 m_gatheredMin{0, 0, 0};
    btVector3 m_gatheredMax{0, 0, 0};
    bool m_gathered = false;
};

}  // namespace host::detail
