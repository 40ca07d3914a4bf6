// The renderer's sea: each water surface as the shared grid, waved in its vertex shader.

#include "host/render/renderer.h"

#include <algorithm>
#include <vector>

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>

#include "host/render/detail/shaders.h"
#include "host/render/draw_lists.h"
#include "host/render/water_surface.h"
#include "host/scene/scene_object.h"
#include "host/scene/services.h"

namespace host {

using detail::at;
using detail::setLook;

// Surfaces are gathered before any GL call, so a frame without visible water leaves the GL state
// as it was.
void Renderer::drawWater(Services& services, const View& view) {
    std::vector<const WaterSurface*> surfaces;
    for (const Handle<WaterSurface>& h : services.drawLists().waterSurfaces().entries())
        // Only an object's first surface counts, whether or not it is on.
        if (const WaterSurface* w = h.get(); w && w->enabled() && w->object().activeInHierarchy() &&
                                             w->object().getComponent<WaterSurface>() == w)
            surfaces.push_back(w);
    if (surfaces.empty()) return;
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The program must be in use before setLook() and the glUniform calls, which write to the
    // current program.
    glUseProgram(m_waterProgram);
    setLook(m_waterProgram, view.eye);
    glUniformMatrix4fv(at(m_waterProgram, "uViewProjection"), 1, GL_FALSE, glm::value_ptr(view.viewProjection));
    glUniform1f(at(m_waterProgram, "uTime"), m_time);
    glBindVertexArray(m_grid.vao);
    for (const WaterSurface* w : surfaces) {
        const glm::vec3 centre = w->object().transform().position();
        glUniform3fv(at(m_waterProgram, "uCentre"), 1, glm::value_ptr(centre));
        // A negative size is passed as zero.
        glUniform1f(at(m_waterProgram, "uSize"), std::max(w->size, 0.0f));
        glUniform1f(at(m_waterProgram, "uHeight"), w->waveHeight);
        // Wave length has a floor of 0.1, so 0 or 0.02 reaches the shader as 0.1; the wave height
        // goes through unchanged.
        glUniform1f(at(m_waterProgram, "uLength"), std::max(w->waveLength, 0.1f));
        glUniform4fv(at(m_waterProgram, "uColor"), 1, glm::value_ptr(w->color));
        // Each surface draws the same grid vertices; only the five uniforms set in this loop tell
        // one from another, so nothing is uploaded per surface.
        glDrawArrays(GL_TRIANGLES, 0, m_grid.count);
        ++m_drawCalls;
    }
    // Blending is turned off again for whatever draws next, while the depth test stays on.
    glDisable(GL_BLEND);
}

}  // namespace host
