// The renderer's text: glyph quads from the atlas, placed in a box by the nine alignments, on
// atlas pages that are uploaded only where glyphs were added since the last upload.

#include "host/render/renderer.h"

#include <algorithm>
#include <vector>

#include <epoxy/gl.h>

namespace host {

// A width above zero wraps the text at that width; with zero or less it isn't wrapped. The box has
// no height, since UpperLeft placement starts from its top edge.
void Renderer::drawText(const std::string& text, float x, float y, float w, float pixelSize, glm::vec4 color) {
    drawTextIn(text, {x, y, w, 0.0f}, pixelSize, color, static_cast<int>(TextAlignment::UpperLeft), w > 0.0f);
}

void Renderer::drawTextIn(const std::string& text, const ScreenRect& box, float pixelSize, glm::vec4 color,
                          int alignment, bool wrap) {
    if (!m_atlas.loaded() || pixelSize <= 0.0f || text.empty()) return;
    // Values outside the nine alignments go to the nearest end, so 12 becomes 8 and the cast gives
    // a listed placement.
    const auto placement = static_cast<TextAlignment>(std::clamp(alignment, 0, 8));
    const std::vector<GlyphAtlas::Quad> quads = m_atlas.arrange(text, box, pixelSize, placement, wrap);
    if (quads.empty()) return;
    // This must run before the loop: each quad looks up its texture by page number, and the call
    // makes sure m_glyphPages has one for each atlas page.
    uploadGlyphPages();
    for (const GlyphAtlas::Quad& q : quads)
        drawQuad(q.topLeft.x, q.topLeft.y, q.size.x, q.size.y, color, m_glyphPages[static_cast<std::size_t>(q.page)], 3,
                 1.0f, {q.uvMin.x, q.uvMin.y, q.uvMax.x, q.uvMax.y}, true);
}

void Renderer::uploadGlyphPages() {
    const std::vector<GlyphAtlas::Page>& pages = m_atlas.pages();
    glActiveTexture(GL_TEXTURE0);
    // Page rows are one byte a pixel with no padding, so GL must not assume its default four-byte
    // row alignment.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const GlyphAtlas::Page& page = pages[i];
        constexpr int side = GlyphAtlas::kPageSize;
        // Textures are appended in page order, which keeps m_glyphPages[i] matched to pages[i]. A
        // new page is sent whole, whatever its dirty rows are.
        if (i == m_glyphPages.size()) {
            unsigned texture = 0;
            glGenTextures(1, &texture);
            glBindTexture(GL_TEXTURE_2D, texture);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, side, side, 0, GL_RED, GL_UNSIGNED_BYTE, page.pixels.data());
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            m_glyphPages.push_back(texture);
        } else if (page.dirtyTop < page.dirtyBottom) {
            glBindTexture(GL_TEXTURE_2D, m_glyphPages[i]);
            // Sends full-width rows from dirtyTop up to, but not including, dirtyBottom: 10 and 14
            // send four rows, read from 10 * side bytes into the page.
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, page.dirtyTop, side, page.dirtyBottom - page.dirtyTop, GL_RED,
                            GL_UNSIGNED_BYTE, page.pixels.data() + static_cast<std::size_t>(page.dirtyTop) * side);
        } else {
            continue;
        }
        // Reached only after an upload; unchanged pages have already moved on, so m_glyphUploads
        // counts real transfers.
        m_atlas.markUploaded(i);
        ++m_glyphUploads;
    }
}

}  // namespace host
