/*
 * Connects collider components to the physics world. Enabling creates a bookkeeping record once
 * and adds it to the world, and disabling or destroying takes it out; the record's world pointer
 * tells whether the collider is in. Changes mark the world dirty, and queries make it sync before
 * they read, so their answers include those changes.
 */
#include "host/physics/collider.h"

#include "host/physics/detail/world_impl.h"
#include "host/physics/rigid_body.h"
#include "host/scene/scene_object.h"
#include "host/scene/services.h"

namespace host {

Collider::Collider() = default;

Collider::~Collider() {
    // Normally gone already (onDisabled); an object destroyed without that leaves quietly.
    if (m_body && m_body->world) m_body->world->removeCollider(*m_body, detail::EndDelivery::Nobody);
}

void Collider::setTrigger(bool trigger) {
    // Setting the same value again costs no sync and leaves current pairs alone.
    if (trigger == isTrigger) return;
    isTrigger = trigger;
    if (m_body && m_body->world) {
        // At once, so that the pairs it had end before anything else happens.
        m_body->world->markDirty();
        m_body->world->sync();
    }
}

Bounds Collider::bounds() const {
    // While off, both corners are zero, so contains() still holds for the origin itself; a caller
    // cannot tell this from a real point-sized box there.
    if (!m_body || !m_body->world) return {};
    m_body->world->ensureSynced();
    return m_body->world->boundsOf(*m_body);
}

RigidBody* Collider::attachedRigidBody() const {
    if (!m_body || !m_body->world) return nullptr;
    // The link to a rigid body is read only after syncing, and is null for a static collider.
    m_body->world->ensureSynced();
    return m_body->body ? m_body->body->self : nullptr;
}

void Collider::onEnabled() {
    // The record outlives a disable, so enabling again reuses it with its revision count.
    if (!m_body) {
        m_body = std::make_unique<detail::ColliderBody>();
        m_body->self = this;
    }
    services().physics().impl().addCollider(*m_body);
}

void Collider::onDisabled() {
    if (m_body && m_body->world) m_body->world->removeCollider(*m_body, detail::EndDelivery::OtherSide);
}

void Collider::shapeChanged() {
    if (!m_body) return;  // built from the current values when it is first enabled
    // Counted even while out of the world. The rebuild itself waits for a sync, so several changes
    // in a row can share one.
    ++m_body->revision;
    if (m_body->world) m_body->world->markDirty();
}

void Collider::describe(TypeBuilder<Collider>& t) {
    t.field("isTrigger", &Collider::isTrigger);
    t.field("center", &Collider::center);
}

void BoxCollider::describe(TypeBuilder<BoxCollider>& t) {
    // Brings in isTrigger and center, which the derived colliders here share, before the shape's
    // own fields.
    t.base<Collider>();
    t.field("size", &BoxCollider::size);
}

void SphereCollider::describe(TypeBuilder<SphereCollider>& t) {
    t.base<Collider>();
    t.field("radius", &SphereCollider::radius);
}

void CapsuleCollider::describe(TypeBuilder<CapsuleCollider>& t) {
    t.base<Collider>();
    t.field("radius", &CapsuleCollider::radius);
    t.field("height", &CapsuleCollider::height);
    t.field("direction", &CapsuleCollider::direction);
}

void MeshCollider::describe(TypeBuilder<MeshCollider>& t) {
    t.base<Collider>();
    t.field("vertices", &MeshCollider::vertices);
    t.field("triangles", &MeshCollider::triangles);
}

void HeightFieldCollider::describe(TypeBuilder<HeightFieldCollider>& t) {
    t.base<Collider>();
    t.field("columns", &HeightFieldCollider::columns);
    t.field("rows", &HeightFieldCollider::rows);
    t.field("cellSize", &HeightFieldCollider::cellSize);
    t.field("heights", &HeightFieldCollider::heights);
}

}  // namespace host
