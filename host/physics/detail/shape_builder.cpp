/*
 * Turns a collider's settings into a Bullet shape, together with the data that shape needs kept
 * alive. shapeKindOf() names the collider's kind, shapeParamsOf() gathers the values a shape
 * depends on into a comparable key, and buildShape() passes the collider to the builder for that
 * kind. Builders bake the scale into the shape and fill a ShapeHolder. Bad numbers are logged and
 * replaced by usable ones, while a mesh or height field with no usable data leaves the holder
 * without a shape.
 */
#include "host/physics/detail/shape_builder.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include "host/physics/character_controller.h"
#include "host/physics/collider.h"
#include "host/physics/detail/bullet_math.h"
#include "host/reflect/type_info.h"
#include "host/scene/scene_object.h"
#include "host/util/log.h"

namespace host::detail {
namespace {

// Half extents below this are raised to it: Bullet needs some thickness to resolve contacts.
constexpr float kMinHalfExtent = 0.005f;
// Keeps an axis scaled to zero from flattening a shape completely.
constexpr float kMinScale = 1.0e-4f;
// Larger shapes are cut down to this (metres): Bullet's float bounds stop working far beyond.
constexpr float kMaxExtent = 1.0e5f;
constexpr float kPi = std::numbers::pi_v<float>;

std::string where(const Collider& c) { return c.type().name() + " on " + c.object().path(); }

// The sign is dropped, so mirroring has no effect: (-2, 0, 1) becomes (2, 0.0001, 1). One
// component that is not finite resets all three to 1.
glm::vec3 safeScale(glm::vec3 s) {
    if (!isFinite(s)) return glm::vec3(1.0f);
    return glm::max(glm::abs(s), glm::vec3(kMinScale));
}

float capsuleVolume(float radius, float cylinder) {
    return kPi * radius * radius * cylinder + 4.0f / 3.0f * kPi * radius * radius * radius;
}

void buildBox(const BoxCollider& box, const ShapeParams& p, ShapeHolder& out) {
    glm::vec3 size = box.size;
    if (!isFinite(size)) {
        log(where(box) + ": size " + describeVector(size) + " is not a number; using 1 m");
        size = glm::vec3(1.0f);
    } else if (glm::any(glm::lessThanEqual(size, glm::vec3(0.0f)))) {
        // This branch only logs; the minimum half extent below does the mending. Size (2, 0, 1) at
        // scale 1 gives half extents (1, 0.005, 0.5).
        log(where(box) + ": size " + describeVector(size) + " is degenerate; using a thin box");
    }
    glm::vec3 half = glm::max(glm::abs(size) * safeScale(p.scale) * 0.5f, glm::vec3(kMinHalfExtent));
    if (glm::any(glm::greaterThan(half, glm::vec3(kMaxExtent)))) {
        log(where(box) + ": size " + describeVector(size) + " is beyond 100 km; cut down to it");
        half = glm::min(half, glm::vec3(kMaxExtent));
    }
    // The margin set below is 0.04 for a 1 m cube, but 0.0025 when the thinnest half extent is
    // 0.005.
    auto shape = std::make_unique<btBoxShape>(toBt(half));
    // Bullet's box keeps its outer size and shrinks inside by the margin; a thin box needs a
    // thinner margin or its inner box turns inside out.
    shape->setMargin(std::min(0.04f, 0.5f * std::min({half.x, half.y, half.z})));
    out.volume = 8.0f * half.x * half.y * half.z;
    out.shape = std::move(shape);
}

float checkedRadius(const Collider& c, float radius) {
    // The order of the tests matters: positive infinity is caught here and cut down, while NaN
    // fails this comparison and reaches the finite test next, as does negative infinity.
    if (radius > kMaxExtent) {
        log(where(c) + ": radius " + describeNumber(radius) + " is beyond 100 km; cut down to it");
        return kMaxExtent;
    }
    if (!isFinite(radius)) {
        log(where(c) + ": radius " + describeNumber(radius) + " is not a number; using 0.5 m");
        return 0.5f;
    }
    if (radius <= 0.0f) {
        log(where(c) + ": radius " + describeNumber(radius) + " is degenerate; using 1 cm");
        return 0.01f;
    }
    return radius;
}

void buildSphere(const SphereCollider& sphere, const ShapeParams& p, ShapeHolder& out) {
    const glm::vec3 s = safeScale(p.scale);
    // A sphere cannot be stretched, so the largest axis scale is used. The clamp follows the
    // scaling because scale can push a checked radius out of range: 0.01 at scale 0.1 is 0.001,
    // raised to 0.005.
    const float r = std::clamp(checkedRadius(sphere, sphere.radius) * std::max({s.x, s.y, s.z}), kMinHalfExtent, kMaxExtent);
    out.volume = 4.0f / 3.0f * kPi * r * r * r;
    out.shape = std::make_unique<btSphereShape>(r);
}

void buildCapsule(const Collider& c, float radius, float height, int direction, const ShapeParams& p,
                  ShapeHolder& out) {
    // This must come before `direction` is used to index the scale below.
    if (direction < 0 || direction > 2) {
        log(where(c) + ": direction " + std::to_string(direction) + " is not 0, 1 or 2; using 1 (y)");
        direction = 1;
    }
    const glm::vec3 s = safeScale(p.scale);
    // The radius follows the larger scale of the two axes across the capsule; the scale along it
    // affects the height alone.
    const float across = direction == 0 ? std::max(s.y, s.z) : direction == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
    const float r = std::clamp(checkedRadius(c, radius) * across, kMinHalfExtent, kMaxExtent);
    if (!isFinite(height)) {
        log(where(c) + ": height " + describeNumber(height) + " is not a number; using a sphere");
        height = 0.0f;
    }
    // `height` runs from tip to tip, while Bullet wants the distance between the cap centres.
    // Height 2 with radius 0.5 leaves 1; height 0.8 would leave -0.2, so it is clamped to 0 and
    // the capsule becomes a sphere.
    const float cylinder = std::clamp(height * s[direction] - 2.0f * r, 0.0f, kMaxExtent);
    out.volume = capsuleVolume(r, cylinder);
    if (direction == 0) {
        out.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
    } else if (direction == 1) {
        out.shape = std::make_unique<btCapsuleShape>(r, cylinder);
    } else {
        out.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
    }
}

// Builds a triangle mesh with the scale already in its vertices. Skipped triangles are not added,
// so triangle numbers that Bullet reports count the kept ones and can differ from positions in
// `m.triangles`.
void buildMesh(const MeshCollider& m, const ShapeParams& p, ShapeHolder& out) {
    const glm::vec3 s = safeScale(p.scale);
    if (m.triangles.size() % 3 != 0)
        log(where(m) + ": " + std::to_string(m.triangles.size()) + " triangle indices is not a multiple of 3; the last " +
            std::to_string(m.triangles.size() % 3) + " are ignored");
    auto mesh = std::make_unique<btTriangleMesh>(true, false);
    const auto vertexCount = static_cast<long long>(m.vertices.size());
    std::size_t badIndex = 0;
    std::size_t badVertex = 0;
    // Writing the bound as t + 2 leaves out an incomplete last triple and avoids the unsigned wrap
    // that size() - 2 would suffer on an empty list.
    for (std::size_t t = 0; t + 2 < m.triangles.size(); t += 3) {
        const long long i0 = m.triangles[t], i1 = m.triangles[t + 1], i2 = m.triangles[t + 2];
        if (i0 < 0 || i1 < 0 || i2 < 0 || i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount) {
            ++badIndex;
            continue;
        }
        const glm::vec3 a = m.vertices[static_cast<std::size_t>(i0)] * s;
        const glm::vec3 b = m.vertices[static_cast<std::size_t>(i1)] * s;
        const glm::vec3 c = m.vertices[static_cast<std::size_t>(i2)] * s;
        // Tested after scaling, so a vertex that overflows when scaled is dropped too.
        if (!isFinite(a) || !isFinite(b) || !isFinite(c)) {
            ++badVertex;
            continue;
        }
        // The cross product's length is twice the triangle's area.
        if (glm::length(glm::cross(b - a, c - a)) < 1.0e-9f) continue;  // no area: nothing to touch
        mesh->addTriangle(toBt(a), toBt(b), toBt(c), false);
    }
    if (badIndex > 0)
        log(where(m) + ": " + std::to_string(badIndex) + " triangles with vertex indices outside 0.." +
            std::to_string(vertexCount - 1) + " skipped");
    if (badVertex > 0) log(where(m) + ": " + std::to_string(badVertex) + " triangles with non-number vertices skipped");
    if (mesh->getNumTriangles() == 0) {
        // A collider with neither vertices nor triangles is taken as simply empty and is not
        // logged.
        if (!m.triangles.empty() || !m.vertices.empty()) log(where(m) + ": no usable triangles; it collides with nothing");
        return;
    }
    // The shape keeps a bare pointer to the mesh, so the holder takes the mesh as well. Moving the
    // unique_ptr leaves the mesh at the same address.
    out.shape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true, true);
    out.mesh = std::move(mesh);
}

void buildHeightField(const HeightFieldCollider& f, const ShapeParams& p, ShapeHolder& out) {
    if (f.columns < 2 || f.rows < 2) {
        log(where(f) + ": needs at least 2 columns and 2 rows, got " + std::to_string(f.columns) + " x " +
            std::to_string(f.rows) + "; it collides with nothing");
        return;
    }
    // Both factors are widened before multiplying, so a large grid does not overflow int. The
    // check above has already ruled out negative counts.
    const std::size_t expected = static_cast<std::size_t>(f.columns) * static_cast<std::size_t>(f.rows);
    if (f.heights.size() != expected) {
        log(where(f) + ": has " + std::to_string(f.heights.size()) + " heights for " + std::to_string(f.columns) +
            " x " + std::to_string(f.rows) + "; it collides with nothing");
        return;
    }
    float cell = f.cellSize;
    if (!isFinite(cell) || cell <= 0.0f) {
        log(where(f) + ": cellSize " + describeNumber(cell) + " is not positive; using 1 m");
        cell = 1.0f;
    }
    // Bullet reads the heights in place, so the holder keeps its own copy. That vector must not be
    // resized or replaced while the shape lives.
    out.heights = f.heights;
    std::size_t bad = 0;
    for (float& h : out.heights)
        if (!isFinite(h)) {
            h = 0.0f;
            ++bad;
        }
    if (bad > 0) log(where(f) + ": " + std::to_string(bad) + " heights are not numbers; using 0 for them");
    const auto [lo, hi] = std::minmax_element(out.heights.begin(), out.heights.end());
    // The range is taken after bad heights became 0, since NaN would upset the comparisons. It
    // also sets the offset below: heights from 2 to 6 at y scale 1 give 4, so the shape's top at
    // +2 lands back at 6.
    const float minH = *lo, maxH = *hi;
    const glm::vec3 s = safeScale(p.scale);
    // The 1 makes y the up axis.
    auto shape = std::make_unique<btHeightfieldTerrainShape>(f.columns, f.rows, out.heights.data(), minH, maxH, 1, false);
    // Bullet spaces samples one unit apart, so the cell size goes into the x and z scaling: cell 2
    // at scale 3 puts them 6 apart.
    shape->setLocalScaling(btVector3(cell * s.x, s.y, cell * s.z));
    // Bullet centres the field on the middle of its height range.
    out.offset = glm::vec3(0.0f, 0.5f * (minH + maxH) * s.y, 0.0f);
    out.shape = std::move(shape);
}

}  // namespace

// Mesh and height data are compared by address and count, not by content. An edit in place that
// keeps both is noticed only if `revision` changes.
bool ShapeParams::operator==(const ShapeParams& o) const {
    return kind == o.kind && sameBits(dims, o.dims) && sameBits(scale, o.scale) && sameBits(grid, o.grid) &&
           data0 == o.data0 && data1 == o.data1 && count0 == o.count0 && count1 == o.count1 && revision == o.revision;
}

// The first matching cast wins, and a collider of no listed type gives None.
ShapeKind shapeKindOf(const Collider& c) {
    if (dynamic_cast<const CharacterController*>(&c)) return ShapeKind::Character;
    if (dynamic_cast<const BoxCollider*>(&c)) return ShapeKind::Box;
    if (dynamic_cast<const SphereCollider*>(&c)) return ShapeKind::Sphere;
    if (dynamic_cast<const CapsuleCollider*>(&c)) return ShapeKind::Capsule;
    if (dynamic_cast<const MeshCollider*>(&c)) return ShapeKind::Mesh;
    if (dynamic_cast<const HeightFieldCollider*>(&c)) return ShapeKind::HeightField;
    return ShapeKind::None;
}

// `kind` must be the one shapeKindOf() gives for `c`, because the casts below are unchecked.
ShapeParams shapeParamsOf(const Collider& c, ShapeKind kind, glm::vec3 scale, std::uint32_t revision) {
    ShapeParams p;
    p.kind = kind;
    p.scale = scale;
    p.revision = revision;
    switch (kind) {
        case ShapeKind::Character: {
            const auto& cc = static_cast<const CharacterController&>(c);
            // The 1 is the capsule direction, y, matching what buildShape() passes for a
            // character.
            p.dims = {cc.radius, cc.height, 1.0f};
            break;
        }
        case ShapeKind::Box: p.dims = static_cast<const BoxCollider&>(c).size; break;
        case ShapeKind::Sphere: p.dims = {static_cast<const SphereCollider&>(c).radius, 0.0f, 0.0f}; break;
        case ShapeKind::Capsule: {
            const auto& capsule = static_cast<const CapsuleCollider&>(c);
            p.dims = {capsule.radius, capsule.height, static_cast<float>(capsule.direction)};
            break;
        }
        case ShapeKind::Mesh: {
            const auto& mesh = static_cast<const MeshCollider&>(c);
            p.data0 = mesh.vertices.data();
            p.count0 = mesh.vertices.size();
            p.data1 = mesh.triangles.data();
            p.count1 = mesh.triangles.size();
            break;
        }
        case ShapeKind::HeightField: {
            const auto& field = static_cast<const HeightFieldCollider&>(c);
            // The counts are stored as floats to fit the vector, which is exact up to 16,777,216.
            p.grid = {static_cast<float>(field.columns), static_cast<float>(field.rows), field.cellSize};
            p.data0 = field.heights.data();
            p.count0 = field.heights.size();
            break;
        }
        case ShapeKind::None: break;
    }
    return p;
}

// Takes the kind and scale from `p` but sizes and data from `c`, so `p` must describe the collider
// as it is now. The returned holder is never null, though its shape is not set for kind None or
// for unusable mesh or field data; callers must check it.
std::shared_ptr<ShapeHolder> buildShape(const Collider& c, const ShapeParams& p) {
    auto out = std::make_shared<ShapeHolder>();
    switch (p.kind) {
        case ShapeKind::Box: buildBox(static_cast<const BoxCollider&>(c), p, *out); break;
        case ShapeKind::Sphere: buildSphere(static_cast<const SphereCollider&>(c), p, *out); break;
        case ShapeKind::Capsule: {
            const auto& capsule = static_cast<const CapsuleCollider&>(c);
            buildCapsule(c, capsule.radius, capsule.height, capsule.direction, p, *out);
            break;
        }
        case ShapeKind::Character: {
            const auto& cc = static_cast<const CharacterController&>(c);
            buildCapsule(c, cc.radius, cc.height, 1, p, *out);
            break;
        }
        case ShapeKind::Mesh: buildMesh(static_cast<const MeshCollider&>(c), p, *out); break;
        case ShapeKind::HeightField: buildHeightField(static_cast<const HeightFieldCollider&>(c), p, *out); break;
        case ShapeKind::None: break;  // a bare Collider has no shape of its own
    }
    return out;
}

}  // namespace host::detail
