// The renderer's models: one instanced draw per mesh, shading and texture.

#include "host/render/renderer.h"

#include <string_view>
#include <vector>

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "host/render/detail/shaders.h"
#include "host/render/detail/stream_buffer.h"
#include "host/render/draw_lists.h"
#include "host/render/mesh_renderer.h"
#include "host/render/meshes.h"
#include "host/scene/scene_object.h"
#include "host/scene/services.h"
#include "host/util/log.h"

namespace host {

using detail::at;
using detail::setLook;

// Returns the cached mesh for a shape and smoothing, building and uploading it on first request.
// An unknown shape is cached too, with a count of 0, so its message is logged once and drawModels
// skips it from then on.
Renderer::Mesh& Renderer::meshFor(const std::string& shape, bool smooth) {
    auto [it, added] = m_meshes.try_emplace({shape, smooth});
    if (!added) return it->second;
    const MeshData data = buildMesh(shape, smooth);
    if (data.vertices.empty()) log("MeshRenderer shape \"" + shape + "\" is unknown; it is not drawn");
    Mesh& mesh = it->second;
    mesh.count = static_cast<int>(data.vertices.size());
    glGenVertexArrays(1, &mesh.vao);
    glGenBuffers(1, &mesh.vbo);
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)), data.vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
    // A divisor of 1 makes locations 3 to 10 advance once per instance instead of once per vertex.
    for (int location = 3; location <= 10; ++location) {
        glEnableVertexAttribArray(location);
        glVertexAttribDivisor(location, 1);
    }
    // This rebinds GL_ARRAY_BUFFER to the instance stream, so it must follow the pointers for
    // locations 0 to 2, which captured mesh.vbo when they were set.
    pointInstances(0);
    glBindVertexArray(0);
    return mesh;
}

// Aims the per-instance attributes of the bound vertex array at the instance numbered first in the
// stream. The caller must bind the vertex array beforehand, since the pointers are recorded there.
void Renderer::pointInstances(std::size_t first) {
    // Per-instance model matrix, normal matrix and colour come from the shared instance stream.
    glBindBuffer(GL_ARRAY_BUFFER, m_instanceStream->name());
    const std::size_t base = first * sizeof(Instance);
    const auto attribute = [base](int location, int components, std::size_t offset) {
        glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(base + offset));
    };
    // A matrix attribute takes four vec4 locations, one per column: column 2 goes to location 5,
    // 32 bytes past the start of model.
    for (int c = 0; c < 4; ++c) attribute(3 + c, 4, offsetof(Instance, model) + c * sizeof(glm::vec4));
    attribute(7, 3, offsetof(Instance, normal0));
    attribute(8, 3, offsetof(Instance, normal1));
    attribute(9, 3, offsetof(Instance, normal2));
    attribute(10, 4, offsetof(Instance, color));
}

void Renderer::drawModels(Services& services, const View& view) {
    // Batches outlive the frame, so last frame's instances must go first or they would be drawn
    // again.
    for (auto& [key, batch] : m_batches) batch.instances.clear();
    for (const Handle<MeshRenderer>& h : services.drawLists().meshRenderers().entries()) {
        const MeshRenderer* r = h.get();
        if (!r || !r->enabled() || !r->object().activeInHierarchy()) continue;
        const BatchLookup key{r->shape, r->smooth, r->texture};
        auto it = m_batches.find(key);
        if (it == m_batches.end()) it = m_batches.try_emplace(BatchKey{r->shape, r->smooth, r->texture}).first;
        // The size sits on the right, so it scales the mesh in its own space before the object's
        // rotation and position apply.
        const glm::mat4 model = r->object().transform().worldMatrix() * glm::scale(glm::mat4(1.0f), r->size);
        // The inverse transpose keeps normals perpendicular to their surface under uneven scale:
        // stretching x by 2 halves the x of the normal. The fragment shader restores unit length.
        const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(model)));
        it->second.instances.push_back({model, normal[0], normal[1], normal[2], r->color});
    }
    // The whole frame's instances go up at once, before any draw reads the stream.
    m_instances.clear();
    for (auto& [key, batch] : m_batches) {
        // Batches of 3, 0 and 5 instances start at 0, 3 and 3 in the joined array.
        batch.first = m_instances.size();
        m_instances.insert(m_instances.end(), batch.instances.begin(), batch.instances.end());
    }
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);  // mirrored and negatively scaled models stay visible
    glDisable(GL_BLEND);
    if (m_instances.empty()) return;
    m_instanceStream->upload(m_instances.data(), m_instances.size() * sizeof(Instance));
    glUseProgram(m_meshProgram);
    setLook(m_meshProgram, view.eye);
    glUniformMatrix4fv(at(m_meshProgram, "uViewProjection"), 1, GL_FALSE, glm::value_ptr(view.viewProjection));
    glUniform1i(at(m_meshProgram, "uTexture"), 0);
    for (auto& [key, batch] : m_batches) {
        if (batch.instances.empty()) continue;
        const auto& [shape, smooth, texturePath] = key;
        // Building a mesh ends by unbinding the vertex array, so this has to come before the bind
        // below.
        Mesh& mesh = meshFor(shape, smooth);
        if (mesh.count == 0) continue;
        // Without a texture path the name stays 0, uTextured becomes 0 and the fragment shader
        // uses the instance colour alone.
        const unsigned texture = texturePath.empty() ? 0 : textureFor(services, texturePath);
        glUniform1i(at(m_meshProgram, "uTextured"), texture ? 1 : 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        glBindVertexArray(mesh.vao);
        // Batches that differ only in texture share one mesh and vertex array, so the instance
        // pointers are set again for the batch about to be drawn.
        pointInstances(batch.first);
        glDrawArraysInstanced(GL_TRIANGLES, 0, static_cast<GLsizei>(mesh.count), static_cast<GLsizei>(batch.instances.size()));
        ++m_drawCalls;
    }
}

}  // namespace host
