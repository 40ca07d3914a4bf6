/*
 * Builds the shapes as plain triangle lists in which no two triangles share a vertex. buildMesh()
 * picks a builder by name: flat faces go through addQuad(), round bodies through revolve(), with
 * addCap() closing the open ends. The builders leave surface normals, and flatten() overwrites
 * them triangle by triangle for faceted shading, which it can do only because the vertices are not
 * shared. buildGrid() stands apart and sets its own upward normals.
 */
#include "host/render/meshes.h"

#include <cmath>

namespace host {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kSegments = 24;

void addTriangle(MeshData& m, const MeshVertex& a, const MeshVertex& b, const MeshVertex& c) {
    m.vertices.push_back(a);
    m.vertices.push_back(b);
    m.vertices.push_back(c);
}

// Takes the corners in order round the edge and splits along a to c. Their sum points from the
// origin towards the face, which tells outward from inward. For the plane that sum is zero and
// nothing is flipped, so its corner order alone makes the normal point up.
void addQuad(MeshData& m, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) {
    glm::vec3 n = glm::normalize(glm::cross(b - a, c - a));
    if (glm::dot(n, a + b + c + d) < 0.0f) n = -n;  // every shape is convex around its centre
    addTriangle(m, {a, n, {0, 0}}, {b, n, {1, 0}}, {c, n, {1, 1}});
    addTriangle(m, {a, n, {0, 0}}, {c, n, {1, 1}}, {d, n, {0, 1}});
}

MeshData box() {
    MeshData m;
    const float h = 0.5f;
    addQuad(m, {-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h});      // +z
    addQuad(m, {h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h});  // -z
    addQuad(m, {h, -h, h}, {h, -h, -h}, {h, h, -h}, {h, h, h});      // +x
    addQuad(m, {-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h});  // -x
    addQuad(m, {-h, h, h}, {h, h, h}, {h, h, -h}, {-h, h, -h});      // +y
    addQuad(m, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h});  // -y
    return m;
}

MeshData plane() {
    MeshData m;
    const float h = 0.5f;
    addQuad(m, {-h, 0, h}, {h, 0, h}, {h, 0, -h}, {-h, 0, -h});
    return m;
}

// A hull: flat deck on top, a keel line along the bottom, a pointed bow at +z.
MeshData wedge() {
    MeshData m;
    const float h = 0.5f;
    const glm::vec3 deckBowL{-h * 0.2f, h, h}, deckBowR{h * 0.2f, h, h};
    const glm::vec3 deckSternL{-h, h, -h}, deckSternR{h, h, -h};
    const glm::vec3 keelBow{0, -h, h * 0.6f}, keelStern{0, -h, -h};
    addQuad(m, deckSternL, deckBowL, deckBowR, deckSternR);  // deck (faces up)
    // The four corners of a side do not lie in one plane: addQuad() takes one normal from the
    // first three, and flatten() gives each half its own.
    addQuad(m, deckSternR, deckBowR, keelBow, keelStern);    // starboard side
    addQuad(m, deckBowL, deckSternL, keelStern, keelBow);    // port side
    const auto tri = [&](glm::vec3 a, glm::vec3 b, glm::vec3 c) {
        glm::vec3 n = glm::normalize(glm::cross(b - a, c - a));
        if (glm::dot(n, a + b + c) < 0.0f) n = -n;
        addTriangle(m, {a, n, {0, 0}}, {b, n, {1, 0}}, {c, n, {0.5f, 1}});
    };
    tri(deckBowR, deckBowL, keelBow);       // bow
    tri(deckSternL, deckSternR, keelStern);  // transom
    return m;
}

// A surface of revolution around y: `profile` gives radius and height for t in [0, 1]
// from the bottom pole to the top; the normal is taken from the profile's slope.
template <class Profile>
MeshData revolve(Profile profile, int rings) {
    MeshData m;
    const auto vertex = [&](int ring, int seg) {
        const float t = static_cast<float>(ring) / static_cast<float>(rings);
        const float a = 2.0f * kPi * static_cast<float>(seg) / kSegments;
        const glm::vec2 p = profile(t);
        const float dt = 1.0f / static_cast<float>(rings) * 0.5f;
        // The slope is measured half a ring step to either side, clamped at the ends. At the
        // cone's base it is (-0.25, 0.5), which turns into (0.5, 0.25): outward and a little up.
        const glm::vec2 p0 = profile(std::max(0.0f, t - dt)), p1 = profile(std::min(1.0f, t + dt));
        const glm::vec2 slope = p1 - p0;
        glm::vec2 outward{slope.y, -slope.x};  // perpendicular in (radius, height)
        if (glm::length(outward) < 1e-6f) outward = {0, t < 0.5f ? -1.0f : 1.0f};
        outward = glm::normalize(outward);
        const glm::vec3 dir{std::cos(a), 0, std::sin(a)};
        return MeshVertex{{dir.x * p.x, p.y, dir.z * p.x},
                          glm::normalize(glm::vec3(dir.x * outward.x, outward.y, dir.z * outward.x)),
                          {static_cast<float>(seg) / kSegments, t}};
    };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < kSegments; ++s) {
            const MeshVertex a = vertex(r, s), b = vertex(r, s + 1), c = vertex(r + 1, s + 1), d = vertex(r + 1, s);
            // At a pole one edge of the quad shrinks to a point, and the triangle on that edge is
            // left out. The sphere loses 24 at each end: 12 * 24 * 2 - 48 = 528 triangles.
            if (glm::length(a.position - b.position) > 1e-6f) addTriangle(m, a, c, b);
            if (glm::length(c.position - d.position) > 1e-6f) addTriangle(m, a, d, c);
        }
    return m;
}

// Caps close the cylinder and cone at height y with a fan facing `up` or down.
void addCap(MeshData& m, float y, float radius, bool up) {
    // Caps have their own vertices with vertical normals, so the rim stays a sharp edge under
    // smooth shading too.
    const glm::vec3 n{0, up ? 1.0f : -1.0f, 0};
    for (int s = 0; s < kSegments; ++s) {
        const float a0 = 2.0f * kPi * static_cast<float>(s) / kSegments;
        const float a1 = 2.0f * kPi * static_cast<float>(s + 1) / kSegments;
        const MeshVertex c{{0, y, 0}, n, {0.5f, 0.5f}};
        const MeshVertex p0{{std::cos(a0) * radius, y, std::sin(a0) * radius}, n, {0, 0}};
        const MeshVertex p1{{std::cos(a1) * radius, y, std::sin(a1) * radius}, n, {1, 0}};
        // The angle runs from +x to +z, clockwise seen from above, so the upper cap swaps the rim
        // points to be counterclockwise from outside.
        if (up) addTriangle(m, c, p1, p0); else addTriangle(m, c, p0, p1);
    }
}

void flatten(MeshData& m) {
    for (std::size_t i = 0; i + 2 < m.vertices.size(); i += 3) {
        MeshVertex* v = &m.vertices[i];
        glm::vec3 n = glm::cross(v[1].position - v[0].position, v[2].position - v[0].position);
        // A triangle without area has no direction, and normalising would divide by zero, so it
        // keeps the normals it had.
        if (glm::length(n) < 1e-12f) continue;
        if (glm::dot(n, v[0].normal + v[1].normal + v[2].normal) < 0.0f) n = -n;
        v[0].normal = v[1].normal = v[2].normal = glm::normalize(n);
    }
}

}  // namespace

MeshData buildMesh(std::string_view shape, bool smooth) {
    MeshData m;
    if (shape == "box") {
        m = box();
    } else if (shape == "plane") {
        m = plane();
    } else if (shape == "wedge") {
        m = wedge();
    } else if (shape == "sphere") {
        m = revolve([](float t) { const float a = kPi * (t - 0.5f); return glm::vec2(0.5f * std::cos(a), 0.5f * std::sin(a)); }, 12);
    } else if (shape == "cylinder") {
        m = revolve([](float t) { return glm::vec2(0.5f, t - 0.5f); }, 1);
        addCap(m, 0.5f, 0.5f, true);
        addCap(m, -0.5f, 0.5f, false);
    } else if (shape == "cone") {
        m = revolve([](float t) { return glm::vec2(0.5f * (1.0f - t), t - 0.5f); }, 1);
        addCap(m, -0.5f, 0.5f, false);
    } else if (shape == "capsule") {
        // Hemispheres of radius 0.25 joined by a straight middle, within the unit box.
        m = revolve([](float t) {
            // The ends have radius 0.5 but height 0.25, so they are round only when the size makes
            // y twice x and z, as (1, 2, 1) does. At t = 0.25 this formula and the middle's both
            // give (0.5, -0.25), so the pieces meet.
            if (t < 0.25f) { const float a = kPi * (t / 0.25f * 0.5f - 0.5f); return glm::vec2(0.5f * std::cos(a), -0.25f + 0.25f * std::sin(a) * 1.0f); }
            if (t > 0.75f) { const float a = kPi * ((t - 0.75f) / 0.25f * 0.5f); return glm::vec2(0.5f * std::cos(a), 0.25f + 0.25f * std::sin(a)); }
            return glm::vec2(0.5f, (t - 0.5f));
        }, 16);
    } else {
        return m;
    }
    if (!smooth) flatten(m);
    return m;
}

// With 4 cells the step is 0.25 and the mesh has 16 * 6 = 96 vertices; uv runs from 0 to 1 within
// each cell. A negative count gives an empty mesh.
MeshData buildGrid(int cells) {
    MeshData m;
    const glm::vec3 up{0, 1, 0};
    const float step = 1.0f / static_cast<float>(cells);
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x) {
            const float x0 = -0.5f + step * x, x1 = x0 + step, z0 = -0.5f + step * z, z1 = z0 + step;
            addTriangle(m, {{x0, 0, z0}, up, {0, 0}}, {{x1, 0, z1}, up, {1, 1}}, {{x1, 0, z0}, up, {1, 0}});
            addTriangle(m, {{x0, 0, z0}, up, {0, 0}}, {{x0, 0, z1}, up, {0, 1}}, {{x1, 0, z1}, up, {1, 1}});
        }
    return m;
}

}  // namespace host
