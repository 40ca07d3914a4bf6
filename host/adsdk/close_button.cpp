#include "host/adsdk/close_button.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace host {
namespace {

constexpr float kCrossMargin = 0.3f;      // of the side, at each end of a stroke
constexpr float kCrossThickness = 0.09f;  // of the side
constexpr float kDigitHeight = 0.4f;      // of the side
constexpr int kRingDots = 24;

// Segments a (top), b (top right), c (bottom right), d (bottom), e (bottom left),
// f (top left), g (middle), one bit each from bit 0.
constexpr std::uint8_t kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

}  // namespace

std::array<Stroke, 2> closeCrossStrokes(const ScreenRect& box) {
    const float side = std::min(box.width, box.height);
    const glm::vec2 centre = centreOf(box);
    const float reach = side * (0.5f - kCrossMargin);
    const float thickness = side * kCrossThickness;
    return {Stroke{centre + glm::vec2(-reach, -reach), centre + glm::vec2(reach, reach), thickness},
            Stroke{centre + glm::vec2(reach, -reach), centre + glm::vec2(-reach, reach), thickness}};
}

std::vector<ScreenRect> strokeSquares(const Stroke& stroke) {
    const float length = glm::length(stroke.to - stroke.from);
    if (stroke.thickness <= 0.0f) return {};
    // A step of a quarter of the thickness keeps the stair edge of a slanted bar under a pixel
    // on any button a thumb can hit.
    const int steps = std::max(1, static_cast<int>(std::ceil(length / (stroke.thickness * 0.25f))));
    std::vector<ScreenRect> squares;
    squares.reserve(static_cast<std::size_t>(steps) + 1);
    const float half = stroke.thickness * 0.5f;
    for (int i = 0; i <= steps; ++i) {
        const glm::vec2 at = stroke.from + (stroke.to - stroke.from) * (static_cast<float>(i) / static_cast<float>(steps));
        squares.push_back({at.x - half, at.y - half, stroke.thickness, stroke.thickness});
    }
    return squares;
}

std::vector<ScreenRect> countDigitBars(int number, const ScreenRect& box) {
    const std::string digits = std::to_string(std::max(0, number));
    const float side = std::min(box.width, box.height);
    // A digit is 0.55 of its height wide, the gap between two 0.24: a long count shrinks to
    // keep within 70% of the box.
    const auto count = static_cast<float>(digits.size());
    const float h = std::min(side * kDigitHeight, side * 0.7f / (0.55f * count + 0.24f * (count - 1.0f)));
    const float w = h * 0.55f, t = h * 0.16f, gap = t * 1.5f;
    std::vector<ScreenRect> bars;
    float x = 0.0f;
    for (const char c : digits) {
        const std::uint8_t lit = kSegments[c - '0'];
        const ScreenRect segments[7] = {
            {x, 0.0f, w, t},                      // a
            {x + w - t, 0.0f, t, h * 0.5f},        // b
            {x + w - t, h * 0.5f, t, h * 0.5f},    // c
            {x, h - t, w, t},                      // d
            {x, h * 0.5f, t, h * 0.5f},            // e
            {x, 0.0f, t, h * 0.5f},                // f
            {x, (h - t) * 0.5f, w, t},             // g
        };
        for (int s = 0; s < 7; ++s)
            if (lit & (1u << s)) bars.push_back(segments[s]);
        x += w + gap;
    }
    // Centre what is lit, not the cells: a "1" lights only its right-hand bars.
    float left = bars.front().x, top = bars.front().y, right = left, bottom = top;
    for (const ScreenRect& b : bars) {
        left = std::min(left, b.x);
        top = std::min(top, b.y);
        right = std::max(right, b.x + b.width);
        bottom = std::max(bottom, b.y + b.height);
    }
    const glm::vec2 shift = centreOf(box) - glm::vec2(left + right, top + bottom) * 0.5f;
    for (ScreenRect& b : bars) {
        b.x += shift.x;
        b.y += shift.y;
    }
    return bars;
}

std::vector<ScreenRect> countRingDots(float fractionLeft, const ScreenRect& box) {
    const float side = std::min(box.width, box.height);
    const float dot = side * 0.08f;
    const float radius = side * 0.5f - dot;  // the dots' centres, a dot clear of the edge
    const glm::vec2 centre = centreOf(box);
    const int lit = static_cast<int>(std::ceil(std::clamp(fractionLeft, 0.0f, 1.0f) * kRingDots - 1e-4f));
    std::vector<ScreenRect> dots;
    for (int i = 0; i < lit; ++i) {
        const float turn = 6.2831853f * static_cast<float>(i) / kRingDots;
        const glm::vec2 at = centre + glm::vec2(std::sin(turn), -std::cos(turn)) * radius;
        dots.push_back({at.x - dot * 0.5f, at.y - dot * 0.5f, dot, dot});
    }
    return dots;
}

}  // namespace host
