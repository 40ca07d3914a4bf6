#include "host/physics/detail/world_impl.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "host/physics/detail/bullet_math.h"
#include "host/physics/detail/shape_builder.h"
#include "host/physics/rigid_body.h"
#include "host/reflect/type_info.h"
#include "host/scene/scene_object.h"
#include "host/scene/services.h"
#include "host/util/log.h"

namespace host {

using detail::BodyState;
using detail::ColliderBody;
using detail::isFinite;
using detail::Role;
using detail::toBt;
using detail::toGlm;
using detail::where;

namespace {

// Beyond this distance from the origin a body is lost (fell off the world, or blew up).
constexpr float kWorldLimit = 1.0e5f;
// Move threads unless the game says otherwise. Past four, the commit, which one thread makes
// in order, and the rest of the step outweigh what more threads save (measured with
// bench/creatures_bench at 2000 and 5000 characters).
constexpr unsigned kDefaultMoveThreadCap = 4;
// Room a character's broadphase leaf keeps around its capsule, metres: a walker at 3 m/s
// refits it every few steps instead of every step.
constexpr float kCharacterLeafRoom = 0.25f;

int depthOf(const SceneObject& o) {
    int d = 0;
    for (const SceneObject* p = o.parent(); p; p = p->parent()) ++d;
    return d;
}

}  // namespace

std::string detail::where(const Component& c) { return c.type().name() + " on " + c.object().path(); }

PhysicsWorld::Impl::Impl(Services& s, const LayerTable& layerNames) : services(s) {
    moves.setThreads(static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, kDefaultMoveThreadCap)),
                     kFewestMovesToSpread);
    layers.loadIgnoreList(s.contentDir() / "config" / "layers.json", layerNames);
    config = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    dispatcher->setNearCallback(&detail::nearPhase);
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
    world->setGravity(toBt(gravity));
    world->getPairCache()->setOverlapFilterCallback(&filter);
    // What moves is awake and updated every step; fixed solids are placed when they change.
    world->setForceUpdateAllAabbs(false);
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
    moves.forget(c);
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
    moves.open();
    services.forEachLiveComponent([](Component& c) { c.onPhysicsStep(); });
    moves.run();
    sync();
    snapshotVelocities();
    // One Bullet step per fixed step: its substeps would apply a one-step force to each.
    world->stepSimulation(kStep, 0, kStep);
    writeBack();
    ++steps;
    tracker.collect(*this);
    tracker.dispatch();
}

void PhysicsWorld::Impl::placeCharacter(btCollisionObject& o, const btVector3& lo, const btVector3& hi, bool refit) {
    btBroadphaseProxy* proxy = o.getBroadphaseHandle();
    if (!proxy || !((hi - lo).length2() < btScalar(1e12))) {
        world->updateSingleAabb(&o);  // Bullet's own handling of what is no plain capsule
        return;
    }
    if (refit) {
        const btVector3 room(kCharacterLeafRoom, kCharacterLeafRoom, kCharacterLeafRoom);
        broadphase->setAabb(proxy, lo - room, hi + room, dispatcher.get());
    }
    // The proxy keeps the capsule's own bounds: queries and pair tests see no more than it.
    broadphase->setAabb(proxy, lo, hi, dispatcher.get());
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

}  // namespace host
