#pragma once
// Bullet shapes from colliders: the designer values with the object's scale applied, and a
// safe shape (or none) with a log line when the values are unusable.

#include <cstdint>
#include <memory>

#include <glm/glm.hpp>

#include "host/physics/detail/world_objects.h"

namespace host {
class Collider;
}

namespace host::detail {

/// What kind of shape a collider makes (a bare Collider makes none).
[[nodiscard]] ShapeKind shapeKindOf(const Collider& collider);
/// The values `buildShape` would read; `scale` is the object's world scale.
[[nodiscard]] ShapeParams shapeParamsOf(const Collider& collider, ShapeKind kind, glm::vec3 scale,
                                        std::uint32_t revision);
/// Always returns a holder; its shape is null when nothing usable could be built.
[[nodiscard]] std::shared_ptr<ShapeHolder> buildShape(const Collider& collider, const ShapeParams& params);
/// Triangle meshes and height fields stay static even under a rigid body.
[[nodiscard]] inline bool canMoveWithBody(ShapeKind kind) {
    return kind != ShapeKind::Mesh && kind != ShapeKind::HeightField;
}

}  // namespace host::detail
