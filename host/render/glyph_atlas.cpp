#include "host/render/glyph_atlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include "host/util/log.h"

namespace host {
namespace {

std::vector<unsigned> decodeUtf8(const std::string& text) {
    std::vector<unsigned> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        unsigned cp = c;
        int extra = 0;
        if (c >= 0xF0) { cp = c & 0x07u; extra = 3; }
        else if (c >= 0xE0) { cp = c & 0x0Fu; extra = 2; }
        else if (c >= 0xC0) { cp = c & 0x1Fu; extra = 1; }
        ++i;
        for (int k = 0; k < extra && i < text.size(); ++k, ++i) cp = (cp << 6) | (static_cast<unsigned char>(text[i]) & 0x3Fu);
        out.push_back(cp);
    }
    return out;
}

}  // namespace

bool GlyphAtlas::load(const std::filesystem::path& fontFile, int pixelSize) {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        log("Font library could not start; texts are not drawn");
        return false;
    }
    if (FT_New_Face(library, fontFile.c_str(), 0, &face) != 0) {
        log("Font " + fontFile.string() + " could not be read; texts are not drawn");
        FT_Done_FreeType(library);
        return false;
    }
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));
    m_pixelSize = pixelSize;
    m_lineHeight = static_cast<float>(face->size->metrics.height) / 64.0f;
    m_ascender = static_cast<float>(face->size->metrics.ascender) / 64.0f;

    // Glyphs in rows of a 1024-pixel-wide atlas, one pixel apart.
    m_width = 1024;
    const int cell = pixelSize + 2;
    const int perRow = m_width / cell;
    m_height = 1;
    while (m_height < cell * (256 / perRow + 1)) m_height *= 2;
    m_pixels.assign(static_cast<std::size_t>(m_width * m_height), 0);
    m_glyphs.assign(256, {});
    for (unsigned cp = 32; cp < 256; ++cp) {
        if (cp >= 127 && cp < 160) continue;
        if (FT_Load_Char(face, cp, FT_LOAD_RENDER) != 0) continue;
        const FT_GlyphSlot g = face->glyph;
        const int x0 = static_cast<int>(cp % perRow) * cell + 1, y0 = static_cast<int>(cp / perRow) * cell + 1;
        const int w = std::min(static_cast<int>(g->bitmap.width), cell - 2);
        const int h = std::min(static_cast<int>(g->bitmap.rows), cell - 2);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                m_pixels[static_cast<std::size_t>((y0 + y) * m_width + x0 + x)] = g->bitmap.buffer[y * g->bitmap.pitch + x];
        Glyph& out = m_glyphs[cp];
        out.uvMin = {static_cast<float>(x0) / m_width, static_cast<float>(y0) / m_height};
        out.uvMax = {static_cast<float>(x0 + w) / m_width, static_cast<float>(y0 + h) / m_height};
        out.size = {static_cast<float>(w), static_cast<float>(h)};
        out.bearing = {static_cast<float>(g->bitmap_left), static_cast<float>(g->bitmap_top)};
        out.advance = static_cast<float>(g->advance.x) / 64.0f;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return true;
}

std::vector<GlyphAtlas::Quad> GlyphAtlas::layout(const std::string& text, glm::vec2 topLeft, float pixelSize,
                                                 float wrapWidth) const {
    std::vector<Quad> quads;
    if (!loaded() || pixelSize <= 0.0f) return quads;
    const float scale = pixelSize / static_cast<float>(m_pixelSize);
    const std::vector<unsigned> codes = decodeUtf8(text);
    const auto glyphOf = [&](unsigned cp) -> const Glyph& { return m_glyphs[cp < 256 ? cp : '?']; };
    const auto wordWidth = [&](std::size_t from) {
        float w = 0.0f;
        for (std::size_t i = from; i < codes.size() && codes[i] != ' ' && codes[i] != '\n'; ++i) w += glyphOf(codes[i]).advance * scale;
        return w;
    };
    glm::vec2 pen{topLeft.x, topLeft.y + m_ascender * scale};
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const unsigned cp = codes[i];
        const bool wordStart = i == 0 || codes[i - 1] == ' ';
        if (cp == '\n' || (wrapWidth > 0.0f && wordStart && cp != ' ' && pen.x > topLeft.x &&
                           pen.x + wordWidth(i) > topLeft.x + wrapWidth)) {
            pen = {topLeft.x, pen.y + m_lineHeight * scale};
            if (cp == '\n') continue;
        }
        const Glyph& g = glyphOf(cp);
        if (g.size.x > 0.0f)
            quads.push_back({{pen.x + g.bearing.x * scale, pen.y - g.bearing.y * scale}, g.size * scale, g.uvMin, g.uvMax});
        pen.x += g.advance * scale;
    }
    return quads;
}

}  // namespace host
