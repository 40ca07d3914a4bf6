/*
 * Checks the shapes that make up an ad's close button: the cross, the countdown digits, the ring
 * of dots and the button's place on the screen. The functions under test return plain rectangles,
 * so the tests measure those and need no window. Most checks reduce a shape to its bounds and
 * compare them with the box it was made for. Coordinates are screen pixels with y growing
 * downwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "host/adsdk/close_button.h"
#include "host/adsdk/house_ad_network.h"

namespace {

using host::ScreenRect;

struct Bounds {
    float left, top, right, bottom;
    [[nodiscard]] glm::vec2 centre() const { return {(left + right) * 0.5f, (top + bottom) * 0.5f}; }
};

// The smallest box around all the rects. The list must not be empty, as the first rect's corner
// seeds all four edges; the loop then adds the widths and heights.
Bounds boundsOf(const std::vector<ScreenRect>& rects) {
    Bounds b{rects.front().x, rects.front().y, rects.front().x, rects.front().y};
    for (const ScreenRect& r : rects) {
        b.left = std::min(b.left, r.x);
        b.top = std::min(b.top, r.y);
        b.right = std::max(b.right, r.x + r.width);
        b.bottom = std::max(b.bottom, r.y + r.height);
    }
    return b;
}

// Boxes as the button takes them on a small window, the reference screen and a phone, and
// one off any grid.
const ScreenRect kBoxes[] = {{568, 12, 48, 48}, {1160, 24, 96, 96}, {2232, 36, 144, 144}, {10.5f, 7.25f, 77.5f, 77.5f}};

TEST(CloseButton, CrossStrokesRunCornerToCornerThroughTheCentreWithMargins) {
    for (const ScreenRect& box : kBoxes) {
        SCOPED_TRACE(box.width);
        const glm::vec2 centre = host::centreOf(box);
        const auto strokes = host::closeCrossStrokes(box);
        std::vector<ScreenRect> all;
        for (const host::Stroke& s : strokes) {
            // The midpoint of a stroke must be the centre of the box.
            EXPECT_NEAR(glm::length((s.from + s.to) * 0.5f - centre), 0.0f, 1e-3f) << "through the centre";
            const glm::vec2 d = glm::normalize(s.to - s.from);
            EXPECT_NEAR(std::abs(d.x), std::abs(d.y), 1e-4f) << "a diagonal";
            // A slanted bar is made of overlapping upright squares. Neighbours may lie at most 0.3
            // of the thickness apart, or the edge would look broken.
            const auto squares = host::strokeSquares(s);
            ASSERT_GE(squares.size(), 2u);
            for (std::size_t i = 1; i < squares.size(); ++i)
                EXPECT_LE(glm::length(host::centreOf(squares[i]) - host::centreOf(squares[i - 1])), s.thickness * 0.3f)
                    << "no gaps along the bar";
            all.insert(all.end(), squares.begin(), squares.end());
        }
        // A dot product of 0 means the strokes are perpendicular, so they are the two different
        // diagonals and not the same one twice.
        EXPECT_NEAR(glm::dot(glm::normalize(strokes[0].to - strokes[0].from), glm::normalize(strokes[1].to - strokes[1].from)),
                    0.0f, 1e-4f);
        const Bounds b = boundsOf(all);
        EXPECT_NEAR(b.centre().x, centre.x, 1e-3f);
        EXPECT_NEAR(b.centre().y, centre.y, 1e-3f);
        // Clear of every edge by at least a fifth of the side, and big enough to read.
        const float side = box.width;
        // Left and bottom are enough: the bounds are centred, so right and top have the same
        // margins. For a side of 96 the margin is at least 19.2 and the cross at least 38.4 wide.
        EXPECT_GE(b.left - box.x, side * 0.2f);
        EXPECT_GE(box.y + box.height - b.bottom, side * 0.2f);
        EXPECT_GE(b.right - b.left, side * 0.4f);
    }
}

TEST(CloseButton, CountDigitsAreCentredWhateverIsLit) {
    for (const ScreenRect& box : kBoxes) {
        // A 1 lights only one side of its digit cell, so centring the cell instead of the lit bars
        // would fail here.
        for (int n : {0, 1, 2, 7, 10, 59}) {
            SCOPED_TRACE(std::to_string(n) + " in " + std::to_string(box.width));
            const auto bars = host::countDigitBars(n, box);
            ASSERT_FALSE(bars.empty());
            const Bounds b = boundsOf(bars);
            EXPECT_NEAR(b.centre().x, host::centreOf(box).x, 1e-3f);
            EXPECT_NEAR(b.centre().y, host::centreOf(box).y, 1e-3f);
            EXPECT_NEAR(b.bottom - b.top, box.height * 0.4f, 1e-3f);
            EXPECT_GT(b.left, box.x);
            EXPECT_LT(b.right, box.x + box.width);
        }
        // Longer numbers must still fit the width and stay centred across, but their height is
        // left open.
        for (int n : {100, 3600}) {
            SCOPED_TRACE(n);
            const Bounds b = boundsOf(host::countDigitBars(n, box));
            EXPECT_NEAR(b.centre().x, host::centreOf(box).x, 1e-3f);
            EXPECT_GT(b.left, box.x);
            EXPECT_LT(b.right, box.x + box.width);
        }
    }
    const ScreenRect box = kBoxes[1];
    // Seven bars per digit: a 1 lights two, an 8 all of them. A negative count draws as 0.
    EXPECT_EQ(host::countDigitBars(1, box).size(), 2u);
    EXPECT_EQ(host::countDigitBars(8, box).size(), 7u);
    EXPECT_EQ(host::countDigitBars(-3, box), host::countDigitBars(0, box));
    // Both digits light five bars, so only their places tell them apart.
    EXPECT_NE(host::countDigitBars(2, box), host::countDigitBars(5, box));
}

TEST(CloseButton, RingDrainsFromFullToNothingInsideTheBox) {
    const ScreenRect box = kBoxes[1];
    struct Case {
        float fractionLeft;
        std::size_t dots;
    };
    // The dot count is 24 times the fraction, rounded up and held between 0 and 24: 0.49 gives
    // 11.76, so 12, and 0.01 still gives one. The ring is empty only when no time is left.
    const Case cases[] = {{1.0f, 24}, {1.5f, 24}, {0.5f, 12}, {0.49f, 12}, {0.01f, 1}, {0.0f, 0}, {-1.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fractionLeft);
        const auto dots = host::countRingDots(c.fractionLeft, box);
        EXPECT_EQ(dots.size(), c.dots);
        for (const ScreenRect& d : dots) {
            EXPECT_GE(d.x, box.x);
            EXPECT_GE(d.y, box.y);
            EXPECT_LE(d.x + d.width, box.x + box.width);
            EXPECT_LE(d.y + d.height, box.y + box.height);
        }
    }
    // The first dot sits at the top, in the middle.
    const auto full = host::countRingDots(1.0f, box);
    EXPECT_NEAR(host::centreOf(full.front()).x, host::centreOf(box).x, 1e-3f);
    EXPECT_LT(host::centreOf(full.front()).y, host::centreOf(box).y);
}

// The button sits in the top right corner, inside the screen, at a thumb's size on a phone.
TEST(CloseButton, ButtonIsInTheTopRightCornerAndScalesWithTheScreen) {
    struct Case {
        float width, height;
    };
    // The last case is a phone held upright, where the width is the short side.
    const Case cases[] = {{1280, 720}, {640, 360}, {2400, 1080}, {1080, 2400}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const ScreenRect r = host::HouseAdNetwork::closeButtonRect(c.width, c.height);
        EXPECT_EQ(r.width, r.height);
        EXPECT_GT(r.x, c.width / 2);
        EXPECT_NEAR(c.width - (r.x + r.width), r.y, 1e-3f) << "the same margin to the top and the right";
        EXPECT_GT(r.y, 0.0f);
    }
    // A landscape phone of 2400x1080 pixels at about 400 per inch: 9 mm are 142 pixels.
    EXPECT_GE(host::HouseAdNetwork::closeButtonRect(2400, 1080).width, 142.0f);
    // Half the screen gives exactly half the button. Doubling a float loses nothing, so plain
    // equality is enough.
    EXPECT_EQ(host::HouseAdNetwork::closeButtonRect(640, 360).width * 2, host::HouseAdNetwork::closeButtonRect(1280, 720).width);
}

}  // namespace
