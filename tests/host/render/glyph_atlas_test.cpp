// The glyph atlas on the game's own font, without GL: decoding, line metrics, kerning, sizes
// and the pages the renderer uploads.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <string>

#include "host/app/sdl_presenter.h"
#include "host/render/glyph_atlas.h"
#include "host/testing/harness.h"

namespace {

using host::GlyphAtlas;
using host::TextAlignment;

// Gives each test a fresh atlas holding the presenter's default font. Where that font does not
// load the test is skipped, not failed, because several expected sizes are taken from the font's
// own measurements.
class GlyphAtlasTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!atlas.load(host::PresenterOptions{}.fontFile)) GTEST_SKIP() << "the DejaVu font is not installed";
    }
    /// The screen rectangle the quads cover.
    static host::ScreenRect inkOf(const std::vector<GlyphAtlas::Quad>& quads) {
        // The bounds start inside out, so the first quad replaces both. With no quads the width
        // and height come out negative.
        glm::vec2 lo(1e9f), hi(-1e9f);
        for (const GlyphAtlas::Quad& q : quads) {
            lo = glm::min(lo, q.topLeft);
            hi = glm::max(hi, q.topLeft + q.size);
        }
        return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    }
    GlyphAtlas atlas;
};

// The cases fix how many replacements a bad sequence gives. A valid start that breaks off gives
// one for all its bytes, as with E2 80. Bytes that cannot form a valid start give one each: 80 may
// not follow E0, so E0 80 AF gives three.
TEST(Utf8, MalformedSequencesBecomeOneReplacementEach) {
    const std::u32string r(1, U'\uFFFD');
    struct Case {
        const char* bytes;
        std::u32string expected;
    } cases[] = {
        {"Reef", U"Reef"},
        {"caf\xC3\xA9 \xE2\x80\x94 \xE2\x80\xA6 \xC3\x97 \xC2\xB0", U"caf\u00E9 \u2014 \u2026 \u00D7 \u00B0"},
        {"\xF0\x9F\x90\x9F", U"\U0001F41F"},
        {"\x80", r},                                  // a continuation byte alone
        {"\xC3", r},                                  // cut short at the end
        {"\xC3" "A", r + U"A"},                       // cut short by a letter, which stays
        {"\xE2\x80", r},                              // one replacement for the started sequence
        {"\xC0\xAF", r + r},                          // overlong
        {"\xE0\x80\xAF", r + r + r},                  // overlong, three bytes
        {"\xED\xA0\x80", r + r + r},                  // a surrogate
        {"\xF4\x90\x80\x80", r + r + r + r},          // past U+10FFFF
        {"\xFF\xFE", r + r},
    };
    for (const Case& c : cases) EXPECT_EQ(host::decodeUtf8(c.bytes), c.expected) << c.bytes;
}

TEST_F(GlyphAtlasTest, DescendersDoNotMoveTheBaselineInAnyAlignment) {
    const host::ScreenRect box{100, 50, 400, 120};
    // Walks the alignments by their numbers, 0 to 8.
    for (int a = 0; a < 9; ++a) {
        const auto alignment = static_cast<TextAlignment>(a);
        // The words differ only in the middle letter: g hangs below the baseline and c does not.
        // If lines were placed by their ink, the a and o beside the g would shift.
        const auto ago = atlas.arrange("ago", box, 40, alignment, false);
        const auto aco = atlas.arrange("aco", box, 40, alignment, false);
        ASSERT_EQ(ago.size(), 3u);
        ASSERT_EQ(aco.size(), 3u);
        EXPECT_EQ(ago[0].topLeft.y, aco[0].topLeft.y) << "the a, alignment " << a;
        EXPECT_EQ(ago[2].topLeft.y, aco[2].topLeft.y) << "the o, alignment " << a;
    }
    // Middle: the line box (ascender to descender) is centred, whatever the letters.
    const GlyphAtlas::Block block = atlas.layout("Help", 40, 0);
    const auto help = atlas.arrange("Help", box, 40, TextAlignment::MiddleCenter, false);
    const auto rate = atlas.arrange("Rate Us", box, 40, TextAlignment::MiddleCenter, false);
    EXPECT_EQ(help[0].topLeft.y, rate[0].topLeft.y) << "H and R stand on one line";
    const float baseline = help[0].topLeft.y + help[0].size.y;  // H sits on the baseline
    // The baseline less the ascender is the top of the line box, and half the height further down
    // is its middle. That must meet the middle of the box, 50 + 60 = 110.
    EXPECT_NEAR(baseline - block.ascender + block.height() / 2, box.y + box.height / 2, 1.0f);
}

TEST_F(GlyphAtlasTest, LinesAreTheFontsLineHeightApart) {
    const float px = 30;
    const GlyphAtlas::Block block = atlas.layout("Hop\nHop\n\nHop", px, 0);
    ASSERT_EQ(block.lines.size(), 4u);
    // 30 px gives about 34.9; the tolerance of one pixel leaves room for a rounded line height.
    EXPECT_NEAR(block.lineHeight, px * 2384.0f / 2048.0f, 1.0f) << "DejaVu Sans: 2384 units of 2048";
    // Four lines have three steps between baselines, plus the room above the first and below the
    // last. The descender is subtracted because it is negative below the baseline.
    EXPECT_NEAR(block.height(), 3 * block.lineHeight + block.ascender - block.descender, 1e-3f);
    const auto quads = GlyphAtlas::place(block, {0, 0, 500, 500}, TextAlignment::UpperLeft);
    // Three words of three letters; line breaks and the empty line give no quads. Quads 0, 3 and 6
    // are therefore the H of the first, second and fourth lines.
    ASSERT_EQ(quads.size(), 9u);
    EXPECT_NEAR(quads[3].topLeft.y - quads[0].topLeft.y, block.lineHeight, 1.0f);
    EXPECT_NEAR(quads[6].topLeft.y - quads[3].topLeft.y, 2 * block.lineHeight, 1.0f) << "an empty line keeps its room";

    // Wrapped at spaces: every line fits, and the block is as tall as its lines.
    const GlyphAtlas::Block wrapped = atlas.layout("the sharks circle the reef at night", 40, 300);
    EXPECT_GT(wrapped.lines.size(), 1u);
    for (const GlyphAtlas::Block::Line& line : wrapped.lines) EXPECT_LE(line.width, 300.0f);
    const host::ScreenRect ink = inkOf(GlyphAtlas::place(wrapped, {0, 0, 300, 1000}, TextAlignment::UpperLeft));
    EXPECT_LE(ink.y + ink.height, wrapped.height() + 1.0f);
    EXPECT_LE(ink.x + ink.width, 300.0f);
}

TEST_F(GlyphAtlasTest, Latin1AndTheGamesPunctuationDrawWithoutFallbacks) {
    std::string text;
    int drawnLetters = 0;
    // Appends one code point to the text and counts it if it should have ink. U+00E9 becomes C3 A9
    // and U+2014 becomes E2 80 94. Three bytes are the most it writes, enough for the code points
    // used here.
    const auto add = [&](char32_t cp) {
        // UTF-8 by hand, so the test does not lean on the decoder it checks.
        if (cp < 0x80) text += static_cast<char>(cp);
        else if (cp < 0x800) text += {static_cast<char>(0xC0 | cp >> 6), static_cast<char>(0x80 | (cp & 0x3F))};
        else
            text += {static_cast<char>(0xE0 | cp >> 12), static_cast<char>(0x80 | (cp >> 6 & 0x3F)),
                     static_cast<char>(0x80 | (cp & 0x3F))};
        // The plain and the no-break space take up width but give no quad, so they stay out of the
        // count.
        if (cp != ' ' && cp != 0xA0) ++drawnLetters;
    };
    for (char32_t cp = 0x20; cp < 0x7F; ++cp) add(cp);
    for (char32_t cp = 0xA0; cp <= 0xFF; ++cp)
        if (cp != 0xAD) add(cp);  // the soft hyphen has no ink
    // The loop runs over the literal's array, which ends in a zero; the test on cp keeps that
    // terminator out of the text.
    for (char32_t cp : U"\u2018\u2019\u201C\u201D\u2013\u2014\u2026\u2022\u20AC\u2122\u2192\u2212\u2032")
        if (cp) add(cp);
    const GlyphAtlas::Block block = atlas.layout(text, 24, 0);
    EXPECT_EQ(block.fallbackGlyphs, 0);
    EXPECT_EQ(static_cast<int>(block.quads.size()), drawnLetters) << "every letter has ink";

    // A letter the font lacks is its .notdef box, and broken UTF-8 the replacement mark:
    // both drawn, neither a question mark.
    const GlyphAtlas::Block question = atlas.layout("?", 24, 0);
    // The first is well-formed UTF-8 for a letter outside the font, the second a sequence cut
    // short. Each must count as one fallback.
    for (const char* missing : {"\xE4\xB8\xAD", "\xC3"}) {
        const GlyphAtlas::Block b = atlas.layout(missing, 24, 0);
        EXPECT_EQ(b.fallbackGlyphs, 1) << missing;
        ASSERT_EQ(b.quads.size(), 1u) << missing;
        // A different place in the atlas means a different picture from the question mark's.
        EXPECT_NE(b.quads[0].uvMin, question.quads[0].uvMin) << missing;
    }
}

TEST_F(GlyphAtlasTest, KernedPairsAreNarrowerAndCentreOnTheirKernedWidth) {
    // Laid out alone, a letter has no neighbour to kern with, so this sum is the unkerned width.
    const float apart = atlas.layout("A", 60, 0).width() + atlas.layout("V", 60, 0).width();
    EXPECT_LT(atlas.layout("AV", 60, 0).width(), apart - 2.0f);
    EXPECT_NEAR(atlas.layout("HH", 60, 0).width(), 2 * atlas.layout("H", 60, 0).width(), 0.01f) << "no kerning pair";
    // Centred: the margins either side of "AVAVAVAV" match, as the kerned width is what is centred.
    const host::ScreenRect box{0, 0, 800, 100};
    const host::ScreenRect ink = inkOf(atlas.arrange("AVAVAVAV", box, 60, TextAlignment::MiddleCenter, false));
    // Left margin against right margin. AV occurs four times, each more than 2 px narrower by the
    // check above, so centring on the unkerned width would set the margins over 8 px apart, well
    // past the 3 allowed.
    EXPECT_NEAR(ink.x, box.width - (ink.x + ink.width), 3.0f);
}

TEST_F(GlyphAtlasTest, GlyphsAreRasterisedAtTheSizeTheyAreDrawn) {
    // 2400×1080 is 1.5 reference pixels a pixel: 12 px notes to ~200 px titles.
    for (float px : {12.0f, 13.5f, 24.0f, 36.0f, 78.0f, 150.0f, 201.0f}) {
        // The box starts at a fraction of a pixel on purpose, so that whole-pixel positions can
        // only come from rounding in the atlas.
        const auto quads = atlas.arrange("H", {0.3f, 0.7f, 400, 400}, px, TextAlignment::MiddleCenter, false);
        ASSERT_EQ(quads.size(), 1u) << px;
        const GlyphAtlas::Quad& h = quads[0];
        // Texture coordinates are fractions of a page, so multiplying by the page size gives the
        // glyph's size in texels.
        const glm::vec2 texels = (h.uvMax - h.uvMin) * static_cast<float>(GlyphAtlas::kPageSize);
        EXPECT_NEAR(h.size.x, texels.x, 1e-3f) << px << " px: one texel to a pixel";
        EXPECT_NEAR(h.size.y, texels.y, 1e-3f) << px;
        EXPECT_EQ(h.topLeft, glm::round(h.topLeft)) << px << " px: on whole pixels";
        // At 24 px the H should be about 17.5 px tall; the tolerance grows with the size.
        EXPECT_NEAR(h.size.y, px * 1493.0f / 2048.0f, 1.0f + px * 0.02f) << px << " px: DejaVu's cap height";
    }
    EXPECT_EQ(GlyphAtlas::bucketOf(400.0f), GlyphAtlas::kMaxBucket);
    // Sizes above the largest bucket share its glyphs, and the quad is enlarged to fit: about 292
    // px tall here. One texel to a pixel no longer holds.
    const auto huge = atlas.arrange("H", {0, 0, 800, 800}, 400, TextAlignment::UpperLeft, false);
    ASSERT_EQ(huge.size(), 1u);
    EXPECT_NEAR(huge[0].size.y, 400 * 1493.0f / 2048.0f, 3.0f) << "past the largest bucket: scaled up";
}

TEST_F(GlyphAtlasTest, PagesChangeOnlyWhenNewGlyphsArrive) {
    // A page has something to upload while its range of changed rows is not empty, that is, while
    // the top is less than the bottom.
    const auto dirtyPages = [&] {
        int dirty = 0;
        for (const GlyphAtlas::Page& p : atlas.pages()) dirty += p.dirtyTop < p.dirtyBottom ? 1 : 0;
        return dirty;
    };
    // Does the renderer's part: marking a page as uploaded empties its range of changed rows.
    const auto takeAll = [&] {
        for (std::size_t i = 0; i < atlas.pages().size(); ++i) atlas.markUploaded(i);
    };
    (void)atlas.layout("Reefguard", 30, 0);
    EXPECT_EQ(dirtyPages(), 1);
    takeAll();
    (void)atlas.layout("Reefguard", 30, 0);
    (void)atlas.layout("guard", 30.2f, 0);  // the same bucket
    // The second layout repeats the first, and the letters of "guard" are all in "Reefguard", so
    // both find their glyphs already in the page.
    EXPECT_EQ(dirtyPages(), 0) << "nothing new to upload";
    (void)atlas.layout("Reefguard", 31, 0);
    EXPECT_EQ(dirtyPages(), 1) << "a new size";
}

TEST_F(GlyphAtlasTest, AFullAtlasStartsAgainAndTheTextBeingLaidOutStaysWhole) {
    std::string letters;
    // These are the 94 printable ASCII characters without the space. All have ink, so the number
    // of quads must equal the number of letters.
    for (char c = '!'; c <= '~'; ++c) letters += c;
    // Every bucket from 100 px up needs far more room than the pages have; whichever layout
    // fills them, its quads still find their glyphs.
    for (int px = 100; px <= GlyphAtlas::kMaxBucket; px += 12) {
        // The quads refer to pages by index, so they are checked against the pages as they stand
        // after this layout and before the next, which may start the atlas again.
        const GlyphAtlas::Block block = atlas.layout(letters, static_cast<float>(px), 0);
        ASSERT_EQ(block.quads.size(), letters.size()) << px;
        for (const GlyphAtlas::Quad& q : block.quads) {
            ASSERT_LT(q.page, static_cast<int>(atlas.pages().size()));
            const std::vector<unsigned char>& pixels = atlas.pages()[static_cast<std::size_t>(q.page)].pixels;
            // Turns the quad's texture coordinates back into a rectangle of texels in its page.
            const glm::ivec2 lo = glm::ivec2(q.uvMin * static_cast<float>(GlyphAtlas::kPageSize));
            const glm::ivec2 hi = glm::ivec2(q.uvMax * static_cast<float>(GlyphAtlas::kPageSize));
            // Counts the texels more than half covered. If the atlas had started again midway and
            // lost this glyph, its rectangle could be blank and the count zero.
            int ink = 0;
            for (int y = lo.y; y < hi.y; ++y)
                for (int x = lo.x; x < hi.x; ++x) ink += pixels[static_cast<std::size_t>(y * GlyphAtlas::kPageSize + x)] > 128;
            ASSERT_GT(ink, 0) << px << " px: the glyph is still in its page";
        }
    }
    EXPECT_EQ(atlas.pages().size(), static_cast<std::size_t>(GlyphAtlas::kMaxPages)) << "filled, and no more";
}

TEST_F(GlyphAtlasTest, AnyBytesLayOutWithoutHarm) {
    // The fixed seed gives the same 300 strings on every run, so a failure can be repeated.
    std::minstd_rand random(11);
    for (int n = 0; n < 300; ++n) {
        std::string bytes(random() % 40, '\0');
        for (char& b : bytes) b = static_cast<char>(random() % 256);
        // Lengths run from 0 to 39 bytes and sizes from 8 to 67 px, and the width of 100 brings
        // wrapping in as well.
        const GlyphAtlas::Block block = atlas.layout(bytes, static_cast<float>(8 + random() % 60), 100);
        for (const GlyphAtlas::Quad& q : block.quads) {
            EXPECT_GE(q.page, 0);
            EXPECT_LE(q.uvMax.x, 1.0f);
            EXPECT_LE(q.uvMax.y, 1.0f);
        }
    }
    // A size of zero or one that is not a number gives an empty block, not quads with unusable
    // sizes.
    EXPECT_TRUE(atlas.layout("text", 0, 0).quads.empty());
    EXPECT_TRUE(atlas.layout("text", std::numeric_limits<float>::quiet_NaN(), 0).quads.empty());
}

TEST(GlyphAtlasFont, AnUnreadableFontIsOneLogLineAndNoText) {
    // Made before the atlas, so that it is there to catch the line logged by the failed load.
    host::testing::Harness harness;
    host::GlyphAtlas atlas;
    EXPECT_FALSE(atlas.load("/nonexistent/font.ttf"));
    EXPECT_FALSE(atlas.loaded());
    EXPECT_TRUE(atlas.layout("Reef", 24, 0).quads.empty());
    EXPECT_TRUE(atlas.arrange("Reef", {0, 0, 100, 100}, 24, TextAlignment::MiddleCenter, true).empty());
    // Counted after the layout and arrange calls as well: using an atlas without a font returns
    // nothing and does not log the failure again.
    EXPECT_EQ(harness.loggedCount("Font /nonexistent/font.ttf could not be read; texts are not drawn"), 1);
}

}  // namespace
