#pragma once
// Screen text: the glyphs of one font rasterised once into a single-channel texture, and
// the placement of a string's glyphs inside a rectangle (left aligned, wrapped at words).

#include <filesystem>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace host {

class GlyphAtlas {
public:
    struct Glyph {
        glm::vec2 uvMin{0.0f}, uvMax{0.0f};
        glm::vec2 size{0.0f};     // pixels at the atlas size
        glm::vec2 bearing{0.0f};  // from the pen to the top left, pixels (y up)
        float advance = 0.0f;
    };
    /// One glyph's quad on the screen, in pixels (origin at the top left).
    struct Quad {
        glm::vec2 topLeft, size, uvMin, uvMax;
    };

    /// Rasterises Latin-1 from the font file; on failure the atlas is empty and logs once.
    bool load(const std::filesystem::path& fontFile, int pixelSize);
    [[nodiscard]] bool loaded() const { return !m_pixels.empty(); }

    [[nodiscard]] int width() const { return m_width; }
    [[nodiscard]] int height() const { return m_height; }
    [[nodiscard]] const std::vector<unsigned char>& pixels() const { return m_pixels; }
    [[nodiscard]] int pixelSize() const { return m_pixelSize; }

    /// The quads of `text` (UTF-8) at `pixelSize` starting at the top left of a box
    /// `wrapWidth` wide (0: no wrapping); line breaks start a new line.
    [[nodiscard]] std::vector<Quad> layout(const std::string& text, glm::vec2 topLeft, float pixelSize,
                                           float wrapWidth) const;

private:
    std::vector<Glyph> m_glyphs;  // by code point, 0..255
    std::vector<unsigned char> m_pixels;
    int m_width = 0;
    int m_height = 0;
    int m_pixelSize = 0;
    float m_lineHeight = 0.0f;
    float m_ascender = 0.0f;
};

}  // namespace host
