#pragma once
// What the physics world keeps for each collider and rigid body: the Bullet objects, the
// values they were built from, and what the world last saw of their scene objects.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <glm/glm.hpp>

#include "host/physics/physics_world.h"

namespace host {
class Collider;
class RigidBody;
}  // namespace host

namespace host::detail {

struct BodyState;
struct ColliderBody;

enum class ShapeKind : std::uint8_t { None, Box, Sphere, Capsule, Mesh, HeightField, Character };

/// A built shape and the storage Bullet reads from while it lives.
struct ShapeHolder {
    std::unique_ptr<btStridingMeshInterface> mesh;
    std::vector<float> heights;
    std::unique_ptr<btCollisionShape> shape;  // after its storage: destroyed first
    /// Where Bullet's frame of the shape sits in the collider's frame (a height field is
    /// centred on its height range).
    glm::vec3 offset{0.0f};
    /// Cubic metres; shares out a body's mass among its colliders.
    float volume = 0.0f;
    [[nodiscard]] bool usable() const { return shape != nullptr; }
};

/// The designer values a shape was built from; a change means a rebuild.
struct ShapeParams {
    ShapeKind kind = ShapeKind::None;
    glm::vec3 dims{0.0f};  // box size; sphere radius; capsule radius, height, direction
    glm::vec3 scale{1.0f};
    glm::vec3 grid{0.0f};  // height field columns, rows, cell size
    const void* data0 = nullptr;
    const void* data1 = nullptr;
    std::size_t count0 = 0;
    std::size_t count1 = 0;
    std::uint32_t revision = 0;
    bool operator==(const ShapeParams& o) const;
};

/// Who a Bullet collision object stands for (its user pointer).
struct ObjectInfo {
    ColliderBody* collider = nullptr;  // an object of its own: static, trigger or character
    BodyState* body = nullptr;         // a rigid body and its compound of colliders
    /// A body's or character's id: pairs inside one owner never form.
    std::uint32_t owner = 0;
    /// Bodies, characters and triggers riding on a body pair with statics; statics do not
    /// pair with each other.
    bool moving = false;
};

inline ObjectInfo* infoOf(const btCollisionObject* o) {
    return o ? static_cast<ObjectInfo*>(o->getUserPointer()) : nullptr;
}

enum class Role : std::uint8_t {
    None,       // not placed (not yet synced, or no usable shape)
    Static,     // its own object, following its scene object
    Trigger,    // its own object without contact response, following its scene object
    Child,      // part of a rigid body's compound
    Character,  // a character controller's capsule
};

inline bool isStandalone(Role r) { return r == Role::Static || r == Role::Trigger || r == Role::Character; }

struct ColliderBody {
    Collider* self = nullptr;
    PhysicsWorld::Impl* world = nullptr;  // set while registered
    std::uint32_t id = 0;
    ShapeKind kind = ShapeKind::None;
    bool isCharacter = false;
    Role role = Role::None;
    /// Child: the body whose compound holds it. Trigger or Static: the body above it, which
    /// it counts as part of for filtering and delivery (null when there is none).
    BodyState* body = nullptr;

    ShapeParams params;
    std::uint32_t revision = 0;  // bumped when the game says a mesh or grid changed
    std::shared_ptr<ShapeHolder> shape;
    std::unique_ptr<btCollisionObject> object;  // standalone roles
    ObjectInfo info;
    int layer = -1;

    glm::mat4 worldMatrix{1.0f};  // of its scene object, as this sync found it
    glm::mat4 seenWorld{0.0f};    // as last pushed to Bullet
    glm::vec3 seenCenter{0.0f};
    bool needsPlacement = true;
    bool movedByGame = false;  // a static the game moves becomes kinematic (it wakes what it meets)

    // A character's place in the world's queue of moves.
    bool moveQueued = false;  // a move waits for the end of the step's onPhysicsStep calls
    int batchIsland = -1;     // while a batch runs in islands: which one (set before, read-only during)

    int childIndex = -1;
    glm::mat4 chain{0.0f};  // local matrices from its object up to the body's object
    glm::vec3 chainScale{0.0f};
    glm::vec3 chainCenter{0.0f};

    bool warnedOnBody = false;
    bool warnedPose = false;
    bool warnedCharacterTrigger = false;
};

struct BodyState {
    RigidBody* self = nullptr;
    PhysicsWorld::Impl* world = nullptr;  // set while registered
    std::uint32_t id = 0;

    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    std::vector<ColliderBody*> children;  // compound order; null once removed, until the rebuild
    std::vector<std::shared_ptr<ShapeHolder>> childShapes;  // alive while the compound uses them
    /// One child on the centre of mass: its shape is the body's shape, no compound layer.
    bool direct = false;
    bool inWorld = false;
    bool dirty = true;            // the set of children changed: rebuild
    bool placementDirty = false;  // a child moved within the body
    /// From the scene object's frame (position and rotation) to the centre-of-mass frame.
    btTransform principal = btTransform::getIdentity();
    glm::vec3 inertiaPerKg{0.1f};
    ObjectInfo info;
    int layer = -1;

    glm::mat4 worldMatrix{1.0f};
    glm::vec3 scale{1.0f};
    glm::mat4 seenWorld{0.0f};

    // Settings as applied to Bullet.
    bool settingsApplied = false;
    float mass = 1.0f;
    float drag = 0.0f;
    float angularDrag = 0.0f;
    bool kinematic = false;
    bool useGravity = true;
    bool freezeRotation = false;

    // Before each step, for the relative velocity of contacts that begin in it.
    glm::vec3 preVelocity{0.0f};
    glm::vec3 preAngular{0.0f};
    glm::vec3 preCentre{0.0f};

    // Written by the game before the body was built.
    std::optional<glm::vec3> pendingVelocity;
    std::optional<glm::vec3> pendingAngular;

    bool warnedForce = false;
    bool warnedMass = false;
    bool warnedPose = false;
    bool warnedLost = false;
    bool warnedSecond = false;
};

}  // namespace host::detail
