#include "host/physics/detail/world_impl.h"

#include <algorithm>
#include <cmath>

#include "host/app/log.h"
#include "host/app/runtime.h"
#include "host/physics/character_controller.h"
#include "host/physics/detail/bullet_math.h"
#include "host/physics/detail/shape_builder.h"
#include "host/physics/rigid_body.h"
#include "host/scene/scene_object.h"

namespace host {

using detail::BodyState;
using detail::ColliderBody;
using detail::isFinite;
using detail::Role;
using detail::sameBits;
using detail::toBt;
using detail::toGlm;

namespace {

// Beyond this distance from the origin a body is lost (fell off the world, or blew up).
constexpr float kWorldLimit = 1.0e5f;
// Queries longer than this are cut: Bullet's ray arithmetic is float.
constexpr float kMaxQueryDistance = 1.0e6f;
constexpr float kMinInertiaPerKg = 1.0e-4f;

std::string where(const Component& c) { return c.type().name() + " on " + c.object().path(); }

/// Bullet damping for a drag: Bullet scales velocity by (1 - d)^h each step; this d makes
/// one fixed step scale it by 1 / (1 + drag·h), which stays stable for any drag.
float dampingFor(float drag) {
    if (!(drag > 0.0f)) return 0.0f;
    const double h = PhysicsWorld::kStep;
    const double keep = std::pow(1.0 + static_cast<double>(drag) * h, -1.0 / h);
    return static_cast<float>(std::clamp(1.0 - keep, 0.0, 1.0));
}

bool isIdentity(const btTransform& t) {
    const btQuaternion q = t.getRotation();
    return t.getOrigin().length2() < 1.0e-12f && std::abs(std::abs(q.w()) - 1.0f) < 1.0e-6f;
}

/// The object's scale in the world as the product of the local scales up its chain. Exact,
/// unlike the column lengths of a turned world matrix: an unchanged scale compares equal and
/// a tumbling body does not rebuild its shapes every step.
glm::vec3 worldScaleOf(const SceneObject& o) {
    glm::vec3 s = glm::abs(o.transform().localScale());
    for (const SceneObject* p = o.parent(); p; p = p->parent()) s *= glm::abs(p->transform().localScale());
    return s;
}

int depthOf(const SceneObject& o) {
    int d = 0;
    for (const SceneObject* p = o.parent(); p; p = p->parent()) ++d;
    return d;
}

}  // namespace

PhysicsWorld::Impl::Impl(Runtime& rt, const LayerTable& layerNames) : runtime(rt) {
    layers.loadIgnoreList(rt.contentDir() / "config" / "layers.json", layerNames);
    config = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
    world->setGravity(toBt(gravity));
    world->getPairCache()->setOverlapFilterCallback(&filter);
}

PhysicsWorld::Impl::~Impl() {
    // Components normally leave before the world; any still here are cut loose quietly.
    for (ColliderBody* c : colliders) {
        removeObject(*c);
        c->role = Role::None;
        c->body = nullptr;
        c->world = nullptr;
    }
    for (BodyState* b : bodies) {
        if (b->inWorld) world->removeRigidBody(b->body.get());
        b->inWorld = false;
        b->world = nullptr;
    }
}

// ---- registration ----

void PhysicsWorld::Impl::addCollider(ColliderBody& c) {
    if (c.world) return;
    c.world = this;
    if (c.id == 0) c.id = nextId++;
    c.kind = detail::shapeKindOf(*c.self);
    c.isCharacter = c.kind == detail::ShapeKind::Character;
    c.needsPlacement = true;
    colliders.push_back(&c);
    dirty = true;
}

void PhysicsWorld::Impl::removeCollider(ColliderBody& c, detail::EndDelivery delivery) {
    if (c.world != this) return;
    leaveRole(c);
    c.role = Role::None;
    c.body = nullptr;
    c.world = nullptr;
    std::erase(colliders, &c);
    dirty = true;
    tracker.purge(c.id, delivery);  // last: the game may react to the ends
}

void PhysicsWorld::Impl::addBody(BodyState& b) {
    if (b.world) return;
    b.world = this;
    if (b.id == 0) b.id = nextId++;
    b.dirty = true;
    b.settingsApplied = false;
    bodies.push_back(&b);
    const auto [it, inserted] = bodyOnObject.try_emplace(&b.self->object(), &b);
    if (!inserted && !b.warnedSecond) {
        b.warnedSecond = true;
        log("A second RigidBody on " + b.self->object().path() + " is ignored");
    }
    dirty = true;
}

void PhysicsWorld::Impl::removeBody(BodyState& b, detail::EndDelivery delivery) {
    if (b.world != this) return;
    std::vector<std::uint32_t> ended;
    for (ColliderBody* c : colliders) {
        if (c->body != &b) continue;
        ended.push_back(c->id);
        leaveRole(*c);
        c->role = Role::None;
        c->body = nullptr;
        c->needsPlacement = true;
    }
    if (b.inWorld) world->removeRigidBody(b.body.get());
    b.inWorld = false;
    b.body.reset();
    b.compound.reset();
    b.children.clear();
    b.childShapes.clear();
    b.world = nullptr;
    std::erase(bodies, &b);
    const auto it = bodyOnObject.find(&b.self->object());
    if (it != bodyOnObject.end() && it->second == &b) {
        bodyOnObject.erase(it);
        for (BodyState* other : bodies)  // a second body on the object takes over
            if (&other->self->object() == &b.self->object()) {
                bodyOnObject.emplace(&other->self->object(), other);
                break;
            }
    }
    dirty = true;
    for (std::uint32_t id : ended) tracker.purge(id, delivery);
}

// ---- the sync ----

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
    for (BodyState* b : bodies) syncBody(*b);
    for (ColliderBody* c : colliders) placeStandalone(*c);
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
            c.object->forceActivationState(DISABLE_DEACTIVATION);
            // The pair filter reads the owner and the moving flag: let it look again.
            if (filterChanged) world->refreshBroadphaseProxy(c.object.get());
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
    // Moving objects and triggers must stay awake or sleeping bodies never notice them.
    o->forceActivationState(DISABLE_DEACTIVATION);
    c.object = std::move(o);
    c.seenWorld = c.worldMatrix;
    c.seenCenter = c.self->center;
    c.needsPlacement = false;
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
    }
    c.object->setWorldTransform(pose);
    world->updateSingleAabb(c.object.get());
}

void PhysicsWorld::Impl::refreshLayer(btCollisionObject& o, int layer) {
    btBroadphaseProxy* proxy = o.getBroadphaseHandle();
    if (!proxy) return;
    proxy->m_collisionFilterGroup = detail::groupOf(layer);
    proxy->m_collisionFilterMask = maskOfLayer(layer);
    // A new proxy: pairs the old layer allowed must not survive.
    world->refreshBroadphaseProxy(&o);
}

// ---- bodies ----

btTransform PhysicsWorld::Impl::objectFrame(const BodyState& b) const {
    return toBt(glm::vec3(b.worldMatrix[3]), b.self->object().transform().rotation());
}

btTransform PhysicsWorld::Impl::childPlacement(const ColliderBody& c, const BodyState& b) const {
    // The collider's frame in the body object's frame, with the body's scale applied (the
    // Bullet body itself carries no scale).
    const SceneObject& bodyObject = b.self->object();
    glm::mat4 chain(1.0f);
    glm::quat rotation(1.0f, 0.0f, 0.0f, 0.0f);
    for (const SceneObject* o = &c.self->object(); o && o != &bodyObject; o = o->parent()) {
        chain = o->transform().localMatrix() * chain;
        rotation = o->transform().localRotation() * rotation;
    }
    const glm::vec3 position = b.scale * glm::vec3(chain * glm::vec4(c.self->center, 1.0f));
    const btTransform placement = toBt(position + rotation * c.shape->offset, rotation);
    return isFinite(placement) ? placement : btTransform::getIdentity();
}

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
    if (!sameBits(b.worldMatrix, b.seenWorld)) pushBodyPose(b);
}

void PhysicsWorld::Impl::rebuildBody(BodyState& b) {
    RigidBody& rb = *b.self;
    b.children.clear();
    for (ColliderBody* c : colliders)
        if (c->role == Role::Child && c->body == &b && c->shape && c->shape->usable()) b.children.push_back(c);

    if (b.inWorld) world->removeRigidBody(b.body.get());
    b.inWorld = false;

    auto compound = std::make_unique<btCompoundShape>(b.children.size() > 8);
    std::vector<std::shared_ptr<detail::ShapeHolder>> shapes;
    std::vector<btScalar> masses;
    float volume = 0.0f;
    for (std::size_t i = 0; i < b.children.size(); ++i) {
        ColliderBody& c = *b.children[i];
        compound->addChildShape(childPlacement(c, b), c.shape->shape.get());
        c.childIndex = static_cast<int>(i);
        shapes.push_back(c.shape);
        masses.push_back(c.shape->volume);
        volume += c.shape->volume;
        trackPlacement(c);
    }
    btTransform principal = btTransform::getIdentity();
    btVector3 inertia(0.1f, 0.1f, 0.1f);  // no shape: a half-metre ball's worth
    if (volume > 0.0f) {
        // Mass shared by volume; the centre of mass and principal axes follow from it.
        for (btScalar& m : masses) m /= volume;
        compound->calculatePrincipalAxisTransform(masses.data(), principal, inertia);
        const btTransform toPrincipal = principal.inverse();
        for (int i = 0; i < compound->getNumChildShapes(); ++i)
            compound->updateChildTransform(i, toPrincipal * compound->getChildTransform(i), false);
        compound->recalculateLocalAabb();
    }
    b.principal = principal;
    b.inertiaPerKg = glm::max(toGlm(inertia), glm::vec3(kMinInertiaPerKg));
    b.placementDirty = false;

    b.direct = b.children.size() == 1 && isIdentity(compound->getChildTransform(0));
    btCollisionShape* shape = b.direct ? b.children[0]->shape->shape.get() : compound.get();
    const btTransform pose = objectFrame(b) * b.principal;
    if (!b.body) {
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
    b.childShapes = std::move(shapes);
    if (isFinite(pose)) {
        b.body->setWorldTransform(pose);
        b.body->setInterpolationWorldTransform(pose);
    } else if (!b.warnedPose) {
        b.warnedPose = true;
        log(where(rb) + " has a transform that is not a number; it stays where it was");
    }
    b.seenWorld = b.worldMatrix;
    b.dirty = false;

    b.layer = rb.object().layer();
    b.settingsApplied = false;
    applySettings(b);  // mass, flags and gravity before it joins the world
    world->addRigidBody(b.body.get(), detail::groupOf(b.layer), maskOfLayer(b.layer));
    b.inWorld = true;
    b.body->forceActivationState(b.kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    b.body->setGravity(b.useGravity && !b.kinematic ? toBt(gravity) : btVector3(0, 0, 0));
    if (b.pendingVelocity && !b.kinematic) b.body->setLinearVelocity(toBt(*b.pendingVelocity) * b.body->getLinearFactor());
    if (b.pendingAngular && !b.kinematic) b.body->setAngularVelocity(toBt(*b.pendingAngular) * b.body->getAngularFactor());
    b.pendingVelocity.reset();
    b.pendingAngular.reset();
}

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

void PhysicsWorld::Impl::applySettings(BodyState& b) {
    if (!b.body) return;
    RigidBody& rb = *b.self;
    btRigidBody& body = *b.body;
    float mass = rb.mass;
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
            body.setMassProps(mass, toBt(b.inertiaPerKg * mass));
        }
        body.updateInertiaTensor();
        if (rejoin) world->addRigidBody(&body, detail::groupOf(b.layer), maskOfLayer(b.layer));
        body.forceActivationState(kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
        gravityDue = gravityDue || kinematic != b.kinematic || rejoin;
        b.kinematic = kinematic;
        b.mass = mass;
    }
    if (gravityDue) {
        const bool on = rb.useGravity && !kinematic;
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
        if (rb.freezeRotation) body.setAngularVelocity(btVector3(0, 0, 0));
        body.activate(true);
        b.freezeRotation = rb.freezeRotation;
    }
    b.settingsApplied = true;
}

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
    if (!b.kinematic) {
        // The game placed a dynamic body: a teleport, not a motion to solve.
        body.setInterpolationWorldTransform(pose);
        body.activate(true);
    }
    world->updateSingleAabb(&body);
}

void PhysicsWorld::Impl::setGravity(glm::vec3 g) {
    if (!isFinite(g)) {
        log("Gravity " + detail::describeVector(g) + " is not a number; it stays " + detail::describeVector(gravity));
        return;
    }
    gravity = g;
    world->setGravity(toBt(g));
    // Bullet's own setGravity skips sleeping bodies.
    for (BodyState* b : bodies)
        if (b->body && !b->kinematic && b->useGravity) {
            b->body->setGravity(toBt(g));
            b->body->activate(true);
        }
}

// ---- stepping ----

void PhysicsWorld::Impl::advance(float gameDeltaSeconds) {
    if (!(gameDeltaSeconds > 0.0f) || !std::isfinite(gameDeltaSeconds)) return;
    accumulator += gameDeltaSeconds;
    const double h = kStep;
    int taken = 0;
    while (accumulator >= h && taken++ < kMaxStepsPerFrame) {
        stepOnce();
        accumulator -= h;
    }
    if (taken > kMaxStepsPerFrame) accumulator = 0.0;  // a stalled frame drops its backlog
}

void PhysicsWorld::Impl::stepOnce() {
    runtime.forEachLiveComponent([](Component& c) { c.onPhysicsStep(); });
    sync();
    snapshotVelocities();
    // One Bullet step per fixed step: its substeps would apply a one-step force to each.
    world->stepSimulation(kStep, 0, kStep);
    writeBack();
    ++steps;
    tracker.collect(*this);
    tracker.dispatch();
}

void PhysicsWorld::Impl::snapshotVelocities() {
    for (BodyState* b : bodies) {
        if (!b->inWorld || b->kinematic) continue;
        b->preVelocity = toGlm(b->body->getLinearVelocity());
        b->preAngular = toGlm(b->body->getAngularVelocity());
        b->preCentre = toGlm(b->body->getCenterOfMassPosition());
    }
}

void PhysicsWorld::Impl::writeBack() {
    // Parents first: a body under another body is placed in its parent's new frame.
    std::vector<std::pair<int, BodyState*>> order;
    order.reserve(bodies.size());
    bool nested = false;
    for (BodyState* b : bodies) {
        if (!b->inWorld || b->kinematic || !b->body->isActive()) continue;
        const int depth = depthOf(b->self->object());
        nested = nested || depth > 0;
        order.emplace_back(depth, b);
    }
    if (nested)
        std::stable_sort(order.begin(), order.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    for (const auto& [depth, b] : order) {
        const btTransform& t = b->body->getWorldTransform();
        if (!isFinite(t)) {
            holdLostBody(*b, true);
            continue;
        }
        if (t.getOrigin().length() > kWorldLimit) {
            holdLostBody(*b, false);
            continue;
        }
        const btTransform frame = t * b->principal.inverse();
        Transform& transform = b->self->object().transform();
        transform.setPosition(toGlm(frame.getOrigin()));
        transform.setRotation(toGlm(frame.getRotation()));
        b->worldMatrix = transform.worldMatrix();
        b->seenWorld = b->worldMatrix;
    }
}

void PhysicsWorld::Impl::holdLostBody(BodyState& b, bool notANumber) {
    btRigidBody& body = *b.body;
    if (!b.warnedLost) {
        b.warnedLost = true;
        log(where(*b.self) + (notANumber ? " reached a position that is not a number; it is put back and stopped"
                                          : " left the world (beyond 100 km); it is stopped"));
    }
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    body.clearForces();
    if (notANumber) {
        const btTransform pose = objectFrame(b) * b.principal;
        body.setWorldTransform(isFinite(pose) ? pose : btTransform::getIdentity());
        body.setInterpolationWorldTransform(body.getWorldTransform());
        world->updateSingleAabb(&body);
    } else {
        body.forceActivationState(DISABLE_SIMULATION);
    }
}

// ---- queries ----

namespace {
// What a query reports about the collider it struck.
RayHit hitOn(const ColliderBody& c, glm::vec3 point, glm::vec3 normal, float distance) {
    RayHit hit;
    hit.point = point;
    hit.normal = glm::normalize(normal);
    hit.distance = distance;
    hit.collider = Handle<Collider>(c.self);
    hit.rigidBody = Handle<RigidBody>(c.body ? c.body->self : nullptr);
    hit.object = c.self->object().handle();
    return hit;
}
}  // namespace

std::optional<RayHit> PhysicsWorld::Impl::raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                                  const detail::QueryFilter& f) {
    const float length = glm::length(direction);
    if (!isFinite(origin) || !isFinite(direction) || !(length > 1.0e-12f) || !(maxDistance > 0.0f)) return {};
    const float distance = std::min(maxDistance, kMaxQueryDistance);
    ensureSynced();
    const btVector3 from = toBt(origin);
    const btVector3 to = toBt(origin + direction / length * distance);
    detail::ClosestRay ray(from, to, f);
    world->rayTest(from, to, ray);
    if (!ray.hasHit()) return {};
    ColliderBody* c = colliderOf(ray.m_collisionObject, ray.childIndex);
    if (!c) return {};
    return hitOn(*c, toGlm(ray.m_hitPointWorld), toGlm(ray.m_hitNormalWorld), ray.m_closestHitFraction * distance);
}

std::optional<RayHit> PhysicsWorld::Impl::sphereCast(glm::vec3 origin, float radius, glm::vec3 direction,
                                                     float maxDistance, const detail::QueryFilter& f) {
    if (!isFinite(radius) || radius < 0.0f) return {};
    if (radius == 0.0f) return raycast(origin, direction, maxDistance, f);
    const float length = glm::length(direction);
    if (!isFinite(origin) || !isFinite(direction) || !(length > 1.0e-12f) || !(maxDistance > 0.0f)) return {};
    const float distance = std::min(maxDistance, kMaxQueryDistance);
    ensureSynced();
    const btVector3 from = toBt(origin);
    const btVector3 to = toBt(origin + direction / length * distance);
    btSphereShape sphere(radius);
    detail::ClosestSweep sweep(from, to, f);
    world->convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from),
                           btTransform(btQuaternion::getIdentity(), to), sweep, 0.0f);
    if (!sweep.hasHit()) return {};
    ColliderBody* c = colliderOf(sweep.m_hitCollisionObject, sweep.childIndex);
    if (!c) return {};
    return hitOn(*c, toGlm(sweep.m_hitPointWorld), toGlm(sweep.m_hitNormalWorld), sweep.m_closestHitFraction * distance);
}

// ---- lookups ----

ColliderBody* PhysicsWorld::Impl::colliderOf(const btCollisionObject* o, int childIndex) const {
    const detail::ObjectInfo* info = detail::infoOf(o);
    if (!info) return nullptr;
    if (info->collider) return info->collider;
    if (!info->body) return nullptr;
    const BodyState& b = *info->body;
    if (b.direct) return b.children.empty() ? nullptr : b.children.front();
    if (childIndex < 0 || childIndex >= static_cast<int>(b.children.size())) return nullptr;
    return b.children[static_cast<std::size_t>(childIndex)];
}

glm::vec3 PhysicsWorld::Impl::velocityAt(const ColliderBody& c, glm::vec3 point) const {
    if (c.role == Role::Character) return static_cast<const CharacterController&>(*c.self).velocity();
    if (c.role != Role::Child || !c.body || !c.body->body) return glm::vec3(0.0f);
    const BodyState& b = *c.body;
    if (b.kinematic) {
        const btRigidBody& body = *b.body;
        return toGlm(body.getVelocityInLocalPoint(toBt(point) - body.getCenterOfMassPosition()));
    }
    return b.preVelocity + glm::cross(b.preAngular, point - b.preCentre);
}

Bounds PhysicsWorld::Impl::boundsOf(const ColliderBody& c) {
    btVector3 lo(0, 0, 0), hi(0, 0, 0);
    if (detail::isStandalone(c.role) && c.object) {
        c.object->getCollisionShape()->getAabb(c.object->getWorldTransform(), lo, hi);
    } else if (c.role == Role::Child && c.body && c.body->body && c.childIndex >= 0) {
        const BodyState& b = *c.body;
        const btTransform& t = b.body->getWorldTransform();
        if (b.direct) {
            c.shape->shape->getAabb(t, lo, hi);
        } else if (c.childIndex < b.compound->getNumChildShapes()) {
            c.shape->shape->getAabb(t * b.compound->getChildTransform(c.childIndex), lo, hi);
        }
    } else {
        return {};
    }
    return {toGlm(lo), toGlm(hi)};
}

}  // namespace host
