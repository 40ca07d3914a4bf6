/*
 * Moves an upright capsule by a requested displacement and carries the result back to its object's
 * transform. A direct move checks that it can run, gathers its inputs, solves them against the
 * world and commits the result, in that order; a queued one is handed to the world while its queue
 * is open. The state kept between moves holds the ground flag, the velocity and the last committed
 * centre, which the next move compares with where the capsule is now.
 */
#include "host/physics/character_controller.h"

#include <algorithm>
#include <cmath>

#include "host/physics/detail/bullet_math.h"
#include "host/physics/detail/character_mover.h"
#include "host/physics/detail/world_impl.h"
#include "host/scene/scene_object.h"
#include "host/scene/services.h"
#include "host/time/clock.h"
#include "host/util/log.h"

namespace host {

// center belongs to the base class, so it is set in the body, not the initializer list. At the
// default height of 2 the capsule then reaches down to y = 0.
CharacterController::CharacterController() : m_state(std::make_unique<detail::CharacterState>()) {
    center = glm::vec3(0.0f, 1.0f, 0.0f);
}

// Defaulted here because the header only forward-declares CharacterState, and unique_ptr needs the
// complete type to delete it.
CharacterController::~CharacterController() = default;

bool CharacterController::canMove(glm::vec3 displacement) {
    detail::CharacterState& s = *m_state;
    if (!detail::isFinite(displacement)) {
        // The flag keeps a game that passes NaN every frame from filling the log.
        if (!s.warnedDisplacement) {
            s.warnedDisplacement = true;
            log(type().name() + " on " + object().path() + ": move " + detail::describeVector(displacement) +
                " is not a number; ignored");
        }
        return false;
    }
    if (!m_body || !m_body->world) return false;  // off: not in the world
    // Comes before the shape is looked at, so pending collider changes are taken in first.
    m_body->world->ensureSynced();
    const detail::ColliderBody& self = *m_body;
    return self.object && self.shape && self.shape->usable();
}

void CharacterController::prepareMove(glm::vec3 displacement, float frameDelta, detail::PreparedMove& out) const {
    const detail::CharacterState& s = *m_state;
    detail::ColliderBody& self = *m_body;
    const PhysicsWorld::Impl& world = *self.world;
    // Start from where the object is now: the game may have placed it since.
    const glm::vec3 start = glm::vec3(object().transform().worldMatrix() * glm::vec4(center, 1.0f));
    // A non-finite start makes move() return before solving, with the transform and state
    // untouched.
    out.usable = detail::isFinite(start);

    const auto& capsule = static_cast<const btCapsuleShape&>(*self.shape->shape);
    detail::MoveShape& shape = out.shape;
    shape.radius = capsule.getRadius();
    // Bullet's half height leaves out the caps: radius 0.5 and total height 2 give 0.5 + 0.5 = 1.
    shape.halfHeight = capsule.getHalfHeight() + shape.radius;
    // The finite check must come first, since std::clamp passes NaN through. At radius 0.5 the
    // skin may be 0.001 to 0.25.
    shape.skin = std::clamp(detail::isFinite(skinWidth) ? skinWidth : 0.02f, 0.001f, 0.5f * shape.radius);
    shape.stepOffset = std::clamp(detail::isFinite(stepOffset) ? stepOffset : 0.0f, 0.0f, 2.0f * shape.halfHeight);
    const float limit = std::clamp(detail::isFinite(slopeLimit) ? slopeLimit : 45.0f, 0.0f, 90.0f);
    // Kept as a cosine, which is the upward part of a unit normal on such a slope: about 0.707 for
    // 45 degrees.
    shape.cosLimit = std::cos(glm::radians(limit));

    out.body = &self;
    out.frameDelta = frameDelta;
    out.displacement = displacement;
    out.start = start;
    out.filter = detail::QueryFilter{};
    out.filter.mask = world.layers.row(self.layer);
    out.filter.ignore = self.object.get();
    out.filter.ignoreTree = &object();
    out.wasGrounded = s.grounded;
    // False only when the capsule starts exactly where the last commit left it and the world's
    // layout revision is unchanged. Moving the object or editing center in between makes it true,
    // as does a first move.
    out.mayOverlap =
        !s.committed || !detail::sameBits(start, s.committedCentre) || s.committedLayout != world.layoutRevision;
}

void CharacterController::commitMove(const detail::PreparedMove& move, const detail::MoveResult& result) {
    detail::CharacterState& s = *m_state;
    detail::ColliderBody& self = *m_body;
    PhysicsWorld::Impl& world = *self.world;
    Transform& transform = object().transform();
    // Applied as an offset because the solver works on the capsule's centre, not the object's
    // origin: a centre going from (0, 1, 0) to (2, 1, 0) shifts the object by (2, 0, 0).
    const glm::vec3 moved = result.position - move.start;
    transform.setPosition(transform.position() + moved);

    // The move left the capsule's collision object at its end already.
    world.placeCharacter(*self.object, result.boundsMin, result.boundsMax, result.refitLeaf);
    // Read after setPosition, so that the recorded matrices and the committed centre describe the
    // new place.
    self.worldMatrix = transform.worldMatrix();
    self.seenWorld = self.worldMatrix;
    self.seenCenter = center;
    s.committed = true;
    // As the next move will work it out from the transform, bit for bit.
    s.committedCentre = glm::vec3(self.worldMatrix * glm::vec4(center, 1.0f));
    s.committedLayout = world.layoutRevision;

    const float dt = move.frameDelta;
    // Uses the distance really covered, so a blocked push reports less than was asked; a zero
    // delta gives zero instead of a division by zero.
    s.velocity = dt > 0.0f ? moved / dt : glm::vec3(0.0f);
    s.grounded = result.grounded;
}

bool CharacterController::move(glm::vec3 displacement) {
    // A refused move answers with the previous ground flag and leaves the velocity as it was.
    if (!canMove(displacement)) return m_state->grounded;
    detail::PreparedMove prepared;
    prepared.controller = this;
    prepareMove(displacement, services().clock().deltaTime(), prepared);
    if (!prepared.usable) return m_state->grounded;
    PhysicsWorld::Impl& world = *m_body->world;
    const detail::MoveResult result = detail::solveMove(prepared, *world.world, world.moves.mainContext(), nullptr);
    commitMove(prepared, result);
    return m_state->grounded;
}

void CharacterController::queueMove(glm::vec3 displacement) {
    if (m_body && m_body->world && m_body->world->moves.isOpen()) {
        m_body->world->moves.queue(*this, *m_body, displacement);
    } else {
        (void)move(displacement);
    }
}

bool CharacterController::isGrounded() const { return m_state->grounded; }

glm::vec3 CharacterController::velocity() const { return m_state->velocity; }

void CharacterController::onEnabled() { Collider::onEnabled(); }

void CharacterController::onDisabled() {
    // Cleared so that a disabled controller does not go on reporting the ground and speed of its
    // last move.
    Collider::onDisabled();
    m_state->grounded = false;
    m_state->velocity = glm::vec3(0.0f);
}

void CharacterController::describe(TypeBuilder<CharacterController>& t) {
    // Registered directly instead of through t.base<Collider>(), so isTrigger is not among the
    // fields listed here.
    t.field("center", &Collider::center);
    t.field("radius", &CharacterController::radius);
    t.field("height", &CharacterController::height);
    t.field("slopeLimit", &CharacterController::slopeLimit);
    t.field("stepOffset", &CharacterController::stepOffset);
    t.field("skinWidth", &CharacterController::skinWidth);
}

}  // namespace host
