// Text as the renderer draws it: crisp edges at large sizes, and atlas uploads only when the
// glyphs on screen change.

#include "host/ui/text.h"
#include "tests/host/render/render_fixture.h"

namespace {

using render_test::RenderTest;

class TextRender : public RenderTest {
protected:
    /// A white label on a black screen, filling the screen, its text centred.
    host::Text& label(const char* content, float fontSize) {
        host::SceneObject& canvas = runtime().createObject("Canvas");
        canvas.addComponent<host::RectTransform>([](host::RectTransform& r) {
            r.anchorMin = {0, 0};
            r.anchorMax = {1, 1};
            r.size = {0, 0};
        });
        canvas.addComponent<host::Image>([](host::Image& i) { i.color = {0, 0, 0, 1}; });
        host::SceneObject& o = runtime().createObject("Label", &canvas);
        o.addComponent<host::RectTransform>([](host::RectTransform& r) {
            r.anchorMin = {0, 0};
            r.anchorMax = {1, 1};
            r.size = {0, 0};
        });
        return o.addComponent<host::Text>([&](host::Text& t) {
            t.text = content;
            t.fontSize = fontSize;
            t.alignment = host::TextAlignment::MiddleCenter;
        });
    }
};

TEST_F(TextRender, LargeTextHasHardEdges) {
    // 640×360 is half the reference size: font size 400 draws 200-pixel text, and 24 draws 12.
    REQUIRE_GL(start(640, 360));
    host::Text& text = label("l", 400);
    for (float fontSize : {400.0f, 24.0f}) {
        text.fontSize = fontSize;
        const host::FrameImage f = frame();
        // Across the stem of the l: dark, a ramp at each edge, lit. A glyph scaled up from a
        // small atlas ramps over several pixels.
        int lit = 0, ramp = 0;
        for (int x = 0; x < f.width; ++x) {
            const int v = f.at(x, 180).r;
            if (v > 230) ++lit;
            else if (v > 25) ++ramp;
        }
        EXPECT_GT(lit + ramp, 0) << "font size " << fontSize << ": the stem is drawn";
        if (fontSize > 100) {
            EXPECT_GT(lit, 15) << "a 200-pixel stem is solid across";
        }
        EXPECT_LE(ramp, 2) << "font size " << fontSize << ": at most a pixel of ramp on either side";
    }
}

TEST_F(TextRender, AtlasPagesAreUploadedOnlyWhenNewGlyphsAreDrawn) {
    REQUIRE_GL(start(640, 360));
    host::Text& text = label("Reefguard", 60);
    (void)frame();
    const int first = presenter->renderer().glyphPageUploads();
    EXPECT_GE(first, 1);
    for (int i = 0; i < 3; ++i) (void)frame();
    EXPECT_EQ(presenter->renderer().glyphPageUploads(), first) << "the same text again: nothing to upload";
    text.text = "guard Reef";
    (void)frame();
    EXPECT_EQ(presenter->renderer().glyphPageUploads(), first) << "the same letters in another order";
    text.text = "Kelp";
    (void)frame();
    EXPECT_EQ(presenter->renderer().glyphPageUploads(), first + 1) << "new letters: one upload of their rows";
}

}  // namespace
