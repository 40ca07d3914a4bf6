#include "host/physics/detail/character_sweeper.h"

#include "host/physics/detail/bullet_math.h"

namespace host::detail {
namespace {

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

struct Gather final : btBroadphaseAabbCallback {
    Gather(const QueryFilter& f, std::vector<SweepCandidate>& out) : filter(f), candidates(out) {}
    bool process(const btBroadphaseProxy* proxy) override {
        if (!filter.accepts(proxy)) return true;
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (filter.acceptsObject(o)) candidates.push_back({o, proxy->m_aabbMin, proxy->m_aabbMax, isFixedSolid(o)});
        return true;
    }
    const QueryFilter& filter;
    std::vector<SweepCandidate>& candidates;
};

}  // namespace

CharacterSweeper::CharacterSweeper(btCollisionWorld& world, const btCapsuleShape& capsule, const QueryFilter& filter,
                                   std::vector<SweepCandidate>& scratch)
    : m_world(world), m_capsule(capsule), m_filter(filter), m_candidates(scratch) {
    m_shape.halfSegment = capsule.getHalfHeight();
    m_shape.radius = capsule.getRadius();
}

void CharacterSweeper::capsuleBounds(glm::vec3 centre, btVector3& lo, btVector3& hi) const {
    const glm::vec3 half(m_shape.radius + kBoundsSlack, m_shape.halfSegment + m_shape.radius + kBoundsSlack,
                         m_shape.radius + kBoundsSlack);
    lo = toBt(centre - half);
    hi = toBt(centre + half);
}

void CharacterSweeper::collect(const btVector3& lo, const btVector3& hi) {
    m_candidates.clear();
    Gather gather(m_filter, m_candidates);
    m_world.getBroadphase()->aabbTest(lo, hi, gather);
    m_gatheredMin = lo;
    m_gatheredMax = hi;
    m_gathered = true;
}

void CharacterSweeper::gather(glm::vec3 centre, float reach) {
    btVector3 lo, hi;
    capsuleBounds(centre, lo, hi);
    const btVector3 grow(reach, reach, reach);
    collect(lo - grow, hi + grow);
}

bool CharacterSweeper::movingSolidNear(glm::vec3 centre) const {
    btVector3 lo, hi;
    capsuleBounds(centre, lo, hi);
    if (!m_gathered || !contains(m_gatheredMin, m_gatheredMax, lo, hi)) return true;  // not known: assume so
    for (const SweepCandidate& c : m_candidates)
        if (!c.fixed && overlaps(lo, hi, c.aabbMin, c.aabbMax)) return true;
    return false;
}

std::optional<SweepContact> CharacterSweeper::sweep(glm::vec3 from, glm::vec3 delta) {
    btVector3 startMin, startMax, endMin, endMax;
    capsuleBounds(from, startMin, startMax);
    capsuleBounds(from + delta, endMin, endMax);
    btVector3 lo = startMin, hi = startMax;
    lo.setMin(endMin);
    hi.setMax(endMax);
    // A sweep beyond what was gathered gathers again rather than miss what lies there.
    if (!m_gathered || !contains(m_gatheredMin, m_gatheredMax, lo, hi)) collect(lo, hi);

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
            cb.skipGlancing = true;
            btCollisionWorld::objectQuerySingle(&m_capsule, btTransform(btQuaternion::getIdentity(), a),
                                                btTransform(btQuaternion::getIdentity(), b),
                                                const_cast<btCollisionObject*>(c.object), c.object->getCollisionShape(),
                                                c.object->getWorldTransform(), cb, 0.0f);
            if (!cb.hasHit()) continue;
            glm::vec3 n = toGlm(cb.m_hitNormalWorld);
            const float length = glm::length(n);
            if (!(length > 1.0e-6f)) continue;
            hit = {cb.m_closestHitFraction, n / length, toGlm(cb.m_hitPointWorld)};
        } else if (outcome == SweepOutcome::Miss) {
            continue;
        }
        if (!best || hit.fraction < best->fraction) best = hit;
    }
    return best;
}

}  // namespace host::detail
