#include "host/physics/detail/character_mover.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "host/physics/detail/bullet_math.h"
#include "host/physics/detail/world_objects.h"

namespace host::detail {
namespace {

constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};
constexpr int kSlideIterations = 4;
constexpr int kDepenetrationPasses = 4;
// Overlaps shallower than this are left alone: resolving them would only jitter.
constexpr float kPenetrationTolerance = 1.0e-3f;
// Gains smaller than this (metres) count as none.
constexpr float kProgressEpsilon = 1.0e-4f;

float horizontalDistance(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(b.x - a.x, b.z - a.z)); }

class Mover {
public:
    Mover(const PreparedMove& move, btCollisionWorld& world, MoveContext& context, MoveScope* scope)
        : m_object(*move.body->object),
          m_sweeper(world, *move.body->object, move.filter, context.candidates, context.probe, scope),
          m_skin(move.shape.skin),
          m_halfHeight(move.shape.halfHeight),
          m_stepOffset(move.shape.stepOffset),
          m_cosLimit(move.shape.cosLimit) {}

    MoveResult move(glm::vec3 start, glm::vec3 displacement, bool wasGrounded, bool mayOverlap, float near) {
        // One gathering of the solids near covers every sweep of the move.
        m_sweeper.gather(start, near);
        glm::vec3 pos = start;
        if (mayOverlap || m_sweeper.movingSolidNear(start)) {
            pos = depenetrate(start);
            if (!sameBits(pos, start)) m_sweeper.gather(pos, near);
        }
        const float feet = pos.y - m_halfHeight;

        // Lateral: collide and slide; when blocked on the ground, try it a step higher.
        const glm::vec3 lateral(displacement.x, 0.0f, displacement.z);
        const float lateralLength = glm::length(lateral);
        glm::vec3 after = slide(pos, lateral, feet);
        float stepUsed = 0.0f;
        if (wasGrounded && m_stepOffset > 0.0f && lateralLength > 1.0e-5f) {
            const float gained = horizontalDistance(pos, after);
            if (gained < lateralLength - kProgressEpsilon) {
                const float raise = travel(pos, kUp * m_stepOffset);
                if (raise > kProgressEpsilon) {
                    const glm::vec3 across = slide(pos + kUp * raise, lateral, feet);
                    const float probe = raise + m_skin + 0.01f;
                    const auto land = sweep(across, -kUp * probe);
                    // Only ground within the step: riding up the rim of a higher ledge is no step.
                    const bool lands = land && land->point.y <= feet + m_stepOffset + 1.0e-3f &&
                                       (walkable(land->normal) || edgeSupports(*land, across));
                    if (lands && horizontalDistance(pos, across) > gained + kProgressEpsilon) {
                        after = across;
                        stepUsed = raise;
                    }
                }
            }
        }
        pos = after;

        // Vertical: rise first; then settle by the fall, the step taken and, on the ground,
        // a snap of one step so that walking down a slope stays on it.
        const bool rising = displacement.y > 0.0f;
        if (rising) pos += kUp * travel(pos, kUp * displacement.y);
        const float fall = (rising ? 0.0f : -displacement.y) + stepUsed;
        const float reach = fall + (wasGrounded && !rising ? m_stepOffset : 0.0f);
        bool grounded = false;
        if (reach > 1.0e-6f) {
            const auto hit = sweep(pos, -kUp * reach);
            if (!hit) {
                pos -= kUp * fall;
            } else {
                const float distance = hit->fraction * reach;
                const float advance = advanceTo(*hit, reach, -kUp);
                if (walkable(hit->normal) || edgeSupports(*hit, pos)) {
                    pos -= kUp * advance;
                    grounded = true;
                } else if (distance <= fall) {
                    // Too steep to stand on: rest against it, then slide the rest of the fall down it.
                    pos -= kUp * advance;
                    const glm::vec3 rest = -kUp * (fall - advance);
                    const glm::vec3 along = rest - glm::dot(rest, hit->normal) * hit->normal;
                    const float length = glm::length(along);
                    if (length > 1.0e-5f) pos += along / length * travel(pos, along);
                } else {
                    pos -= kUp * fall;  // the steep face is only within the snap: do not snap to it
                }
            }
        }
        place(pos);
        return {pos, grounded};
    }

    /// Whether the capsule at `centre` stays where the move's island may be.
    [[nodiscard]] bool withinFence(glm::vec3 centre) const { return m_sweeper.withinFence(centre); }

private:
    using Hit = SweepContact;

    [[nodiscard]] bool walkable(glm::vec3 n) const { return n.y >= m_cosLimit - 1.0e-4f; }

    void place(glm::vec3 centre) { m_object.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(centre))); }

    [[nodiscard]] std::optional<Hit> sweep(glm::vec3 from, glm::vec3 delta) {
        if (glm::length(delta) < 1.0e-6f) return {};
        return m_sweeper.sweep(from, delta);
    }

    /// How far along `dir` a move of `length` may go before it hits, keeping the skin. A
    /// start already closer than the skin backs off (by a skin at most).
    [[nodiscard]] float advanceTo(const Hit& hit, float length, glm::vec3 dir) const {
        return std::max(-m_skin, hit.fraction * length - m_skin / std::max(-glm::dot(dir, hit.normal), 0.05f));
    }

    /// The distance a straight move of `delta` can make.
    [[nodiscard]] float travel(glm::vec3 from, glm::vec3 delta) {
        const float length = glm::length(delta);
        if (length < 1.0e-6f) return 0.0f;
        const auto hit = sweep(from, delta);
        return hit ? advanceTo(*hit, length, delta / length) : length;
    }

    [[nodiscard]] glm::vec3 depenetrate(glm::vec3 pos) {
        // A sweep that starts inside something reports nothing moving outward: push out first.
        for (int pass = 0; pass < kDepenetrationPasses; ++pass) {
            place(pos);
            const Overlap overlap = m_sweeper.deepestOverlap();
            if (overlap.depth <= kPenetrationTolerance) break;
            pos += overlap.push * (overlap.depth + 0.5f * m_skin);
        }
        return pos;
    }

    [[nodiscard]] glm::vec3 slide(glm::vec3 pos, glm::vec3 motion, float feet) {
        const glm::vec3 intended = motion;
        glm::vec3 lastPlane(0.0f);
        bool havePlane = false;
        for (int i = 0; i < kSlideIterations; ++i) {
            const float length = glm::length(motion);
            if (length < 1.0e-5f) break;
            const glm::vec3 dir = motion / length;
            const auto hit = sweep(pos, motion);
            if (!hit) {
                pos += motion;
                break;
            }
            const float advance = advanceTo(*hit, length, dir);
            pos += dir * advance;
            // Too steep, or touched above what a step may climb: a wall, whatever its normal.
            glm::vec3 n = hit->normal;
            if (!walkable(n) || hit->point.y > feet + m_stepOffset + 1.0e-3f) {
                const glm::vec3 flat(n.x, 0.0f, n.z);
                if (glm::length(flat) > 1.0e-4f) n = glm::normalize(flat);
            }
            glm::vec3 rest = dir * (length - advance);
            if (havePlane) {
                glm::vec3 crease = glm::cross(lastPlane, n);
                if (glm::length(crease) < 1.0e-4f) {
                    rest -= glm::dot(rest, n) * n;
                } else {
                    crease = glm::normalize(crease);
                    rest = crease * glm::dot(rest, crease);
                }
            } else {
                rest -= glm::dot(rest, n) * n;
            }
            lastPlane = n;
            havePlane = true;
            if (glm::dot(rest, intended) <= 0.0f) break;  // it would turn back: stop here
            motion = rest;
        }
        return pos;
    }

    /// At an edge the capsule's rim meets a corner whose normal looks steep; a short ray
    /// just outside the contact, away from the axis, finds the top the corner belongs to.
    [[nodiscard]] bool edgeSupports(const Hit& hit, glm::vec3 pos) {
        glm::vec3 out(hit.point.x - pos.x, 0.0f, hit.point.z - pos.z);
        const float length = glm::length(out);
        if (length < 1.0e-3f) return false;
        out /= length;
        const glm::vec3 origin = hit.point + out * 0.02f + kUp * 0.05f;
        const auto ray = m_sweeper.ray(origin, -kUp * 0.1f);
        return ray && walkable(ray->normal);
    }

    btCollisionObject& m_object;
    CharacterSweeper m_sweeper;
    float m_skin;
    float m_halfHeight;
    float m_stepOffset;
    float m_cosLimit;
};

}  // namespace

float reachOf(const PreparedMove& move) {
    const glm::vec3 d = move.displacement;
    return glm::length(glm::vec2(d.x, d.z)) + std::abs(d.y) + 2.0f * move.shape.stepOffset + 4.0f * move.shape.skin +
           0.05f;
}

MoveResult solveMove(const PreparedMove& move, btCollisionWorld& world, MoveContext& context, MoveScope* scope) {
    Mover mover(move, world, context, scope);
    MoveResult r = mover.move(move.start, move.displacement, move.wasGrounded, move.mayOverlap, reachOf(move));
    // Where it ends must be inside the fence too: other islands counted on it staying there.
    if (scope && !mover.withinFence(r.position)) scope->escaped = true;
    // What the commit tells the broadphase, worked out here (its leaves do not change during a
    // batch) so that the one thread committing in order has less to do.
    const btCollisionObject& o = *move.body->object;
    characterBounds(o, r.boundsMin, r.boundsMax);
    const auto* proxy = static_cast<const btDbvtProxy*>(o.getBroadphaseHandle());
    r.refitLeaf = !proxy || !proxy->leaf || !proxy->leaf->volume.Contain(btDbvtVolume::FromMM(r.boundsMin, r.boundsMax));
    return r;
}

}  // namespace host::detail
