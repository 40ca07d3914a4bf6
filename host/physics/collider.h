#pragma once
// Colliders: the shapes of an object in the physics world. Solid colliders on an object
// with a RigidBody (or under one) move with that body; other solid colliders are static
// and follow their object's transform. Every trigger is a volume of its own that follows
// its object and reports bodies entering, staying in (once per step) and leaving it.
// Two colliders meet only when at least one of them moves with a RigidBody (kinematic or
// dynamic) or is a CharacterController: give moving animals and volumes a kinematic body.

#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "host/reflect/type_info.h"
#include "host/scene/component.h"

namespace host {

class PhysicsWorld;
class RigidBody;
namespace detail {
struct ColliderBody;
}

/// A world-space axis-aligned box.
struct Bounds {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};
    [[nodiscard]] glm::vec3 center() const { return (min + max) * 0.5f; }
    [[nodiscard]] glm::vec3 size() const { return max - min; }
    [[nodiscard]] bool contains(glm::vec3 p) const {
        return glm::all(glm::greaterThanEqual(p, min)) && glm::all(glm::lessThanEqual(p, max));
    }
};

class Collider : public Component {
public:
    Collider();
    ~Collider() override;

    /// Designer value; change it at run time with setTrigger.
    bool isTrigger = false;
    /// Offset of the shape from the object's origin, in the object's local frame.
    glm::vec3 center{0.0f};

    [[nodiscard]] bool trigger() const { return isTrigger; }
    /// A trigger reports contacts instead of colliding; switchable while running.
    void setTrigger(bool trigger);
    /// World bounds of the shape as the physics world last placed it (empty while off).
    [[nodiscard]] Bounds bounds() const;
    /// The rigid body this collider moves with, or null for a static collider.
    [[nodiscard]] RigidBody* attachedRigidBody() const;

    void onEnabled() override;
    void onDisabled() override;

    static void describe(TypeBuilder<Collider>& t);

protected:
    friend class PhysicsWorld;
    friend class RigidBody;
    /// Notifies the physics world that the shape's dimensions changed.
    void shapeChanged();

    std::unique_ptr<detail::ColliderBody> m_body;  // owned by the physics world's bookkeeping
};

class BoxCollider final : public Collider {
public:
    /// Full edge lengths in the object's local units (scaled by the object's scale).
    glm::vec3 size{1.0f};
    static void describe(TypeBuilder<BoxCollider>& t);
};

class SphereCollider final : public Collider {
public:
    float radius = 0.5f;
    static void describe(TypeBuilder<SphereCollider>& t);
};

class CapsuleCollider final : public Collider {
public:
    float radius = 0.5f;
    /// Total height including both caps.
    float height = 2.0f;
    /// 0 = x, 1 = y, 2 = z.
    int direction = 1;
    static void describe(TypeBuilder<CapsuleCollider>& t);
};

/// Static ground, islands and rocks from a triangle list. Under a rigid body it stays static
/// (with a log line): only primitive shapes move with a body.
class MeshCollider final : public Collider {
public:
    std::vector<glm::vec3> vertices;
    /// Three vertex indices per triangle.
    std::vector<int> triangles;
    static void describe(TypeBuilder<MeshCollider>& t);
};

/// Static terrain: a grid of heights over the object's local x/z plane, centred on it.
class HeightFieldCollider final : public Collider {
public:
    int columns = 2;  // along x
    int rows = 2;     // along z
    float cellSize = 1.0f;
    /// rows × columns heights, row by row.
    std::vector<float> heights;
    static void describe(TypeBuilder<HeightFieldCollider>& t);
};

}  // namespace host
