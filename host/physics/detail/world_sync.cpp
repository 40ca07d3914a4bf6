// PhysicsWorld::Impl: the sync that brings Bullet in line with the scene's colliders
// (their roles, shapes, layers and poses) before each step and query.

#include "host/physics/detail/world_impl.h"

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
using detail::where;

namespace {

/// The object's scale in the world as the product of the local scales up its chain. Exact,
/// unlike the column lengths of a turned world matrix: an unchanged scale compares equal and
/// a tumbling body does not rebuild its shapes every step.
glm::vec3 worldScaleOf(const SceneObject& o) {
    glm::vec3 s = glm::abs(o.transform().localScale());
    for (const SceneObject* p = o.parent(); p; p = p->parent()) s *= glm::abs(p->transform().localScale());
    return s;
}

}  // namespace

detail::BodyState* PhysicsWorld::Impl::bodyAbove(const SceneObject& o) const {
    for (const SceneObject* p = &o; p; p = p->parent()) {
        const auto it = bodyOnObject.find(p);
        if (it != bodyOnObject.end()) return it->second;
    }
    return nullptr;
}

void PhysicsWorld::Impl::sync() {
    dirty = false;
    // Ends found while Bullet is half-changed wait until it is whole again.
    tracker.hold();
    for (BodyState* b : bodies) {
        b->worldMatrix = b->self->object().transform().worldMatrix();
        // A transform that is not a number keeps the last good scale (the pose is refused later).
        const glm::vec3 scale = worldScaleOf(b->self->object());
        if (isFinite(scale)) b->scale = scale;
    }
    for (ColliderBody* c : colliders) resolveCollider(*c);
    std::uint32_t movers = 0;
    for (BodyState* b : bodies) {
        syncBody(*b);
        if (b->inWorld) movers |= static_cast<std::uint32_t>(b->body->getBroadphaseHandle()->m_collisionFilterGroup);
    }
    for (ColliderBody* c : colliders) {
        placeStandalone(*c);
        if (!detail::isStandalone(c->role) || !c->object) continue;
        // A fixed solid leaves the broadphase's movers two steps after it was last placed.
        const auto* proxy = static_cast<const btDbvtProxy*>(c->object->getBroadphaseHandle());
        const bool still = c->role == Role::Static && !c->movedByGame && proxy && proxy->stage == btDbvtBroadphase::STAGECOUNT;
        if (!still) movers |= static_cast<std::uint32_t>(detail::groupOf(c->layer));
    }
    moverLayers = movers;
    tracker.release();
}

void PhysicsWorld::Impl::resolveCollider(ColliderBody& c) {
    Collider& collider = *c.self;
    const SceneObject& obj = collider.object();
    c.worldMatrix = obj.transform().worldMatrix();

    glm::vec3 scale = worldScaleOf(obj);
    if (!isFinite(scale)) scale = c.shape ? c.params.scale : glm::vec3(1.0f);
    const detail::ShapeParams params = detail::shapeParamsOf(collider, c.kind, scale, c.revision);
    const bool newShape = !c.shape || !(params == c.params);
    if (newShape) {
        c.params = params;
        c.shape = detail::buildShape(collider, params);
    }

    BodyState* owner = c.isCharacter ? nullptr : bodyAbove(obj);
    Role role = Role::Static;
    if (c.isCharacter) {
        role = Role::Character;
        if (collider.isTrigger && !c.warnedCharacterTrigger) {
            c.warnedCharacterTrigger = true;
            log(where(collider) + " cannot be a trigger; it stays solid");
        }
    } else if (collider.isTrigger) {
        role = Role::Trigger;
    } else if (owner && !detail::canMoveWithBody(params.kind)) {
        if (!c.warnedOnBody) {
            c.warnedOnBody = true;
            log(where(collider) + " is under a RigidBody but only primitive shapes move with a body; it stays static");
        }
    } else if (owner) {
        role = Role::Child;
    }

    if (role != c.role || owner != c.body) {
        changeRole(c, role, owner);
    } else if (newShape) {
        reshape(c);
    }
    if (c.role == Role::Child) trackPlacement(c);
}

void PhysicsWorld::Impl::changeRole(ColliderBody& c, Role role, BodyState* owner) {
    const bool wasTrigger = c.role == Role::Trigger;
    const bool wasStandalone = detail::isStandalone(c.role);
    if (c.role == Role::Child) leaveRole(c);
    if (wasStandalone && !detail::isStandalone(role)) removeObject(c);
    c.role = role;
    c.body = owner;
    const bool filterChanged = updateInfo(c);
    if (role == Role::Child) {
        owner->dirty = true;
    } else if (detail::isStandalone(role)) {
        if (c.object) {
            // Static and trigger swap in place: Bullet keeps the object and its pairs.
            const bool trigger = role == Role::Trigger;
            int flags = c.object->getCollisionFlags() &
                        ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                          btCollisionObject::CF_NO_CONTACT_RESPONSE);
            if (trigger) flags |= btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE;
            else flags |= c.movedByGame ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
            c.object->setCollisionFlags(flags);
            ++layoutRevision;
            // The pair filter reads the owner and the moving flag: let it look again.
            if (filterChanged) world->refreshBroadphaseProxy(c.object.get());
            settle(c);
        } else {
            createObject(c);
        }
    }
    if (wasTrigger != (role == Role::Trigger)) tracker.purge(c.id, detail::EndDelivery::BothSides);
}

void PhysicsWorld::Impl::leaveRole(ColliderBody& c) {
    if (c.role == Role::Child && c.body) {
        // The compound keeps the shape alive until the body is rebuilt at the next sync.
        for (ColliderBody*& child : c.body->children)
            if (child == &c) child = nullptr;
        c.body->dirty = true;
        c.childIndex = -1;
        dirty = true;
    }
    if (detail::isStandalone(c.role)) removeObject(c);
}

bool PhysicsWorld::Impl::updateInfo(ColliderBody& c) {
    const detail::ObjectInfo before = c.info;
    c.info.collider = &c;
    c.info.body = nullptr;
    switch (c.role) {
        case Role::Character:
            c.info.owner = c.id;
            c.info.moving = true;
            break;
        case Role::Trigger:
            c.info.owner = c.body ? c.body->id : 0;
            c.info.moving = c.body != nullptr;
            break;
        default:
            c.info.owner = c.body ? c.body->id : 0;
            c.info.moving = false;
            break;
    }
    return before.owner != c.info.owner || before.moving != c.info.moving;
}

void PhysicsWorld::Impl::reshape(ColliderBody& c) {
    if (c.role == Role::Child) {
        c.body->dirty = true;
        return;
    }
    if (!detail::isStandalone(c.role)) return;
    removeObject(c);
    createObject(c);
}

void PhysicsWorld::Impl::trackPlacement(ColliderBody& c) {
    BodyState& b = *c.body;
    const SceneObject& bodyObject = b.self->object();
    glm::mat4 chain(1.0f);
    for (const SceneObject* o = &c.self->object(); o && o != &bodyObject; o = o->parent())
        chain = o->transform().localMatrix() * chain;
    if (!isFinite(chain) || !isFinite(c.self->center)) return;  // keeps its last good place
    if (sameBits(chain, c.chain) && sameBits(b.scale, c.chainScale) && sameBits(c.self->center, c.chainCenter)) return;
    c.chain = chain;
    c.chainScale = b.scale;
    c.chainCenter = c.self->center;
    b.placementDirty = true;
}

void PhysicsWorld::Impl::createObject(ColliderBody& c) {
    if (!c.shape || !c.shape->usable()) return;  // nothing to collide with
    const btTransform pose = standalonePose(c);
    if (!isFinite(pose)) {
        if (!c.warnedPose) {
            c.warnedPose = true;
            log(where(*c.self) + " has a transform that is not a number; it is left out of the world");
        }
        return;
    }
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(c.shape->shape.get());
    o->setUserPointer(&c.info);
    o->setUserIndex(static_cast<int>(c.id));
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (c.role == Role::Trigger)
        flags = btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE;
    else if (c.role == Role::Character || c.movedByGame)
        flags = btCollisionObject::CF_KINEMATIC_OBJECT;
    o->setCollisionFlags(flags);
    o->setWorldTransform(pose);
    c.layer = c.self->object().layer();
    world->addCollisionObject(o.get(), detail::groupOf(c.layer), maskOfLayer(c.layer));
    c.object = std::move(o);
    settle(c);
    ++layoutRevision;
    c.seenWorld = c.worldMatrix;
    c.seenCenter = c.self->center;
    c.needsPlacement = false;
}

void PhysicsWorld::Impl::settle(ColliderBody& c) {
    btCollisionObject& o = *c.object;
    if (c.role != Role::Static || c.movedByGame) {
        // Moving objects and triggers must stay awake or sleeping bodies never notice them.
        o.forceActivationState(DISABLE_DEACTIVATION);
        return;
    }
    // A fixed solid is placed once and then left out of Bullet's per-step bounds update: an
    // object updated every step never leaves the broadphase's tree of movers, and a large one
    // there (the ground) makes every query and pair search among the movers walk more of it.
    world->updateSingleAabb(&o);
    o.forceActivationState(ISLAND_SLEEPING);
}

void PhysicsWorld::Impl::removeObject(ColliderBody& c) {
    if (!c.object) return;
    world->removeCollisionObject(c.object.get());
    c.object.reset();
    c.needsPlacement = true;
}

btTransform PhysicsWorld::Impl::standalonePose(const ColliderBody& c) const {
    const glm::vec3 position = glm::vec3(c.worldMatrix * glm::vec4(c.self->center, 1.0f));
    // A character's capsule stays upright whatever way its object faces.
    const glm::quat rotation = c.isCharacter ? glm::quat(1.0f, 0.0f, 0.0f, 0.0f) : c.self->object().transform().rotation();
    return toBt(position + rotation * c.shape->offset, rotation);
}

void PhysicsWorld::Impl::placeStandalone(ColliderBody& c) {
    if (!detail::isStandalone(c.role)) return;
    if (!c.object) {
        createObject(c);
        return;
    }
    const int layer = c.self->object().layer();
    if (layer != c.layer) {
        c.layer = layer;
        refreshLayer(*c.object, layer);
        if (c.role == Role::Static && !c.movedByGame) world->updateSingleAabb(c.object.get());  // a fresh proxy
    }
    if (!c.needsPlacement && sameBits(c.worldMatrix, c.seenWorld) && sameBits(c.self->center, c.seenCenter)) return;
    const btTransform pose = standalonePose(c);
    c.seenWorld = c.worldMatrix;
    c.seenCenter = c.self->center;
    c.needsPlacement = false;
    if (!isFinite(pose)) {
        if (!c.warnedPose) {
            c.warnedPose = true;
            log(where(*c.self) + " was moved to a transform that is not a number; it stays where it was");
        }
        return;
    }
    if (c.role == Role::Static && !c.movedByGame) {
        c.movedByGame = true;
        c.object->setCollisionFlags((c.object->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                    btCollisionObject::CF_KINEMATIC_OBJECT);
        settle(c);
    }
    c.object->setWorldTransform(pose);
    world->updateSingleAabb(c.object.get());
    ++layoutRevision;
}

void PhysicsWorld::Impl::refreshLayer(btCollisionObject& o, int layer) {
    btBroadphaseProxy* proxy = o.getBroadphaseHandle();
    if (!proxy) return;
    proxy->m_collisionFilterGroup = detail::groupOf(layer);
    proxy->m_collisionFilterMask = maskOfLayer(layer);
    ++layoutRevision;
    // A new proxy: pairs the old layer allowed must not survive.
    world->refreshBroadphaseProxy(&o);
}

}  // namespace host
