// The renderer's text: glyph quads from the atlas, placed in a box by the nine alignments.

#include "host/render/renderer.h"

#include <algorithm>
#include <vector>

namespace host {

void Renderer::drawText(const std::string& text, float x, float y, float w, float pixelSize, glm::vec4 color) {
    if (!m_atlasTexture) return;
    for (const GlyphAtlas::Quad& q : m_atlas.layout(text, {x, y}, pixelSize, w))
        drawQuad(q.topLeft.x, q.topLeft.y, q.size.x, q.size.y, color, m_atlasTexture, 3, 1.0f,
                 {q.uvMin.x, q.uvMin.y, q.uvMax.x, q.uvMax.y}, true);
}

void Renderer::drawTextIn(const std::string& text, const ScreenRect& box, float pixelSize, glm::vec4 color,
                          int alignment, bool wrap) {
    if (!m_atlasTexture || pixelSize <= 0.0f) return;
    std::vector<GlyphAtlas::Quad> quads = m_atlas.layout(text, {box.x, box.y}, pixelSize, wrap ? box.width : 0.0f);
    if (quads.empty()) return;
    // Alignments run upper, middle, lower rows of left, centre, right.
    const float column = static_cast<float>(std::clamp(alignment, 0, 8) % 3) * 0.5f;
    const float row = static_cast<float>(std::clamp(alignment, 0, 8) / 3) * 0.5f;
    // The layout starts a new line wherever the pen goes back left: each line moves on its own.
    std::size_t start = 0;
    float top = quads.front().topLeft.y, bottom = top;
    for (std::size_t i = 0; i <= quads.size(); ++i) {
        if (i < quads.size()) {
            top = std::min(top, quads[i].topLeft.y);
            bottom = std::max(bottom, quads[i].topLeft.y + quads[i].size.y);
        }
        if (i < quads.size() && (i == start || quads[i].topLeft.x >= quads[i - 1].topLeft.x)) continue;
        const float lineWidth = quads[i - 1].topLeft.x + quads[i - 1].size.x - box.x;
        const float shift = (box.width - lineWidth) * column;
        for (std::size_t k = start; k < i; ++k) quads[k].topLeft.x += shift;
        start = i;
    }
    const float lift = (box.height - (bottom - box.y)) * row;
    for (const GlyphAtlas::Quad& q : quads)
        drawQuad(q.topLeft.x, q.topLeft.y + lift, q.size.x, q.size.y, color, m_atlasTexture, 3, 1.0f,
                 {q.uvMin.x, q.uvMin.y, q.uvMax.x, q.uvMax.y}, true);
}

}  // namespace host
