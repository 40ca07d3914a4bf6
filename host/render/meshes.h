#pragma once
// The procedural shapes that models are composed of, built on the CPU once per shape and
// shading. Every shape fits the unit box [-0.5, 0.5]³ so a MeshRenderer's size scales it.

#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace host {

struct MeshVertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 uv;
};

struct MeshData {
    std::vector<MeshVertex> vertices;  // triangle list
};

/// The shape named by a MeshRenderer; an unknown name gives an empty mesh (nothing drawn).
/// Flat shading gives each triangle its face normal; smooth keeps the surface normals.
[[nodiscard]] MeshData buildMesh(std::string_view shape, bool smooth);

/// A flat grid of `cells`×`cells` quads in the xz plane, for the water surface.
[[nodiscard]] MeshData buildGrid(int cells);

}  // namespace host
