#pragma once
// Screen text: the glyphs of one font, rasterised on demand at the sizes actually drawn and
// kept in single-channel atlas pages that the renderer uploads when they change, and the
// placement of a string's glyphs in a box: UTF-8, kerning, the font's line metrics,
// wrapping at spaces and the nine alignments.
//
// Sizes go in buckets (whole pixels up to 48, then every 2 and every 4 pixels up to 256) and
// text is drawn at its bucket's size, at most 2 % off the size asked for, so every glyph lands
// texel on pixel; past 256 pixels the 256-pixel glyphs are scaled up. Bitmaps rather than
// distance fields: FreeType's hinted coverage is crisper at 12 px than a distance field, and
// it needs no shader of its own.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "host/ui/gui.h"
#include "host/ui/text.h"

namespace host {

/// The code points of UTF-8 text. Each malformed sequence (a stray continuation byte, a
/// sequence cut short, an overlong form, a surrogate, a value past U+10FFFF) gives one U+FFFD.
[[nodiscard]] std::u32string decodeUtf8(std::string_view text);

class GlyphAtlas {
public:
    static constexpr int kPageSize = 1024;  // texels on a side
    static constexpr int kMaxPages = 8;     // then the atlas starts again from empty
    static constexpr int kMaxBucket = 256;  // pixels
    static constexpr std::size_t kKeptBlocks = 256;  // then they are laid out again as drawn

    /// One page: kPageSize × kPageSize coverage bytes, top row first. Rows from dirtyTop up to
    /// (not including) dirtyBottom changed since the renderer last took the page.
    struct Page {
        std::vector<unsigned char> pixels;
        int dirtyTop = 0, dirtyBottom = 0;
        int shelfX = 0, shelfY = 0, shelfHeight = 0;  // the open row of the packing
    };
    /// One glyph's quad, in screen pixels (origin at the top left, y downward).
    struct Quad {
        glm::vec2 topLeft{0.0f}, size{0.0f}, uvMin{0.0f}, uvMax{0.0f};
        int page = 0;
    };
    /// A string laid out from the top left of its block. Quad positions are relative: x from
    /// the block's left edge, y from the baseline of the quad's line.
    struct Block {
        struct Line {
            std::size_t endQuad = 0;  // the line's quads run from the previous line's end
            float width = 0.0f;       // by advances and kerning, trailing spaces left out
        };
        std::vector<Quad> quads;
        std::vector<Line> lines;
        float ascender = 0.0f, descender = 0.0f, lineHeight = 0.0f;  // pixels; descender <= 0
        /// Characters drawn as the font's .notdef box or as U+FFFD (broken UTF-8).
        int fallbackGlyphs = 0;

        /// From the first line's ascender to the last line's descender.
        [[nodiscard]] float height() const;
        [[nodiscard]] float width() const;
    };

    GlyphAtlas();
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    /// Opens the font; on failure logs one line and the atlas lays out nothing.
    bool load(const std::filesystem::path& fontFile);
    [[nodiscard]] bool loaded() const { return m_font != nullptr; }

    /// Lays out `text` (UTF-8) at `pixelSize` (the em size, taken to its bucket), breaking
    /// lines at spaces past `wrapWidth` (0: only at line breaks). Rasterises glyphs that are
    /// not in the atlas yet.
    [[nodiscard]] Block layout(std::string_view text, float pixelSize, float wrapWidth);
    /// The block's quads inside `box` by `alignment`: lines are placed from the font's line
    /// metrics, so the baseline does not depend on the letters; each line is aligned on its own.
    [[nodiscard]] static std::vector<Quad> place(const Block& block, const ScreenRect& box, TextAlignment alignment);
    /// layout() then place(), wrapping at the box's width when `wrap`. Blocks are kept, so a
    /// text drawn frame after frame is laid out once.
    [[nodiscard]] std::vector<Quad> arrange(std::string_view text, const ScreenRect& box, float pixelSize,
                                            TextAlignment alignment, bool wrap);

    [[nodiscard]] const std::vector<Page>& pages() const { return m_pages; }
    /// The renderer took page `index`'s changed rows.
    void markUploaded(std::size_t index);
    /// The size glyphs of `pixelSize` are rasterised at.
    [[nodiscard]] static int bucketOf(float pixelSize);

private:
    struct Font;
    struct Glyph {
        int page = -1;  // -1: nothing to draw (a space, or no room left)
        int x = 0, y = 0, width = 0, height = 0;  // texels in the page
        int left = 0, top = 0;                    // bitmap corner from the pen, pixels, y up
        float advance = 0.0f;                     // pixels at the bucket size
    };
    struct Metrics {
        float ascender = 0.0f, descender = 0.0f, lineHeight = 0.0f;
    };

    [[nodiscard]] Block layoutOnce(const std::u32string& codes, float pixelSize, float wrapWidth);
    const Glyph& glyph(unsigned index, int bucket);
    const Metrics& metrics(int bucket);
    bool setSize(int bucket);
    /// Room for a w × h bitmap; false when every page is full.
    bool pack(int w, int h, int& page, int& x, int& y);
    void startAgain();

    std::unique_ptr<Font> m_font;
    std::vector<Page> m_pages;
    std::unordered_map<std::uint64_t, Glyph> m_glyphs;  // by bucket << 32 | glyph index
    std::unordered_map<int, Metrics> m_metrics;         // by bucket
    std::size_t m_openPage = 0;                         // where packing goes on
    Glyph m_unplaced;                                   // a glyph no page has room for
    std::unordered_map<std::string, Block> m_blocks;    // by text, drawn size and wrap width
    std::string m_blockKey;
    bool m_startedAgain = false;  // during one layout: the pages were emptied
    bool m_mayStartAgain = true;
};

}  // namespace host
