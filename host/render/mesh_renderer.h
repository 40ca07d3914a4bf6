#pragma once
// A drawn shape of a model: one of the procedural meshes, sized and coloured. Models are
// object trees of these in templates. Turning the component off hides the shape.

#include <string>

#include <glm/glm.hpp>

#include "host/reflect/type_info.h"
#include "host/scene/component.h"

namespace host {

class MeshRenderer : public Component {
public:
    /// "box", "sphere", "cylinder", "cone", "capsule", "plane" or "wedge".
    std::string shape = "box";
    glm::vec3 size{1.0f};
    glm::vec4 color{1.0f};
    /// Texture file under content/, or empty.
    std::string texture;
    /// Flat (faceted) or smooth shading.
    bool smooth = false;

    static void describe(TypeBuilder<MeshRenderer>& t) {
        t.field("shape", &MeshRenderer::shape);
        t.field("size", &MeshRenderer::size);
        t.field("color", &MeshRenderer::color);
        t.field("texture", &MeshRenderer::texture);
        t.field("smooth", &MeshRenderer::smooth);
    }
};

}  // namespace host
