// PhysicsWorld::Impl: rigid bodies, built from the colliders under them, with their
// designer settings, poses and the world's gravity.

#include "host/physics/detail/world_impl.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "host/physics/detail/bullet_math.h"
#include "host/physics/detail/shape_builder.h"
#include "host/physics/rigid_body.h"
#include "host/scene/scene_object.h"
#include "host/util/log.h"

namespace host {

using detail::BodyState;
using detail::ColliderBody;
using detail::isFinite;
using detail::Role;
using detail::sameBits;
using detail::toBt;
using detail::toGlm;
using detail::where;

namespace {

// Floor for each axis of a body's inertia per kilogram. Bullet inverts inertia, so a vanishing
// axis would spin wildly at the lightest touch, and an exact zero would not turn at all.
constexpr float kMinInertiaPerKg = 1.0e-4f;

/// Bullet damping for a drag: Bullet scales velocity by (1 - d)^h each step; this d makes
/// one fixed step scale it by 1 / (1 + drag·h), which stays stable for any drag.
float dampingFor(float drag) {
    // Written as a negated test so that a drag that is not a number also gives no damping.
    if (!(drag > 0.0f)) return 0.0f;
    const double h = PhysicsWorld::kStep;
    // If h were 0.02 s, a drag of 2 would keep 1.04^-50, about 0.141, giving d near 0.859;
    // Bullet's 0.141^0.02 is then 0.9615, which is 1 / 1.04.
    const double keep = std::pow(1.0 + static_cast<double>(drag) * h, -1.0 / h);
    return static_cast<float>(std::clamp(1.0 - keep, 0.0, 1.0));
}

// Tolerates rounding: an origin within a micrometre, and a w near 1 or -1, because q and -q are
// the same rotation.
bool isIdentity(const btTransform& t) {
    const btQuaternion q = t.getRotation();
    return t.getOrigin().length2() < 1.0e-12f && std::abs(std::abs(q.w()) - 1.0f) < 1.0e-6f;
}

}  // namespace

// The object's pose without scale. Position comes from the cached worldMatrix, which must be
// current, while rotation comes from the transform because the matrix has scale mixed in.
btTransform PhysicsWorld::Impl::objectFrame(const BodyState& b) const {
    return toBt(glm::vec3(b.worldMatrix[3]), b.self->object().transform().rotation());
}

btTransform PhysicsWorld::Impl::childPlacement(const ColliderBody& c, const BodyState& b) const {
    // The collider's frame in the body object's frame, with the body's scale applied (the
    // Bullet body itself carries no scale).
    const SceneObject& bodyObject = b.self->object();
    // Walks from the collider's object up to the body's, putting each parent on the left. The
    // body's own matrix stays out, so a collider on the body's object keeps both identities.
    // Rotation is gathered separately because the chain may carry scale.
    glm::mat4 chain(1.0f);
    glm::quat rotation(1.0f, 0.0f, 0.0f, 0.0f);
    for (const SceneObject* o = &c.self->object(); o && o != &bodyObject; o = o->parent()) {
        chain = o->transform().localMatrix() * chain;
        rotation = o->transform().localRotation() * rotation;
    }
    // With a body scale of 2, a collider whose chain puts it at x = 3 lands at x = 6.
    const glm::vec3 position = b.scale * glm::vec3(chain * glm::vec4(c.self->center, 1.0f));
    const btTransform placement = toBt(position + rotation * c.shape->offset, rotation);
    return isFinite(placement) ? placement : btTransform::getIdentity();
}

// Brings one body up to date. A rebuild covers children, settings, layer and pose together, so it
// returns early; otherwise only what changed is touched.
void PhysicsWorld::Impl::syncBody(BodyState& b) {
    const auto it = bodyOnObject.find(&b.self->object());
    if (it == bodyOnObject.end() || it->second != &b) return;  // a second body on the object
    if (b.dirty || !b.body) {
        rebuildBody(b);
        return;
    }
    if (b.placementDirty) replaceChildren(b);
    applySettings(b);
    const int layer = b.self->object().layer();
    if (layer != b.layer) {
        b.layer = layer;
        refreshLayer(*b.body, layer);
    }
    // writeBack stores the same matrix in both fields after a step, so the simulation's own motion
    // does not come back here as a move by the game.
    if (!sameBits(b.worldMatrix, b.seenWorld)) pushBodyPose(b);
}

// Gathers the usable children again and gives the body a new shape, mass frame and inertia. An
// existing btRigidBody is kept and only handed the new shape, so its velocities carry over.
void PhysicsWorld::Impl::rebuildBody(BodyState& b) {
    RigidBody& rb = *b.self;
    b.children.clear();
    for (ColliderBody* c : colliders)
        if (c->role == Role::Child && c->body == &b && c->shape && c->shape->usable()) b.children.push_back(c);

    // Leaving the world drops the pairs and contacts Bullet cached for the old shape. With inWorld
    // false, applySettings below also does not try to rejoin the body itself.
    if (b.inWorld) world->removeRigidBody(b.body.get());
    b.inWorld = false;

    // Bullet's bounding tree over the children is built only from nine children on.
    auto compound = std::make_unique<btCompoundShape>(b.children.size() > 8);
    std::vector<std::shared_ptr<detail::ShapeHolder>> shapes;
    std::vector<btScalar> masses;
    float volume = 0.0f;
    for (std::size_t i = 0; i < b.children.size(); ++i) {
        ColliderBody& c = *b.children[i];
        compound->addChildShape(childPlacement(c, b), c.shape->shape.get());
        // The index in b.children is also the index in the compound; replaceChildren relies on the
        // two matching.
        c.childIndex = static_cast<int>(i);
        shapes.push_back(c.shape);
        masses.push_back(c.shape->volume);
        volume += c.shape->volume;
        trackPlacement(c);
    }
    btTransform principal = btTransform::getIdentity();
    // A solid ball has 2/5 r² per kilogram, so a radius of 0.5 gives 0.1. This also stands when
    // the children's volumes sum to zero.
    btVector3 inertia(0.1f, 0.1f, 0.1f);  // no shape: a half-metre ball's worth
    if (volume > 0.0f) {
        // Mass shared by volume; the centre of mass and principal axes follow from it.
        for (btScalar& m : masses) m /= volume;
        // The shares add up to 1, as volumes 3 and 1 become 0.75 and 0.25, so the inertia comes
        // out per kilogram and applySettings can scale it by any mass.
        compound->calculatePrincipalAxisTransform(masses.data(), principal, inertia);
        // Bullet takes a body's origin as its centre of mass, so the children are moved into the
        // principal frame. The local bounds are recomputed once, after the loop.
        const btTransform toPrincipal = principal.inverse();
        for (int i = 0; i < compound->getNumChildShapes(); ++i)
            compound->updateChildTransform(i, toPrincipal * compound->getChildTransform(i), false);
        compound->recalculateLocalAabb();
    }
    b.principal = principal;
    b.inertiaPerKg = glm::max(toGlm(inertia), glm::vec3(kMinInertiaPerKg));
    b.placementDirty = false;

    // Tested after the shift: a lone sphere placed half a metre off the object has that offset
    // moved into b.principal and still counts as direct.
    b.direct = b.children.size() == 1 && isIdentity(compound->getChildTransform(0));
    btCollisionShape* shape = b.direct ? b.children[0]->shape->shape.get() : compound.get();
    // Object frame to centre-of-mass frame; writeBack undoes it with the inverse of b.principal.
    const btTransform pose = objectFrame(b) * b.principal;
    if (!b.body) {
        // Mass and inertia here are placeholders that applySettings replaces before the body joins
        // the world. There is no motion state, so poses are written to and read from the body
        // directly.
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, shape, btVector3(1.0f, 1.0f, 1.0f));
        info.m_startWorldTransform = isFinite(pose) ? pose : b.principal;
        b.body = std::make_unique<btRigidBody>(info);
        b.info = {nullptr, &b, b.id, true};
        b.body->setUserPointer(&b.info);
        b.body->setUserIndex(static_cast<int>(b.id));
        b.settingsApplied = false;
    } else {
        b.body->setCollisionShape(shape);
    }
    b.compound = std::move(compound);  // the old one (if any) goes only now that nothing uses it
    // Replaced after the compound, so the old shapes outlive the old compound that points at them.
    b.childShapes = std::move(shapes);
    if (isFinite(pose)) {
        b.body->setWorldTransform(pose);
        b.body->setInterpolationWorldTransform(pose);
    } else if (!b.warnedPose) {
        b.warnedPose = true;
        log(where(rb) + " has a transform that is not a number; it stays where it was");
    }
    // Recorded even when the pose was unusable, so syncBody does not push the same matrix again.
    b.seenWorld = b.worldMatrix;
    b.dirty = false;

    b.layer = rb.object().layer();
    b.settingsApplied = false;
    applySettings(b);  // mass, flags and gravity before it joins the world
    world->addRigidBody(b.body.get(), detail::groupOf(b.layer), maskOfLayer(b.layer));
    b.inWorld = true;
    b.body->forceActivationState(b.kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    b.body->setGravity(b.useGravity && !b.kinematic ? toBt(gravity) : btVector3(0, 0, 0));
    // The factors filter the stored velocities: with rotation frozen the angular factor is zero
    // and a pending spin comes to nothing. A kinematic body discards both.
    if (b.pendingVelocity && !b.kinematic) b.body->setLinearVelocity(toBt(*b.pendingVelocity) * b.body->getLinearFactor());
    if (b.pendingAngular && !b.kinematic) b.body->setAngularVelocity(toBt(*b.pendingAngular) * b.body->getAngularFactor());
    b.pendingVelocity.reset();
    b.pendingAngular.reset();
}

// Moves children inside the existing compound. Centre of mass and inertia stay as the last rebuild
// found them, so the new placements go through the same principal frame.
void PhysicsWorld::Impl::replaceChildren(BodyState& b) {
    b.placementDirty = false;
    if (b.direct) {  // the single child now sits off the centre: it needs the compound
        rebuildBody(b);
        return;
    }
    const btTransform toPrincipal = b.principal.inverse();
    for (std::size_t i = 0; i < b.children.size(); ++i)
        if (ColliderBody* c = b.children[i])
            b.compound->updateChildTransform(static_cast<int>(i), toPrincipal * childPlacement(*c, b), false);
    b.compound->recalculateLocalAabb();
    if (b.inWorld) world->updateSingleAabb(b.body.get());
}

// Compares the designer values with those last applied and passes on only the differences; with
// settingsApplied false, everything is sent.
void PhysicsWorld::Impl::applySettings(BodyState& b) {
    if (!b.body) return;
    RigidBody& rb = *b.self;
    btRigidBody& body = *b.body;
    float mass = rb.mass;
    // Zero must not get through, because Bullet treats a body of zero mass as immovable.
    if (!isFinite(mass) || mass <= 0.0f) {
        if (!b.warnedMass) {
            b.warnedMass = true;
            log(where(rb) + ": mass " + detail::describeNumber(mass) + " is not positive; using " +
                detail::describeNumber(b.settingsApplied ? b.mass : 1.0f) + " kg");
        }
        mass = b.settingsApplied ? b.mass : 1.0f;
    }
    const auto nonNegative = [](float v) { return isFinite(v) && v > 0.0f ? v : 0.0f; };
    const float drag = nonNegative(rb.drag);
    const float angularDrag = nonNegative(rb.angularDrag);
    const bool kinematic = rb.isKinematic;
    const bool first = !b.settingsApplied;
    bool gravityDue = first || rb.useGravity != b.useGravity;

    if (first || kinematic != b.kinematic || !sameBits(mass, b.mass)) {
        // Flags alone do not turn a kinematic body dynamic: Bullet sorts bodies when they
        // join the world, so it leaves and comes back.
        const bool rejoin = b.inWorld && (first || kinematic != b.kinematic);
        if (rejoin) world->removeRigidBody(&body);
        int flags = body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
        if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        body.setCollisionFlags(flags);
        if (kinematic) {
            body.setMassProps(0.0f, btVector3(0, 0, 0));
        } else {
            // At 0.1 per kilogram, a 5 kg body gets 0.5 on that axis.
            body.setMassProps(mass, toBt(b.inertiaPerKg * mass));
        }
        // setMassProps changes only the local inertia; this refreshes the world-space tensor the
        // solver uses.
        body.updateInertiaTensor();
        if (rejoin) world->addRigidBody(&body, detail::groupOf(b.layer), maskOfLayer(b.layer));
        body.forceActivationState(kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
        // A change of mass alone needs no new gravity, since setMassProps rescales the gravity
        // force itself.
        gravityDue = gravityDue || kinematic != b.kinematic || rejoin;
        b.kinematic = kinematic;
        b.mass = mass;
    }
    if (gravityDue) {
        const bool on = rb.useGravity && !kinematic;
        // Without this flag Bullet would hand the world's gravity to the body whenever it is added
        // or the world's gravity changes.
        body.setFlags(on ? body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY : body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(on ? toBt(gravity) : btVector3(0, 0, 0));
        body.activate(true);
        b.useGravity = rb.useGravity;
    }
    if (first || !sameBits(drag, b.drag) || !sameBits(angularDrag, b.angularDrag)) {
        body.setDamping(dampingFor(drag), dampingFor(angularDrag));
        b.drag = drag;
        b.angularDrag = angularDrag;
    }
    if (first || rb.freezeRotation != b.freezeRotation) {
        body.setAngularFactor(rb.freezeRotation ? 0.0f : 1.0f);
        // A zero angular factor stops new spin but leaves the present one, so that is cleared too.
        if (rb.freezeRotation) body.setAngularVelocity(btVector3(0, 0, 0));
        body.activate(true);
        b.freezeRotation = rb.freezeRotation;
    }
    b.settingsApplied = true;
}

// Carries a move made by the game into Bullet. The matrix is marked as seen first, so an unusable
// one is not tried again at each sync.
void PhysicsWorld::Impl::pushBodyPose(BodyState& b) {
    b.seenWorld = b.worldMatrix;
    const btTransform pose = objectFrame(b) * b.principal;
    if (!isFinite(pose)) {
        if (!b.warnedPose) {
            b.warnedPose = true;
            log(where(*b.self) + " was moved to a transform that is not a number; it stays where it was");
        }
        return;
    }
    btRigidBody& body = *b.body;
    body.setWorldTransform(pose);
    // A kinematic body keeps its old interpolation transform: Bullet derives its velocity from the
    // gap between the two, which lets it push what it meets.
    if (!b.kinematic) {
        // The game placed a dynamic body: a teleport, not a motion to solve.
        body.setInterpolationWorldTransform(pose);
        body.activate(true);
    }
    // Queries can run before the next step, so the broadphase must know the new place now.
    world->updateSingleAabb(&body);
}

void PhysicsWorld::Impl::setGravity(glm::vec3 g) {
    if (!isFinite(g)) {
        log("Gravity " + detail::describeVector(g) + " is not a number; it stays " + detail::describeVector(gravity));
        return;
    }
    gravity = g;
    // Bodies that join later take their gravity from the world, so it is set here as well as on
    // each body below.
    world->setGravity(toBt(g));
    // Bullet's own setGravity skips sleeping bodies.
    for (BodyState* b : bodies)
        if (b->body && !b->kinematic && b->useGravity) {
            b->body->setGravity(toBt(g));
            b->body->activate(true);
        }
}

}  // namespace host
