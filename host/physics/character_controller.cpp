#include "host/physics/character_controller.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "host/physics/detail/bullet_math.h"
#include "host/physics/detail/character_sweeper.h"
#include "host/physics/detail/world_impl.h"
#include "host/scene/scene_object.h"
#include "host/scene/services.h"
#include "host/time/clock.h"
#include "host/util/log.h"

namespace host {
namespace detail {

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

}  // namespace detail

namespace {

using detail::toBt;
using detail::toGlm;

constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};
constexpr int kSlideIterations = 4;
constexpr int kDepenetrationPasses = 4;
// Overlaps shallower than this are left alone: resolving them would only jitter.
constexpr float kPenetrationTolerance = 1.0e-3f;
// Gains smaller than this (metres) count as none.
constexpr float kProgressEpsilon = 1.0e-4f;

float horizontalDistance(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(b.x - a.x, b.z - a.z)); }

/// The deepest overlap of the capsule with anything solid it may touch.
struct DeepestOverlap final : btCollisionWorld::ContactResultCallback {
    DeepestOverlap(const btCollisionObject* s, const detail::QueryFilter& f) : self(s), filter(f) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.accepts(proxy); }

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        const bool selfFirst = w0->getCollisionObject() == self;
        if (!filter.acceptsObject(selfFirst ? w1->getCollisionObject() : w0->getCollisionObject())) return 0;
        const float d = -cp.getDistance();
        if (d > depth) {
            depth = d;
            // Bullet's normal points from the second object towards the first.
            push = toGlm(cp.m_normalWorldOnB) * (selfFirst ? 1.0f : -1.0f);
        }
        return 0;
    }

    const btCollisionObject* self;
    detail::QueryFilter filter;
    float depth = 0.0f;
    glm::vec3 push{0.0f};
};

/// One move of a character through the world: depenetrate, slide laterally (stepping up
/// when blocked), then settle vertically.
class Mover {
public:
    struct Result {
        glm::vec3 position;
        bool grounded = false;
    };

    Mover(PhysicsWorld::Impl& world, detail::ColliderBody& self, const CharacterController& cc,
          const btCapsuleShape& capsule)
        : m_world(world),
          m_object(*self.object),
          m_filter(filterFor(world, self, cc)),
          m_sweeper(*world.world, capsule, m_filter, world.sweepCandidates) {
        m_radius = capsule.getRadius();
        m_halfHeight = capsule.getHalfHeight() + m_radius;
        m_skin = std::clamp(detail::isFinite(cc.skinWidth) ? cc.skinWidth : 0.02f, 0.001f, 0.5f * m_radius);
        m_stepOffset =
            std::clamp(detail::isFinite(cc.stepOffset) ? cc.stepOffset : 0.0f, 0.0f, 2.0f * m_halfHeight);
        const float limit = std::clamp(detail::isFinite(cc.slopeLimit) ? cc.slopeLimit : 45.0f, 0.0f, 90.0f);
        m_cosLimit = std::cos(glm::radians(limit));
    }

    /// `mayOverlap`: something may have come into the capsule since the last move.
    Result move(glm::vec3 start, glm::vec3 displacement, bool wasGrounded, bool mayOverlap) {
        // One gathering of the solids near covers every sweep of the move.
        const float near = glm::length(glm::vec2(displacement.x, displacement.z)) + std::abs(displacement.y) +
                            2.0f * m_stepOffset + 4.0f * m_skin + 0.05f;
        m_sweeper.gather(start, near);
        glm::vec3 pos = start;
        if (mayOverlap || m_sweeper.movingSolidNear(start)) {
            pos = depenetrate(start);
            if (!detail::sameBits(pos, start)) m_sweeper.gather(pos, near);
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
        return {pos, grounded};
    }

private:
    using Hit = detail::SweepContact;

    [[nodiscard]] bool walkable(glm::vec3 n) const { return n.y >= m_cosLimit - 1.0e-4f; }

    static detail::QueryFilter filterFor(const PhysicsWorld::Impl& world, const detail::ColliderBody& self,
                                         const CharacterController& cc) {
        detail::QueryFilter f;
        f.mask = world.layers.row(self.layer);
        f.ignore = self.object.get();
        f.ignoreTree = &cc.object();
        return f;
    }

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

    [[nodiscard]] glm::vec3 depenetrate(glm::vec3 pos) const {
        // A sweep that starts inside something reports nothing moving outward: push out first.
        for (int pass = 0; pass < kDepenetrationPasses; ++pass) {
            m_object.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(pos)));
            DeepestOverlap overlap(&m_object, m_filter);
            m_world.world->contactTest(&m_object, overlap);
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
    [[nodiscard]] bool edgeSupports(const Hit& hit, glm::vec3 pos) const {
        glm::vec3 out(hit.point.x - pos.x, 0.0f, hit.point.z - pos.z);
        const float length = glm::length(out);
        if (length < 1.0e-3f) return false;
        out /= length;
        const glm::vec3 origin = hit.point + out * 0.02f + kUp * 0.05f;
        const auto ray = m_world.raycast(origin, -kUp, 0.1f, m_filter);
        return ray && walkable(ray->normal);
    }

    PhysicsWorld::Impl& m_world;
    btCollisionObject& m_object;
    detail::QueryFilter m_filter;
    detail::CharacterSweeper m_sweeper;
    float m_radius = 0.5f;
    float m_halfHeight = 1.0f;
    float m_skin = 0.02f;
    float m_stepOffset = 0.3f;
    float m_cosLimit = 0.7071f;
};

}  // namespace

CharacterController::CharacterController() : m_state(std::make_unique<detail::CharacterState>()) {
    center = glm::vec3(0.0f, 1.0f, 0.0f);
}

CharacterController::~CharacterController() = default;

bool CharacterController::move(glm::vec3 displacement) {
    detail::CharacterState& s = *m_state;
    if (!detail::isFinite(displacement)) {
        if (!s.warnedDisplacement) {
            s.warnedDisplacement = true;
            log(type().name() + " on " + object().path() + ": move " + detail::describeVector(displacement) +
                " is not a number; ignored");
        }
        return s.grounded;
    }
    if (!m_body || !m_body->world) return s.grounded;  // off: not in the world
    PhysicsWorld::Impl& world = *m_body->world;
    world.ensureSynced();
    detail::ColliderBody& self = *m_body;
    if (!self.object || !self.shape || !self.shape->usable()) return s.grounded;

    // Start from where the object is now: the game may have placed it since.
    Transform& transform = object().transform();
    const glm::vec3 start = glm::vec3(transform.worldMatrix() * glm::vec4(center, 1.0f));
    if (!detail::isFinite(start)) return s.grounded;

    const auto& capsule = static_cast<const btCapsuleShape&>(*self.shape->shape);
    const bool mayOverlap =
        !s.committed || !detail::sameBits(start, s.committedCentre) || s.committedLayout != world.layoutRevision;
    Mover mover(world, self, *this, capsule);
    const Mover::Result r = mover.move(start, displacement, s.grounded, mayOverlap);
    const glm::vec3 moved = r.position - start;
    transform.setPosition(transform.position() + moved);

    self.object->setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(r.position)));
    world.world->updateSingleAabb(self.object.get());
    self.worldMatrix = transform.worldMatrix();
    self.seenWorld = self.worldMatrix;
    self.seenCenter = center;
    s.committed = true;
    // As the next move will work it out from the transform, bit for bit.
    s.committedCentre = glm::vec3(self.worldMatrix * glm::vec4(center, 1.0f));
    s.committedLayout = world.layoutRevision;

    const float dt = services().clock().deltaTime();
    s.velocity = dt > 0.0f ? moved / dt : glm::vec3(0.0f);
    s.grounded = r.grounded;
    return s.grounded;
}

bool CharacterController::isGrounded() const { return m_state->grounded; }

glm::vec3 CharacterController::velocity() const { return m_state->velocity; }

void CharacterController::onEnabled() { Collider::onEnabled(); }

void CharacterController::onDisabled() {
    Collider::onDisabled();
    m_state->grounded = false;
    m_state->velocity = glm::vec3(0.0f);
}

void CharacterController::describe(TypeBuilder<CharacterController>& t) {
    t.field("center", &Collider::center);
    t.field("radius", &CharacterController::radius);
    t.field("height", &CharacterController::height);
    t.field("slopeLimit", &CharacterController::slopeLimit);
    t.field("stepOffset", &CharacterController::stepOffset);
    t.field("skinWidth", &CharacterController::skinWidth);
}

}  // namespace host
