#include "host/physics/detail/capsule_sweep.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "host/physics/detail/bullet_math.h"

namespace host::detail {
namespace {

// A shape axis counts as upright when it leans off the vertical by no more than this (its
// horizontal components): the error it leaves is the capsule's half segment times this.
constexpr float kUprightTolerance = 1.0e-6f;
constexpr float kNoHit = std::numeric_limits<float>::infinity();

/// Which local axis of `basis` points along the world's up, or -1.
int uprightAxis(const btMatrix3x3& basis) {
    for (int k = 0; k < 3; ++k)
        if (std::abs(basis[0][k]) <= kUprightTolerance && std::abs(basis[2][k]) <= kUprightTolerance) return k;
    return -1;
}

/// First time in [0, 1] at which `o + t v` comes within `rho` of the segment on `axis`
/// through `at` with half length `halfLength`; kNoHit if never. A start within counts as 0.
float rayVsAxisCapsule(glm::vec3 o, glm::vec3 v, int axis, glm::vec3 at, float halfLength, float rho) {
    const glm::vec3 w = o - at;
    glm::vec3 d = w;
    d[axis] -= std::clamp(w[axis], -halfLength, halfLength);
    if (glm::dot(d, d) <= rho * rho) return 0.0f;
    const int a = (axis + 1) % 3;
    const int b = (axis + 2) % 3;
    float best = kNoHit;
    const float qa = v[a] * v[a] + v[b] * v[b];
    if (qa > 1.0e-12f) {
        const float qb = w[a] * v[a] + w[b] * v[b];
        const float qc = w[a] * w[a] + w[b] * w[b] - rho * rho;
        const float disc = qb * qb - qa * qc;
        if (disc >= 0.0f) {
            const float t = (-qb - std::sqrt(disc)) / qa;
            if (t >= 0.0f && t <= 1.0f && std::abs(w[axis] + t * v[axis]) <= halfLength) best = t;
        }
    }
    const float vv = glm::dot(v, v);
    if (vv <= 1.0e-12f) return best;
    for (const float end : {-halfLength, halfLength}) {
        glm::vec3 m = w;
        m[axis] -= end;
        const float mb = glm::dot(m, v);
        const float mc = glm::dot(m, m) - rho * rho;
        const float disc = mb * mb - vv * mc;
        if (disc < 0.0f) continue;
        const float t = (-mb - std::sqrt(disc)) / vv;
        if (t >= 0.0f && t <= 1.0f && t < best) best = t;
    }
    return best;
}

/// The unit direction from the segment on `axis` through `at` to `p`; `fallback` on it.
glm::vec3 awayFromSegment(glm::vec3 p, int axis, glm::vec3 at, float halfLength, glm::vec3 fallback) {
    glm::vec3 d = p - at;
    d[axis] -= std::clamp(d[axis], -halfLength, halfLength);
    const float length = glm::length(d);
    return length > 1.0e-6f ? d / length : fallback;
}

struct LocalHit {
    float t = kNoHit;
    glm::vec3 normal{0.0f};
};

/// A point from `o` along `v` against the box of half extents `e` rounded by `rho`: a face
/// first, then, where the entry lies beyond an edge or corner, the rounding there.
LocalHit rayVsRoundedBox(glm::vec3 o, glm::vec3 v, glm::vec3 e, float rho) {
    float tmin = 0.0f;
    float tmax = 1.0f;
    int enter = -1;
    for (int i = 0; i < 3; ++i) {
        const float lo = -e[i] - rho;
        const float hi = e[i] + rho;
        if (std::abs(v[i]) < 1.0e-12f) {
            if (o[i] < lo || o[i] > hi) return {};
            continue;
        }
        float t1 = (lo - o[i]) / v[i];
        float t2 = (hi - o[i]) / v[i];
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > tmin) {
            tmin = t1;
            enter = i;
        }
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return {};
    }
    const glm::vec3 p = o + tmin * v;
    int outside = 0;
    glm::vec3 corner(0.0f);
    for (int i = 0; i < 3; ++i) {
        if (p[i] < -e[i] || p[i] > e[i]) ++outside;
        corner[i] = p[i] < 0.0f ? -e[i] : e[i];
    }
    const glm::vec3 fallback = glm::length(v) > 0.0f ? -glm::normalize(v) : glm::vec3(0.0f, 1.0f, 0.0f);
    if (outside <= 1) {
        if (enter >= 0) {
            glm::vec3 n(0.0f);
            n[enter] = p[enter] < 0.0f ? -1.0f : 1.0f;
            return {tmin, n};
        }
        // Starts touching a face, or inside: out through the nearest face.
        const glm::vec3 q = glm::clamp(o, -e, e);
        if (glm::length(o - q) > 1.0e-6f) return {0.0f, glm::normalize(o - q)};
        int best = 0;
        for (int i = 1; i < 3; ++i)
            if (e[i] - std::abs(o[i]) < e[best] - std::abs(o[best])) best = i;
        glm::vec3 n(0.0f);
        n[best] = o[best] < 0.0f ? -1.0f : 1.0f;
        return {0.0f, n};
    }
    // Beyond an edge (two axes out) or a corner (three): the edges' roundings there.
    LocalHit hit;
    for (int axis = 0; axis < 3; ++axis) {
        const bool inSpan = p[axis] >= -e[axis] && p[axis] <= e[axis];
        if (outside == 2 && !inSpan) continue;  // only the edge along the axis within span
        glm::vec3 at = corner;
        at[axis] = 0.0f;
        const float t = rayVsAxisCapsule(o, v, axis, at, e[axis], rho);
        if (t < hit.t) {
            hit.t = t;
            hit.normal = awayFromSegment(o + t * v, axis, at, e[axis], fallback);
        }
    }
    return hit;
}

SweepOutcome sweepBox(const UprightCapsule& c, glm::vec3 delta, const btBoxShape& box, const btTransform& pose,
                      SweepContact& out) {
    const btMatrix3x3& basis = pose.getBasis();
    const int up = uprightAxis(basis);
    if (up < 0) return SweepOutcome::Unsupported;
    const glm::vec3 inner = toGlm(box.getHalfExtentsWithoutMargin());
    const float margin = box.getMargin();
    const btMatrix3x3 toLocal = basis.transpose();
    const glm::vec3 o = toGlm(toLocal * toBt(c.centre - toGlm(pose.getOrigin())));
    const glm::vec3 v = toGlm(toLocal * toBt(delta));
    // The capsule's segment, along the box's upright axis, stretches the box along it.
    glm::vec3 extents = inner;
    extents[up] += c.halfSegment;
    const float rho = c.radius + margin;
    const LocalHit hit = rayVsRoundedBox(o, v, extents, rho);
    if (!(hit.t <= 1.0f)) return SweepOutcome::Miss;
    glm::vec3 q = o + hit.t * v - rho * hit.normal;
    q[up] = std::clamp(q[up], -inner[up], inner[up]);
    out.fraction = hit.t;
    out.normal = toGlm(basis * toBt(hit.normal));
    out.point = toGlm(pose * toBt(q + margin * hit.normal));
    return SweepOutcome::Hit;
}

/// A sphere (half segment 0) or a capsule whose axis is the world's up.
SweepOutcome sweepUpright(const UprightCapsule& c, glm::vec3 delta, glm::vec3 centre, float halfSegment, float radius,
                          SweepContact& out) {
    const glm::vec3 o = c.centre - centre;
    const float reach = c.halfSegment + halfSegment;
    const float t = rayVsAxisCapsule(o, delta, 1, glm::vec3(0.0f), reach, c.radius + radius);
    if (!(t <= 1.0f)) return SweepOutcome::Miss;
    const glm::vec3 fallback = glm::length(delta) > 0.0f ? -glm::normalize(delta) : glm::vec3(0.0f, 1.0f, 0.0f);
    const glm::vec3 n = awayFromSegment(o + t * delta, 1, glm::vec3(0.0f), reach, fallback);
    // Where on the struck axis it touches: the middle of the heights both share, else the end.
    const float y = c.centre.y + t * delta.y;
    const float lo = std::max(y - c.halfSegment, centre.y - halfSegment);
    const float hi = std::min(y + c.halfSegment, centre.y + halfSegment);
    const float at = lo <= hi ? 0.5f * (lo + hi) : std::clamp(y, centre.y - halfSegment, centre.y + halfSegment);
    out.fraction = t;
    out.normal = n;
    out.point = glm::vec3(centre.x, at, centre.z) + radius * n;
    return SweepOutcome::Hit;
}

SweepOutcome sweepShape(const UprightCapsule& capsule, glm::vec3 delta, const btCollisionShape& shape,
                        const btTransform& pose, bool skipGlancing, SweepContact& out) {
    switch (shape.getShapeType()) {
        case BOX_SHAPE_PROXYTYPE:
            return sweepBox(capsule, delta, static_cast<const btBoxShape&>(shape), pose, out);
        case SPHERE_SHAPE_PROXYTYPE: {
            const auto& sphere = static_cast<const btSphereShape&>(shape);
            return sweepUpright(capsule, delta, toGlm(pose.getOrigin()), 0.0f, sphere.getRadius(), out);
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& other = static_cast<const btCapsuleShape&>(shape);
            if (uprightAxis(pose.getBasis()) != other.getUpAxis()) return SweepOutcome::Unsupported;
            return sweepUpright(capsule, delta, toGlm(pose.getOrigin()), other.getHalfHeight(), other.getRadius(), out);
        }
        case COMPOUND_SHAPE_PROXYTYPE: {
            const auto& compound = static_cast<const btCompoundShape&>(shape);
            SweepOutcome outcome = SweepOutcome::Miss;
            for (int i = 0; i < compound.getNumChildShapes(); ++i) {
                SweepContact child;
                const SweepOutcome o = sweepCapsule(capsule, delta, *compound.getChildShape(i),
                                                    pose * compound.getChildTransform(i), skipGlancing, child);
                if (o == SweepOutcome::Unsupported) return o;
                if (o == SweepOutcome::Hit && (outcome == SweepOutcome::Miss || child.fraction < out.fraction)) {
                    out = child;
                    outcome = SweepOutcome::Hit;
                }
            }
            return outcome;
        }
        default: return SweepOutcome::Unsupported;
    }
}

}  // namespace

SweepOutcome sweepCapsule(const UprightCapsule& capsule, glm::vec3 delta, const btCollisionShape& shape,
                          const btTransform& pose, bool skipGlancing, SweepContact& out) {
    SweepContact hit;
    const SweepOutcome outcome = sweepShape(capsule, delta, shape, pose, skipGlancing, hit);
    if (outcome != SweepOutcome::Hit) return outcome;
    // Bullet's test on the unit motion: a hit the motion leaves or grazes does not stop it.
    const float length = glm::length(delta);
    if (skipGlancing && length > 0.0f && glm::dot(hit.normal, delta / length) > -1.0e-4f) return SweepOutcome::Miss;
    out = hit;
    return SweepOutcome::Hit;
}

SweepOutcome castRay(glm::vec3 from, glm::vec3 delta, const btCollisionShape& shape, const btTransform& pose,
                     SweepContact& out) {
    const int type = shape.getShapeType();
    if (type != BOX_SHAPE_PROXYTYPE && type != SPHERE_SHAPE_PROXYTYPE && type != CAPSULE_SHAPE_PROXYTYPE)
        return SweepOutcome::Unsupported;
    const btMatrix3x3& basis = pose.getBasis();
    const btMatrix3x3 toLocal = basis.transpose();
    const glm::vec3 o = toGlm(toLocal * toBt(from - toGlm(pose.getOrigin())));
    const glm::vec3 v = toGlm(toLocal * toBt(delta));
    const glm::vec3 fallback = glm::length(v) > 0.0f ? -glm::normalize(v) : glm::vec3(0.0f, 1.0f, 0.0f);
    LocalHit hit;
    if (type == BOX_SHAPE_PROXYTYPE) {
        const auto& box = static_cast<const btBoxShape&>(shape);
        hit = rayVsRoundedBox(o, v, toGlm(box.getHalfExtentsWithoutMargin()), box.getMargin());
    } else {
        int axis = 1;
        float half = 0.0f;
        float radius = 0.0f;
        if (type == SPHERE_SHAPE_PROXYTYPE) {
            radius = static_cast<const btSphereShape&>(shape).getRadius();
        } else {
            const auto& capsule = static_cast<const btCapsuleShape&>(shape);
            axis = capsule.getUpAxis();
            half = capsule.getHalfHeight();
            radius = capsule.getRadius();
        }
        hit.t = rayVsAxisCapsule(o, v, axis, glm::vec3(0.0f), half, radius);
        if (hit.t <= 1.0f) hit.normal = awayFromSegment(o + hit.t * v, axis, glm::vec3(0.0f), half, fallback);
    }
    // Starting inside (or on the surface) is no hit, as for Bullet's rays.
    if (!(hit.t <= 1.0f) || !(hit.t > 0.0f)) return SweepOutcome::Miss;
    out.fraction = hit.t;
    out.normal = toGlm(basis * toBt(hit.normal));
    out.point = from + hit.t * delta;
    return SweepOutcome::Hit;
}

}  // namespace host::detail
