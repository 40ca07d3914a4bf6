/*
 * Answers what an upright capsule overlaps, sweeps into or casts a ray at during one character
 * move. collect reads the broadphase for a region, adds island members from their objects' current
 * places and sorts the shared candidate list; sweep, ray and deepestOverlap work from that list
 * and gather again when their box leaves the region. Within a scope, a gathering that crosses the
 * fence marks it escaped and leaves the list empty, so results after that are not to be used.
 * deepestOverlap reads the pose of the mover's object, so the caller places it first.
 */
#include "host/physics/detail/character_sweeper.h"

#include <algorithm>

#include "host/physics/detail/bullet_math.h"
#include "host/physics/detail/ray_cast.h"

namespace host::detail {
namespace {

// Bounds that only share a face count as overlapping: a box ending at x = 1 overlaps one starting
// at x = 1.
bool overlaps(const btVector3& aMin, const btVector3& aMax, const btVector3& bMin, const btVector3& bMax) {
    return aMin.x() <= bMax.x() && aMax.x() >= bMin.x() && aMin.y() <= bMax.y() && aMax.y() >= bMin.y() &&
           aMin.z() <= bMax.z() && aMax.z() >= bMin.z();
}

bool contains(const btVector3& outerMin, const btVector3& outerMax, const btVector3& lo, const btVector3& hi) {
    return outerMin.x() <= lo.x() && outerMin.y() <= lo.y() && outerMin.z() <= lo.z() && hi.x() <= outerMax.x() &&
           hi.y() <= outerMax.y() && hi.z() <= outerMax.z();
}

// Bounds are widened by this much: a capsule exactly touching a face must still find it.
constexpr float kBoundsSlack = 1.0e-3f;

bool inIsland(const btCollisionObject* o, int island) {
    const ObjectInfo* info = infoOf(o);
    return info && info->collider && info->collider->batchIsland == island;
}

/// The deepest overlap of the capsule with anything solid it touches.
struct DeepestOverlap final : btCollisionWorld::ContactResultCallback {
    explicit DeepestOverlap(const btCollisionObject* s) : self(s) {}

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        // Bullet gives penetration as a negative distance. Depth starts at 0, so points merely
        // near are ignored: a distance of 0.01 is dropped, while -0.03 becomes a depth of 0.03.
        const float d = -cp.getDistance();
        if (d > depth) {
            depth = d;
            // Bullet's normal points from the second object towards the first.
            push = toGlm(cp.m_normalWorldOnB) * (w0->getCollisionObject() == self ? 1.0f : -1.0f);
        }
        return 0;
    }

    const btCollisionObject* self;
    float depth = 0.0f;
    glm::vec3 push{0.0f};
};

struct Gather final : btBroadphaseAabbCallback {
    Gather(const QueryFilter& f, const MoveScope* s, std::vector<SweepCandidate>& out)
        : filter(f), scope(s), candidates(out) {}
    bool process(const btBroadphaseProxy* proxy) override {
        if (!filter.accepts(proxy)) return true;
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (scope && inIsland(o, scope->island)) return true;  // taken from the island, where it now is
        if (filter.acceptsObject(o))
            candidates.push_back({o, proxy->m_aabbMin, proxy->m_aabbMax, proxy->m_uniqueId, isFixedSolid(o)});
        return true;
    }
    const QueryFilter& filter;
    const MoveScope* scope;
    std::vector<SweepCandidate>& candidates;
};

}  // namespace

void characterBounds(const btCollisionObject& o, btVector3& lo, btVector3& hi) {
    // As btCollisionWorld::updateSingleAabb widens them, so both agree bit for bit.
    o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
    const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
    lo -= threshold;
    hi += threshold;
}

CharacterSweeper::CharacterSweeper(btCollisionWorld& world, const btCollisionObject& self, const QueryFilter& filter,
                                   std::vector<SweepCandidate>& scratch, OverlapProbe& probe, MoveScope* scope)
    : m_world(world),
      m_self(self),
      m_capsule(static_cast<const btCapsuleShape&>(*self.getCollisionShape())),
      m_filter(filter),
      m_candidates(scratch),
      m_probe(probe),
      m_scope(scope) {
    // Bullet's half height leaves out the caps, so the capsule reaches halfSegment plus radius
    // above its centre.
    m_shape.halfSegment = m_capsule.getHalfHeight();
    m_shape.radius = m_capsule.getRadius();
}

void CharacterSweeper::capsuleBounds(glm::vec3 centre, btVector3& lo, btVector3& hi) const {
    // With radius 0.5 and half segment 0.5 the half extents are 0.501, 1.001 and 0.501.
    const glm::vec3 half(m_shape.radius + kBoundsSlack, m_shape.halfSegment + m_shape.radius + kBoundsSlack,
                         m_shape.radius + kBoundsSlack);
    lo = toBt(centre - half);
    hi = toBt(centre + half);
}

bool CharacterSweeper::withinFence(glm::vec3 centre) const {
    if (!m_scope) return true;
    btVector3 lo, hi;
    capsuleBounds(centre, lo, hi);
    return contains(m_scope->fenceMin, m_scope->fenceMax, lo, hi);
}

void CharacterSweeper::collect(const btVector3& lo, const btVector3& hi) {
    m_candidates.clear();
    // The region is recorded before the fence check, so after an escape, queries within it see the
    // empty list instead of gathering again.
    m_gatheredMin = lo;
    m_gatheredMax = hi;
    m_gathered = true;
    if (m_scope && !contains(m_scope->fenceMin, m_scope->fenceMax, lo, hi)) {
        // Beyond the fence lie other islands' characters, moving on other threads: read
        // nothing more, the batch is made again one move at a time.
        m_scope->escaped = true;
        return;
    }
    Gather gather(m_filter, m_scope, m_candidates);
    m_world.getBroadphase()->aabbTest(lo, hi, gather);
    // Gather left the island's own characters out, so without this step the capsule would pass
    // through them.
    if (m_scope) addMembers(lo, hi);
    // The same order whatever the broadphase's layout: ties between equal hits go the same way
    // in a batch and one move at a time.
    std::sort(m_candidates.begin(), m_candidates.end(),
              [](const SweepCandidate& a, const SweepCandidate& b) { return a.order < b.order; });
}

void CharacterSweeper::addMembers(const btVector3& lo, const btVector3& hi) {
    const std::span<const IslandMember> members = m_scope->members;
    // Members are sorted by fenceMin.x and none is wider than widestMember, so one starting before
    // this ends short of the box: with lo.x at 10 and a widest of 3, a fence starting at 6.9 ends
    // by 9.9.
    const btScalar from = lo.x() - m_scope->widestMember;
    auto it = std::lower_bound(members.begin(), members.end(), from,
                               [](const IslandMember& m, btScalar x) { return m.fenceMin.x() < x; });
    for (; it != members.end() && it->fenceMin.x() <= hi.x(); ++it) {
        // A member keeps to its fence, so when the fence misses the box its object need not be
        // looked at.
        if (!overlaps(lo, hi, it->fenceMin, it->fenceMax)) continue;
        const btCollisionObject* o = it->object;
        const btBroadphaseProxy* proxy = o->getBroadphaseHandle();
        if (!proxy || !m_filter.accepts(proxy) || !m_filter.acceptsObject(o)) continue;
        // Characters move, so the candidate is not fixed and movingSolidNear will count it. Its
        // bounds are filled in from the current pose below.
        SweepCandidate c{o, {0, 0, 0}, {0, 0, 0}, proxy->m_uniqueId, false};
        characterBounds(*o, c.aabbMin, c.aabbMax);
        if (overlaps(lo, hi, c.aabbMin, c.aabbMax)) m_candidates.push_back(c);
    }
}

void CharacterSweeper::ensureGathered(const btVector3& lo, const btVector3& hi) {
    // A query beyond what was gathered gathers again rather than miss what lies there.
    if (!m_gathered || !contains(m_gatheredMin, m_gatheredMax, lo, hi)) collect(lo, hi);
}

void CharacterSweeper::gather(glm::vec3 centre, float reach) {
    btVector3 lo, hi;
    capsuleBounds(centre, lo, hi);
    // The capsule's box is widened by the reach on every side, so that sweeps and rays staying
    // inside it need no further broadphase query.
    const btVector3 grow(reach, reach, reach);
    collect(lo - grow, hi + grow);
}

bool CharacterSweeper::movingSolidNear(glm::vec3 centre) const {
    btVector3 lo, hi;
    capsuleBounds(centre, lo, hi);
    if (!m_gathered || !contains(m_gatheredMin, m_gatheredMax, lo, hi)) return true;  // not known: assume so
    // Fixed solids are passed over, as they cannot have come into a capsule that stood clear. A
    // true answer makes the mover push itself out of overlaps before it slides.
    for (const SweepCandidate& c : m_candidates)
        if (!c.fixed && overlaps(lo, hi, c.aabbMin, c.aabbMax)) return true;
    return false;
}

std::optional<SweepContact> CharacterSweeper::sweep(glm::vec3 from, glm::vec3 delta) {
    btVector3 startMin, startMax, endMin, endMax;
    capsuleBounds(from, startMin, startMax);
    capsuleBounds(from + delta, endMin, endMax);
    // The box around both end positions holds the whole straight path, so a candidate outside it
    // cannot be struck.
    btVector3 lo = startMin, hi = startMax;
    lo.setMin(endMin);
    hi.setMax(endMax);
    ensureGathered(lo, hi);

    std::optional<SweepContact> best;
    UprightCapsule capsule = m_shape;
    capsule.centre = from;
    const btVector3 a = toBt(from);
    const btVector3 b = toBt(from + delta);
    for (const SweepCandidate& c : m_candidates) {
        if (!overlaps(lo, hi, c.aabbMin, c.aabbMax)) continue;
        SweepContact hit;
        const SweepOutcome outcome =
            sweepCapsule(capsule, delta, *c.object->getCollisionShape(), c.object->getWorldTransform(), true, hit);
        if (outcome == SweepOutcome::Unsupported) {
            // Meshes, height fields and tilted shapes: Bullet's cast against this one object.
            ClosestSweep cb(a, b, m_filter);
            // Keeps Bullet's cast to the same rule as the direct sweep above, which is also asked
            // to skip grazed surfaces.
            cb.skipGlancing = true;
            btCollisionWorld::objectQuerySingle(&m_capsule, btTransform(btQuaternion::getIdentity(), a),
                                                btTransform(btQuaternion::getIdentity(), b),
                                                const_cast<btCollisionObject*>(c.object), c.object->getCollisionShape(),
                                                c.object->getWorldTransform(), cb, 0.0f);
            if (!cb.hasHit()) continue;
            glm::vec3 n = toGlm(cb.m_hitNormalWorld);
            const float length = glm::length(n);
            // Written this way round, the test also refuses a length that is not a number.
            if (!(length > 1.0e-6f)) continue;
            hit = {cb.m_closestHitFraction, n / length, toGlm(cb.m_hitPointWorld)};
        } else if (outcome == SweepOutcome::Miss) {
            continue;
        }
        // Strictly smaller, so of two hits at an equal fraction the one with the lower proxy id
        // stays. This is where the sorted order matters.
        if (!best || hit.fraction < best->fraction) best = hit;
    }
    return best;
}

Overlap CharacterSweeper::deepestOverlap() {
    btVector3 lo, hi;
    m_capsule.getAabb(m_self.getWorldTransform(), lo, hi);
    ensureGathered(lo, hi);
    DeepestOverlap deepest(&m_self);
    // One callback serves all the candidates and keeps the greatest depth. With nothing
    // overlapping, the result is depth 0 and a zero push, which ends the mover's depenetration.
    for (const SweepCandidate& c : m_candidates)
        if (overlaps(lo, hi, c.aabbMin, c.aabbMax)) m_probe.test(m_self, *c.object, m_world.getDispatchInfo(), deepest);
    return {deepest.depth, deepest.push};
}

std::optional<SweepContact> CharacterSweeper::ray(glm::vec3 from, glm::vec3 delta) {
    const btVector3 a = toBt(from);
    const btVector3 b = toBt(from + delta);
    btVector3 lo = a, hi = a;
    lo.setMin(b);
    hi.setMax(b);
    ensureGathered(lo, hi);
    ClosestRay result(a, b, m_filter);
    for (const SweepCandidate& c : m_candidates) {
        if (result.m_closestHitFraction == btScalar(0)) break;
        if (overlaps(lo, hi, c.aabbMin, c.aabbMax)) rayAgainstObject(*c.object, a, b, result);
    }
    if (!result.hasHit()) return {};
    const glm::vec3 n = toGlm(result.m_hitNormalWorld);
    const float length = glm::length(n);
    // A hit whose normal has no usable length is reported as no hit, so callers can rely on a unit
    // normal.
    if (!(length > 1.0e-6f)) return {};
    return SweepContact{result.m_closestHitFraction, n / length, toGlm(result.m_hitPointWorld)};
}

}  // namespace host::detail
