/*
 * Lets game code read and drive one Bullet rigid body through a component. Calls reach Bullet
 * through ready() or awake(), which sync the world first, so a body enabled or altered this frame
 * is up to date before it is used. Velocities set before a Bullet body exists are held as pending
 * in the shared BodyState, while forces are dropped. Kinematic bodies ignore velocities, forces
 * and torques, and values that are not finite are refused.
 */
#include "host/physics/rigid_body.h"

#include "host/physics/detail/bullet_math.h"
#include "host/physics/detail/world_impl.h"
#include "host/scene/scene_object.h"
#include "host/scene/services.h"
#include "host/util/log.h"

namespace host {

using detail::BodyState;
using detail::toBt;
using detail::toGlm;

namespace {

/// The Bullet body once it is in the world; null while the component is off (or is a
/// second body on its object).
btRigidBody* ready(BodyState& s) {
    if (!s.world) return nullptr;
    // Sync before reading inWorld and body, as the sync may change both.
    s.world->ensureSynced();
    return s.inWorld ? s.body.get() : nullptr;
}

/// Bullet ignores writes to a sleeping body: wake it first.
btRigidBody* awake(BodyState& s) {
    btRigidBody* b = ready(s);
    if (b) b->activate(true);
    return b;
}

// Callers write the public field first, so the settings pass finds the new value. Without a world
// the field alone keeps it.
void applyNow(BodyState& s) {
    if (!s.world) return;
    s.world->ensureSynced();
    s.world->applySettings(s);
}

// One flag serves velocities, forces and torques alike, so after a first bad value of one kind,
// later ones of any kind on this body are ignored silently.
bool usable(BodyState& s, const RigidBody& rb, glm::vec3 v, const char* what) {
    if (detail::isFinite(v)) return true;
    if (!s.warnedForce) {
        s.warnedForce = true;
        log(rb.type().name() + " on " + rb.object().path() + ": " + what + " " + detail::describeVector(v) +
            " is not a number; ignored");
    }
    return false;
}

}  // namespace

RigidBody::RigidBody() : m_state(std::make_unique<detail::BodyState>()) { m_state->self = this; }

RigidBody::~RigidBody() {
    // The world keeps plain pointers to the BodyState, so it must let go before m_state is freed.
    if (m_state->world) m_state->world->removeBody(*m_state, detail::EndDelivery::Nobody);
}

void RigidBody::setMass(float kilograms) {
    mass = kilograms;
    applyNow(*m_state);
}

void RigidBody::setKinematic(bool kinematic) {
    isKinematic = kinematic;
    applyNow(*m_state);
}

void RigidBody::setUseGravity(bool on) {
    useGravity = on;
    applyNow(*m_state);
}

void RigidBody::setFreezeRotation(bool frozen) {
    freezeRotation = frozen;
    applyNow(*m_state);
}

void RigidBody::setDrag(float d) {
    drag = d;
    applyNow(*m_state);
}

glm::vec3 RigidBody::velocity() const {
    if (const btRigidBody* b = ready(*m_state)) return toGlm(b->getLinearVelocity());
    return m_state->pendingVelocity.value_or(glm::vec3(0.0f));
}

void RigidBody::setVelocity(glm::vec3 v) {
    if (!usable(*m_state, *this, v, "velocity")) return;
    if (btRigidBody* b = awake(*m_state)) {
        // The velocity of a kinematic body is not the caller's to set, so the value is dropped.
        if (!m_state->kinematic) b->setLinearVelocity(toBt(v));
    } else if (!m_state->world || !m_state->body) {
        // Kept only while there is no world or no Bullet body; velocity() returns it meanwhile.
        m_state->pendingVelocity = v;
    }
}

glm::vec3 RigidBody::angularVelocity() const {
    if (const btRigidBody* b = ready(*m_state)) return toGlm(b->getAngularVelocity());
    return m_state->pendingAngular.value_or(glm::vec3(0.0f));
}

void RigidBody::setAngularVelocity(glm::vec3 w) {
    if (!usable(*m_state, *this, w, "angular velocity")) return;
    if (btRigidBody* b = awake(*m_state)) {
        // Bullet's setter does not apply the angular factor; without this product a locked axis
        // would start to turn.
        if (!m_state->kinematic) b->setAngularVelocity(toBt(w) * b->getAngularFactor());
    } else if (!m_state->world || !m_state->body) {
        m_state->pendingAngular = w;
    }
}

void RigidBody::addForce(glm::vec3 force, ForceMode mode) {
    if (!usable(*m_state, *this, force, "force")) return;
    btRigidBody* b = awake(*m_state);
    if (!b || m_state->kinematic) return;
    const btVector3 f = toBt(force);
    switch (mode) {
        case ForceMode::Force: b->applyCentralForce(f); break;
        // Bullet divides force by mass, so multiplying first cancels it: 10 m/s² on a 5 kg body
        // becomes 50 N.
        case ForceMode::Acceleration: b->applyCentralForce(f * m_state->mass); break;
        case ForceMode::Impulse: b->applyCentralImpulse(f); break;
        // Writing the velocity directly bypasses the linear factor that applyCentralImpulse would
        // apply, so it is applied by hand.
        case ForceMode::VelocityChange: b->setLinearVelocity(b->getLinearVelocity() + f * b->getLinearFactor()); break;
    }
}

void RigidBody::addRelativeForce(glm::vec3 localForce, ForceMode mode) {
    if (!usable(*m_state, *this, localForce, "force")) return;
    // Only the orientation is needed here; addForce does the waking and the kinematic check.
    const btRigidBody* b = ready(*m_state);
    if (!b) return;
    // The object's frame, not the principal axes the body turns about.
    const btQuaternion frame = (b->getWorldTransform() * m_state->principal.inverse()).getRotation();
    addForce(toGlm(quatRotate(frame, toBt(localForce))), mode);
}

void RigidBody::addForceAtPosition(glm::vec3 force, glm::vec3 worldPoint, ForceMode mode) {
    if (!usable(*m_state, *this, force, "force") || !usable(*m_state, *this, worldPoint, "force position")) return;
    btRigidBody* b = awake(*m_state);
    if (!b || m_state->kinematic) return;
    const btVector3 f = toBt(force);
    // Bullet wants the offset from the centre of mass in world axes, not a world point. A 10 N
    // push along y, 2 m out along x, gives a torque of 20 about z.
    const btVector3 arm = toBt(worldPoint) - b->getCenterOfMassPosition();
    switch (mode) {
        case ForceMode::Force: b->applyForce(f, arm); break;
        case ForceMode::Acceleration: b->applyForce(f * m_state->mass, arm); break;
        case ForceMode::Impulse: b->applyImpulse(f, arm); break;
        // An impulse of f times mass changes the linear velocity by f and adds the spin the arm
        // causes.
        case ForceMode::VelocityChange: b->applyImpulse(f * m_state->mass, arm); break;
    }
}

void RigidBody::addTorque(glm::vec3 torque, ForceMode mode) {
    if (!usable(*m_state, *this, torque, "torque")) return;
    btRigidBody* b = awake(*m_state);
    if (!b || m_state->kinematic) return;
    const btVector3 t = toBt(torque);
    const auto inertiaTimes = [b](const btVector3& v) {
        // World inertia R·I·Rᵀ from Bullet's inverse local diagonal.
        const btMatrix3x3& r = b->getWorldTransform().getBasis();
        const btVector3 inv = b->getInvInertiaDiagLocal();
        const btVector3 local = r.transpose() * v;
        // Dividing by the inverse multiplies by the inertia: a component of 3 with inverse 0.5
        // becomes 6, which Bullet turns back into 3. An inverse of 0 means the axis cannot turn,
        // so it gives 0 instead of a division by zero.
        const btVector3 scaled(inv.x() > 0 ? local.x() / inv.x() : 0, inv.y() > 0 ? local.y() / inv.y() : 0,
                               inv.z() > 0 ? local.z() / inv.z() : 0);
        return r * scaled;
    };
    switch (mode) {
        case ForceMode::Force: b->applyTorque(t); break;
        case ForceMode::Acceleration: b->applyTorque(inertiaTimes(t)); break;
        case ForceMode::Impulse: b->applyTorqueImpulse(t); break;
        case ForceMode::VelocityChange: b->setAngularVelocity(b->getAngularVelocity() + t * b->getAngularFactor()); break;
    }
}

glm::vec3 RigidBody::worldCenterOfMass() const {
    if (const btRigidBody* b = ready(*m_state)) return toGlm(b->getCenterOfMassPosition());
    // With no body in the world this falls back to the object's position, whatever its shapes'
    // centre.
    return object().transform().position();
}

glm::vec3 RigidBody::pointVelocity(glm::vec3 worldPoint) const {
    const btRigidBody* b = ready(*m_state);
    // Pending spin is left out here, so every point gets the same velocity.
    if (!b) return m_state->pendingVelocity.value_or(glm::vec3(0.0f));
    if (!detail::isFinite(worldPoint)) return toGlm(b->getLinearVelocity());
    return toGlm(b->getVelocityInLocalPoint(toBt(worldPoint) - b->getCenterOfMassPosition()));
}

void RigidBody::onEnabled() { services().physics().impl().addBody(*m_state); }

void RigidBody::onDisabled() {
    // Delivery differs from the destructor's: OtherSide here, Nobody there.
    if (m_state->world) m_state->world->removeBody(*m_state, detail::EndDelivery::OtherSide);
}

void RigidBody::describe(TypeBuilder<RigidBody>& t) {
    t.field("mass", &RigidBody::mass);
    t.field("drag", &RigidBody::drag);
    t.field("angularDrag", &RigidBody::angularDrag);
    t.field("isKinematic", &RigidBody::isKinematic);
    t.field("useGravity", &RigidBody::useGravity);
    t.field("freezeRotation", &RigidBody::freezeRotation);
}

}  // namespace host
