/*
 * Turns a string into textured quads in two stages. arrange() looks for a kept Block; on a miss
 * layout() decodes the text and walks its characters, while glyph() rasterises those not met
 * before and copies them into a page through pack(). place() then shifts the block's relative
 * quads into the box, so moving a text costs no new layout. Glyphs and blocks both hold page
 * positions, so startAgain(), which empties the pages, drops both and makes layout() repeat its
 * pass. The private methods use m_font unchecked, so a font must be loaded first.
 */
#include "host/render/glyph_atlas.h"

#include <algorithm>
#include <cmath>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "host/util/log.h"

namespace host {

// Each continuation byte adds six bits: E2 82 AC starts with cp 2, which becomes 0x82 and then
// 0x20AC. No byte gives more than one code point, so the reserve is enough.
std::u32string decodeUtf8(std::string_view text) {
    constexpr char32_t kReplacement = 0xFFFD;
    std::u32string out;
    out.reserve(text.size());
    const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char lead = byteAt(i);
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        }
        // The lead byte fixes the length and the range of the second byte, which is where
        // overlong forms, surrogates and values past U+10FFFF are refused.
        int extra = 0;
        unsigned char low = 0x80, high = 0xBF;
        char32_t cp = 0;
        if (lead >= 0xC2 && lead <= 0xDF) { extra = 1; cp = lead & 0x1Fu; }
        else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2;
            cp = lead & 0x0Fu;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            cp = lead & 0x07u;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        }
        ++i;
        // A byte that cannot lead, such as a stray 0x85, leaves extra at 0: the loop is skipped
        // and that byte alone becomes U+FFFD.
        bool whole = extra > 0;
        for (int k = 0; k < extra; ++k, ++i) {
            const unsigned char next = i < text.size() ? byteAt(i) : 0;
            if (i >= text.size() || next < low || next > high) {
                whole = false;  // the byte that broke the sequence starts the next one
                break;
            }
            cp = (cp << 6) | (next & 0x3Fu);
            low = 0x80;
            high = 0xBF;
        }
        out.push_back(whole ? cp : kReplacement);
    }
    return out;
}

struct GlyphAtlas::Font {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    int size = 0;  // the bucket the face is set to
    bool kerning = false;

    Font() = default;
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    // FT_Done_FreeType also frees the faces still open in the library, so the face has to go
    // first.
    ~Font() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

GlyphAtlas::GlyphAtlas() = default;
GlyphAtlas::~GlyphAtlas() = default;

// Everything tied to the old font goes first, since glyph indices mean something only within one
// font. m_font is set last, so any failure leaves loaded() false.
bool GlyphAtlas::load(const std::filesystem::path& fontFile) {
    m_font.reset();
    m_pages.clear();
    m_glyphs.clear();
    m_metrics.clear();
    m_blocks.clear();
    m_openPage = 0;
    auto font = std::make_unique<Font>();
    if (FT_Init_FreeType(&font->library) != 0) {
        log("Font library could not start; texts are not drawn");
        return false;
    }
    if (FT_New_Face(font->library, fontFile.c_str(), 0, &font->face) != 0 || !FT_IS_SCALABLE(font->face)) {
        log("Font " + fontFile.string() + " could not be read; texts are not drawn");
        return false;
    }
    font->kerning = FT_HAS_KERNING(font->face);
    m_font = std::move(font);
    return true;
}

// Integer division rounds to the step: 49 gives 50 / 2 * 2 = 50, 97 gives 99 / 4 * 4 = 96, and 98
// gives 100. A bucket maps to itself, which arrange() relies on when it passes layout() a size
// already rounded.
int GlyphAtlas::bucketOf(float pixelSize) {
    const int size = static_cast<int>(std::lround(std::clamp(pixelSize, 1.0f, static_cast<float>(kMaxBucket))));
    if (size <= 48) return size;
    if (size <= 96) return (size + 1) / 2 * 2;
    return std::min((size + 2) / 4 * 4, kMaxBucket);
}

// The descender is subtracted because it is negative: three lines with ascender 15, descender -4
// and line height 20 make 2 * 20 + 15 + 4 = 59. Without the empty test, size() - 1 would wrap
// around.
float GlyphAtlas::Block::height() const {
    if (lines.empty()) return 0.0f;
    return static_cast<float>(lines.size() - 1) * lineHeight + ascender - descender;
}

float GlyphAtlas::Block::width() const {
    float widest = 0.0f;
    for (const Line& line : lines) widest = std::max(widest, line.width);
    return widest;
}

// The face has one current size, shared by metrics() and glyph(), so both come through here before
// reading from it. Size 0 is no bucket, so the first call reaches FreeType.
bool GlyphAtlas::setSize(int bucket) {
    if (m_font->size == bucket) return true;
    if (FT_Set_Pixel_Sizes(m_font->face, 0, static_cast<FT_UInt>(bucket)) != 0) return false;
    m_font->size = bucket;
    return true;
}

const GlyphAtlas::Metrics& GlyphAtlas::metrics(int bucket) {
    auto [it, added] = m_metrics.try_emplace(bucket);
    if (added && setSize(bucket)) {
        // FreeType gives these in 1/64 pixel, so an ascender of 960 is 15 pixels.
        const FT_Size_Metrics& m = m_font->face->size->metrics;
        it->second = {static_cast<float>(m.ascender) / 64.0f, static_cast<float>(m.descender) / 64.0f,
                      static_cast<float>(m.height) / 64.0f};
    }
    return it->second;
}

// Pages stay allocated but are blanked and marked wholly dirty, so that the next upload replaces
// the old glyphs. Metrics are kept, as they do not depend on the pages.
void GlyphAtlas::startAgain() {
    m_glyphs.clear();
    m_blocks.clear();
    for (Page& p : m_pages) {
        std::fill(p.pixels.begin(), p.pixels.end(), 0);
        p.shelfX = p.shelfY = 1;
        p.shelfHeight = 0;
        p.dirtyTop = 0;
        p.dirtyBottom = kPageSize;
    }
    m_openPage = 0;
    m_startedAgain = true;
}

// Goes only forward through the pages; room left on an earlier one waits for startAgain(). A glyph
// 10 wide at x 1 takes texels 1 to 10 and moves shelfX to 12, leaving 11 empty. The caller checks
// beforehand that the bitmap and its margins fit an empty page.
bool GlyphAtlas::pack(int w, int h, int& page, int& x, int& y) {
    // Shelves: glyphs side by side in rows, one texel of empty space around each, so that
    // filtering never reaches a neighbour.
    const auto addPage = [&] {
        Page p;
        p.pixels.assign(static_cast<std::size_t>(kPageSize) * kPageSize, 0);
        p.shelfX = p.shelfY = 1;
        p.dirtyBottom = kPageSize;
        m_pages.push_back(std::move(p));
    };
    if (m_pages.empty()) addPage();
    for (;;) {
        Page& p = m_pages[m_openPage];
        if (p.shelfX + w + 1 > kPageSize) {
            p.shelfY += p.shelfHeight;
            p.shelfX = 1;
            p.shelfHeight = 0;
        }
        if (p.shelfY + h + 1 <= kPageSize) {
            page = static_cast<int>(m_openPage);
            x = p.shelfX;
            y = p.shelfY;
            p.shelfX += w + 1;
            p.shelfHeight = std::max(p.shelfHeight, h + 1);
            return true;
        }
        if (m_openPage + 1 == m_pages.size()) {
            if (m_pages.size() >= kMaxPages) return false;
            // The push can move the pages in memory, so p must not be used after it; the next turn
            // fetches it again.
            addPage();
        }
        ++m_openPage;
    }
}

// The reference may point into m_glyphs, which a later call can clear through startAgain(), or at
// m_unplaced, which a later call can overwrite. Read it before asking for another glyph.
const GlyphAtlas::Glyph& GlyphAtlas::glyph(unsigned index, int bucket) {
    const std::uint64_t key = static_cast<std::uint64_t>(bucket) << 32 | index;
    if (auto found = m_glyphs.find(key); found != m_glyphs.end()) return found->second;
    Glyph g;
    FT_Face face = m_font->face;
    if (setSize(bucket) && FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) == 0) {
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        // The linear advance is 16.16 fixed point and keeps fractions of a pixel: 557056 means
        // 8.5.
        g.advance = static_cast<float>(slot->linearHoriAdvance) / 65536.0f;
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.width = static_cast<int>(bitmap.width);
        g.height = static_cast<int>(bitmap.rows);
        const bool fits = g.width > 0 && g.height > 0 && g.width + 2 <= kPageSize && g.height + 2 <= kPageSize;
        const bool drawable = fits && bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.pitch > 0;
        bool placed = drawable && pack(g.width, g.height, g.page, g.x, g.y);
        if (drawable && !placed && m_mayStartAgain) {
            startAgain();  // every page is full: the glyphs of the sizes in use come back as drawn
            placed = pack(g.width, g.height, g.page, g.x, g.y);
        }
        if (placed) {
            Page& p = m_pages[static_cast<std::size_t>(g.page)];
            for (int row = 0; row < g.height; ++row)
                std::copy_n(bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch, g.width,
                            p.pixels.begin() + static_cast<std::ptrdiff_t>(g.y + row) * kPageSize + g.x);
            // A clean range is replaced, not widened: markUploaded() leaves 0 and 0, and a minimum
            // with that would drag in every row from the top. A dirty range 10 to 30 with a glyph
            // at 25, 12 high, grows to 10 to 37.
            const bool clean = p.dirtyTop >= p.dirtyBottom;
            p.dirtyTop = clean ? g.y : std::min(p.dirtyTop, g.y);
            p.dirtyBottom = clean ? g.y + g.height : std::max(p.dirtyBottom, g.y + g.height);
        } else {
            g.page = -1;
            // One text needs more than the whole atlas: the glyph keeps its place in the line,
            // undrawn, and is tried again when the text is laid out again.
            if (drawable) {
                m_unplaced = g;
                return m_unplaced;
            }
        }
    }
    return m_glyphs.emplace(key, g).first->second;
}

// Runs the pass at most twice. In the second the atlas may not start again, so its quads stay
// valid to the end, and a glyph without room is left undrawn.
GlyphAtlas::Block GlyphAtlas::layout(std::string_view text, float pixelSize, float wrapWidth) {
    if (!loaded() || !std::isfinite(pixelSize) || pixelSize <= 0.0f) return {};
    if (!std::isfinite(wrapWidth) || wrapWidth < 0.0f) wrapWidth = 0.0f;
    const std::u32string codes = decodeUtf8(text);
    m_startedAgain = false;
    m_mayStartAgain = true;
    Block block = layoutOnce(codes, pixelSize, wrapWidth);
    if (m_startedAgain) {
        // The quads made before the atlas started again point at glyphs that are gone.
        m_mayStartAgain = false;
        block = layoutOnce(codes, pixelSize, wrapWidth);
        m_mayStartAgain = true;
    }
    return block;
}

GlyphAtlas::Block GlyphAtlas::layoutOnce(const std::u32string& codes, float pixelSize, float wrapWidth) {
    const int bucket = bucketOf(pixelSize);
    // Up to 256 pixels the scale is 1; at 320 the bucket is 256 and the scale 1.25.
    const float drawnSize = pixelSize <= static_cast<float>(kMaxBucket) ? static_cast<float>(bucket) : pixelSize;
    const float scale = drawnSize / static_cast<float>(bucket);
    const Metrics& m = metrics(bucket);
    Block block;
    block.ascender = m.ascender * scale;
    block.descender = m.descender * scale;
    block.lineHeight = m.lineHeight * scale;

    FT_Face face = m_font->face;
    // Unscaled kerning comes in font units: at 16 pixels and 2048 units per em, -128 moves the pen
    // by -1 pixel. Index 0 gets none, being the missing glyph and also the mark for a line's
    // start.
    const float kernScale = drawnSize / static_cast<float>(face->units_per_EM);
    const auto kern = [&](unsigned left, unsigned right) {
        if (!m_font->kerning || left == 0 || right == 0) return 0.0f;
        FT_Vector v{};
        if (FT_Get_Kerning(face, left, right, FT_KERNING_UNSCALED, &v) != 0) return 0.0f;
        return static_cast<float>(v.x) * kernScale;
    };
    // Control characters draw nothing; line breaks are handled apart.
    const auto drawn = [](char32_t cp) { return cp >= 0x20 && cp != 0x7F && (cp < 0x80 || cp >= 0xA0); };
    std::vector<unsigned> indices(codes.size(), 0);
    for (std::size_t i = 0; i < codes.size(); ++i)
        if (drawn(codes[i])) indices[i] = FT_Get_Char_Index(face, codes[i]);

    float pen = 0.0f, inkEnd = 0.0f;
    unsigned previous = 0;
    // Runs at each line break and once at the end, so empty text gives one line and a trailing
    // break an empty last one.
    const auto endLine = [&] {
        block.lines.push_back({block.quads.size(), inkEnd});
        pen = inkEnd = 0.0f;
        previous = 0;
    };
    const auto wordWidth = [&](std::size_t from) {
        float w = 0.0f;
        unsigned before = previous;
        for (std::size_t i = from; i < codes.size() && codes[i] != ' ' && codes[i] != '\n'; ++i) {
            if (!drawn(codes[i])) continue;
            w += kern(before, indices[i]) + glyph(indices[i], bucket).advance * scale;
            before = indices[i];
        }
        return w;
    };
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const char32_t cp = codes[i];
        if (cp == '\n') {
            endLine();
            continue;
        }
        if (!drawn(cp)) continue;
        const bool wordStart = cp != ' ' && (i == 0 || codes[i - 1] == ' ');
        // With the pen at 80 and a width of 100, a word of 30 goes to the next line. The pen test
        // leaves a word wider than the box at the start of its line, where it runs over, instead
        // of putting an empty line before it.
        if (wrapWidth > 0.0f && wordStart && pen > 0.0f && pen + wordWidth(i) > wrapWidth) endLine();
        const unsigned index = indices[i];
        pen += kern(previous, index);
        const Glyph& g = glyph(index, bucket);
        if (g.page >= 0) {
            constexpr float texel = 1.0f / static_cast<float>(kPageSize);
            // FreeType measures top upward from the baseline while the screen runs downward: a top
            // of 12 puts the corner at y -12.
            block.quads.push_back({{pen + static_cast<float>(g.left) * scale, -static_cast<float>(g.top) * scale},
                                   glm::vec2(static_cast<float>(g.width), static_cast<float>(g.height)) * scale,
                                   glm::vec2(static_cast<float>(g.x), static_cast<float>(g.y)) * texel,
                                   glm::vec2(static_cast<float>(g.x + g.width), static_cast<float>(g.y + g.height)) * texel,
                                   g.page});
        }
        if (index == 0 || cp == 0xFFFD) ++block.fallbackGlyphs;
        pen += g.advance * scale;
        if (cp != ' ') inkEnd = pen;
        previous = index;
    }
    endLine();
    return block;
}

std::vector<GlyphAtlas::Quad> GlyphAtlas::place(const Block& block, const ScreenRect& box, TextAlignment alignment) {
    // Alignments run upper, middle, lower rows of left, centre, right.
    const int a = std::clamp(static_cast<int>(alignment), 0, 8);
    const float column = static_cast<float>(a % 3) * 0.5f, row = static_cast<float>(a / 3) * 0.5f;
    const float top = box.y + (box.height - block.height()) * row;
    std::vector<Quad> out;
    out.reserve(block.quads.size());
    std::size_t begin = 0;
    for (std::size_t k = 0; k < block.lines.size(); ++k) {
        const Block::Line& line = block.lines[k];
        // Whole-pixel baselines and glyph corners: a glyph drawn at its rasterised size then
        // lands texel on pixel.
        const float baseline = std::round(top + block.ascender + static_cast<float>(k) * block.lineHeight);
        const float left = box.x + (box.width - line.width) * column;
        for (std::size_t i = begin; i < line.endQuad; ++i) {
            Quad q = block.quads[i];
            q.topLeft = {std::round(left + q.topLeft.x), baseline + q.topLeft.y};
            out.push_back(q);
        }
        begin = line.endQuad;
    }
    return out;
}

std::vector<GlyphAtlas::Quad> GlyphAtlas::arrange(std::string_view text, const ScreenRect& box, float pixelSize,
                                                  TextAlignment alignment, bool wrap) {
    if (!loaded() || !std::isfinite(pixelSize) || pixelSize <= 0.0f) return {};
    const float drawnSize = pixelSize <= static_cast<float>(kMaxBucket) ? static_cast<float>(bucketOf(pixelSize)) : pixelSize;
    const float wrapWidth = wrap ? box.width : 0.0f;
    // The two floats fill a fixed number of bytes at the end, so different texts cannot share a
    // key. Box position and alignment stay out, because place() applies them at each call.
    m_blockKey.assign(text);
    m_blockKey.append(reinterpret_cast<const char*>(&drawnSize), sizeof drawnSize);
    m_blockKey.append(reinterpret_cast<const char*>(&wrapWidth), sizeof wrapWidth);
    auto kept = m_blocks.find(m_blockKey);
    if (kept == m_blocks.end()) {
        // layout() may itself clear m_blocks through startAgain(), so the new entry goes in
        // afterwards and the iterator from the search is replaced.
        Block block = layout(text, drawnSize, wrapWidth);
        if (m_blocks.size() >= kKeptBlocks) m_blocks.clear();
        kept = m_blocks.emplace(m_blockKey, std::move(block)).first;
    }
    return place(kept->second, box, alignment);
}

void GlyphAtlas::markUploaded(std::size_t index) {
    if (index >= m_pages.size()) return;
    m_pages[index].dirtyTop = m_pages[index].dirtyBottom = 0;
}

}  // namespace host
