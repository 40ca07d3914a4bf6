/*
 * Draws small widget trees into a 640×360 frame and judges them by the colours of the pixels that
 * come back. Widgets are placed in reference pixels while the checks read screen pixels, so
 * coordinates are halved on the way. A test starts the runtime, builds its widgets, keeps
 * references to their components and takes a new frame after each change, so it can compare
 * several states of one widget.
 */
#include <functional>

#include "host/input/virtual_stick.h"
#include "host/ui/button.h"
#include "host/ui/fade_group.h"
#include "host/ui/text.h"
#include "tests/host/render/render_fixture.h"

namespace {

using render_test::near;
using render_test::RenderTest;

// A 640×360 frame: half the reference size, so reference pixels are two to a screen pixel.
class WidgetRender : public RenderTest {
protected:
    // Made on the first call and found by path afterwards, so widgets given no parent share one
    // root.
    host::SceneObject& canvas() {
        if (host::SceneObject* c = runtime().find("/Canvas")) return *c;
        return runtime().createObject("Canvas");
    }
    /// A widget pinned by its top left corner at `offset` from the screen's top left.
    host::SceneObject& widget(const char* name, glm::vec2 offset, glm::vec2 size, host::SceneObject* parent = nullptr) {
        host::SceneObject& o = runtime().createObject(name, parent ? parent : &canvas());
        o.addComponent<host::RectTransform>([&](host::RectTransform& r) {
            // Both anchors and the pivot sit at the parent's top left, so `offset` and `size`
            // alone fix the rectangle: {400, 400} with {200, 100} covers screen pixels (200, 200)
            // to (300, 250).
            r.anchorMin = r.anchorMax = {0, 0};
            r.pivot = {0, 0};
            r.offset = offset;
            r.size = size;
        });
        return o;
    }
    /// A black backdrop over the whole screen, so drawn pixels stand out.
    void blackBackdrop() {
        // Tests create this before the widgets they look at, which have to be drawn over it.
        host::SceneObject& back = widget("Back", {0, 0}, {1280, 720});
        back.addComponent<host::Image>([](host::Image& i) { i.color = {0, 0, 0, 1}; });
    }
    /// Counts pixels near `colour` inside and outside a screen rectangle.
    static std::pair<int, int> count(const host::FrameImage& f, glm::ivec3 colour, host::ScreenRect r, int tolerance = 90) {
        int inside = 0, outside = 0;
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x) {
                if (!near(f.at(x, y), colour, tolerance)) continue;
                // Right and bottom are exclusive: {40, 40, 120, 40} takes x from 40 to 159 and y
                // from 40 to 79.
                const bool in = x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
                (in ? inside : outside) += 1;
            }
        return {inside, outside};
    }
};

TEST_F(WidgetRender, TextIsDrawnInsideItsRectangleWhereItsAlignmentPutsIt) {
    REQUIRE_GL(start(640, 360));
    blackBackdrop();
    // 600×200 reference pixels at (80, 80): screen (40, 40) to (340, 140).
    host::SceneObject& label = widget("Label", {80, 80}, {600, 200});
    auto& text = label.addComponent<host::Text>([](host::Text& t) {
        t.text = "Level 3";
        t.fontSize = 48;
    });
    struct Case {
        host::TextAlignment alignment;
        host::ScreenRect expected;  // the third of the box the glyphs must stay in
    } cases[] = {
        {host::TextAlignment::UpperLeft, {40, 40, 120, 40}},
        {host::TextAlignment::MiddleCenter, {120, 70, 140, 40}},
        {host::TextAlignment::LowerRight, {220, 100, 120, 40}},
    };
    for (const Case& c : cases) {
        text.alignment = c.alignment;
        const auto [inside, outside] = count(frame(), {255, 255, 255}, c.expected);
        // An empty frame would pass the check for stray pixels, so this count has to show that
        // text was drawn at all.
        EXPECT_GT(inside, 100) << "alignment " << static_cast<int>(c.alignment);
        EXPECT_EQ(outside, 0) << "alignment " << static_cast<int>(c.alignment);
    }
    text.color = {1, 0, 0, 1};
    EXPECT_GT(count(frame(), {255, 0, 0}, {0, 0, 640, 360}).first, 100) << "drawn in its colour";
}

TEST_F(WidgetRender, LongTextWrapsWithinItsWidthOrRunsOnWithoutWrapping) {
    REQUIRE_GL(start(640, 360));
    blackBackdrop();
    host::SceneObject& label = widget("Label", {80, 80}, {300, 400});
    auto& text = label.addComponent<host::Text>([](host::Text& t) {
        t.text = "the sharks circle the reef at night";
        t.fontSize = 40;
    });
    // {80, 80} and {300, 400} halved; unwrapped text shows up as pixels right of x = 190.
    const host::ScreenRect box{40, 40, 150, 200};
    EXPECT_EQ(count(frame(), {255, 255, 255}, box).second, 0) << "wrapped inside the box";
    text.wrap = false;
    EXPECT_GT(count(frame(), {255, 255, 255}, box).second, 50) << "one line, past the box's right edge";
}

TEST_F(WidgetRender, FadeGroupScalesItsSubtreesOpacity) {
    REQUIRE_GL(start(640, 360));
    blackBackdrop();
    host::SceneObject& menu = widget("Menu", {0, 0}, {1280, 720});
    auto& group = menu.addComponent<host::FadeGroup>();
    host::SceneObject& panel = widget("Panel", {200, 200}, {400, 200}, &menu);
    panel.addComponent<host::Image>([](host::Image& i) { i.color = {1, 0, 0, 1}; });
    struct Case { float alpha; int red; } cases[] = {{1.0f, 255}, {0.5f, 128}, {0.0f, 0}};
    for (const Case& c : cases) {
        group.alpha = c.alpha;
        // The panel covers (100, 100) to (300, 200) on screen, and this is its centre. Half alpha
        // gives 0.5 × 255, about 128, because the backdrop behind it adds no red.
        const glm::u8vec4 p = frame().at(200, 150);
        EXPECT_NEAR(p.r, c.red, 12) << "alpha " << c.alpha;
        EXPECT_LT(p.g, 12);
    }
}

TEST_F(WidgetRender, ButtonDrawsItsImageInTheColourOfItsLook) {
    REQUIRE_GL(start(640, 360));
    host::SceneObject& fire = widget("Fire", {400, 400}, {200, 100});
    // White, so the colour seen is the button's own and not a mix with the image's.
    fire.addComponent<host::Image>([](host::Image& i) { i.color = {1, 1, 1, 1}; });
    auto& button = fire.addComponent<host::Button>([](host::Button& b) {
        b.normalColor = {1, 0, 0, 1};
        b.disabledColor = {0, 0, 1, 1};
    });
    EXPECT_TRUE(near(frame().at(250, 225), {255, 0, 0}, 12));
    button.interactable = false;
    EXPECT_TRUE(near(frame().at(250, 225), {0, 0, 255}, 12));
    // Without an Image the button draws its own colour.
    fire.getComponent<host::Image>()->setEnabled(false);
    EXPECT_TRUE(near(frame().at(250, 225), {0, 0, 255}, 12));
}

TEST_F(WidgetRender, StickIsARoundBaseWithAKnobThatFollowsTheDrag) {
    REQUIRE_GL(start(640, 360));
    blackBackdrop();
    // 240 reference pixels square at (100, 400): screen centre (110, 260), radius 60.
    host::SceneObject& o = widget("Stick", {100, 400}, {240, 240});
    // In reference pixels, so a full push moves the knob 40 screen pixels, still inside the base's
    // 60.
    auto& stick = o.addComponent<host::VirtualStick>([](host::VirtualStick& s) { s.radius = 80; });
    host::FrameImage f = frame();
    // Sums the channels, 0 for black to 765 for white. Above 300 is taken as the knob; the dimmer
    // base lies between that and the black backdrop.
    const auto lit = [](glm::u8vec4 p) { return p.r + p.g + p.b; };
    EXPECT_GT(lit(f.at(110, 260)), 300) << "knob at the centre";
    EXPECT_GT(lit(f.at(110 + 45, 260)), lit(f.at(52, 202)) + 20) << "base inside the circle, nothing at the corner";
    EXPECT_EQ(lit(f.at(52, 202)), 0) << "the rectangle's corner is outside the round base";
    EXPECT_LT(lit(f.at(110 + 40, 260)), 300) << "no knob off centre yet";

    // Pointer positions are in reference pixels: {220, 520} is the stick's centre, 100 + 120 and
    // 400 + 120, and the drag ends 80 to its right, the whole radius.
    stick.press({220, 520});
    stick.drag({300, 520});  // a full push right
    f = frame();
    EXPECT_GT(lit(f.at(110 + 40, 260)), 300) << "knob moved right";
    EXPECT_LT(lit(f.at(110, 260)), 300);
    stick.release();
    EXPECT_GT(lit(frame().at(110, 260)), 300) << "back in the middle";
}

}  // namespace
