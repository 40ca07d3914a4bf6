#pragma once
// The pieces of a full-screen ad's close button, as upright rectangles in screen pixels
// (the immediate GUI draws nothing else): the cross of a button that closes, and the count
// shown in its place until then. Each piece is centred in the button's box.

#include <array>
#include <vector>

#include <glm/glm.hpp>

#include "host/ui/gui.h"

namespace host {

/// A straight bar from `from` to `to`, `thickness` pixels across.
struct Stroke {
    glm::vec2 from{0.0f};
    glm::vec2 to{0.0f};
    float thickness = 0.0f;
};

/// The two strokes of the cross: corner to corner of `box` less a margin of 30% of its side
/// at each end, so both run through the box's centre and stay clear of its edges.
[[nodiscard]] std::array<Stroke, 2> closeCrossStrokes(const ScreenRect& box);

/// Squares along `stroke`, overlapping closely enough to read as one bar.
[[nodiscard]] std::vector<ScreenRect> strokeSquares(const Stroke& stroke);

/// The lit bars of `number` in seven-segment digits (a negative number shows as 0), the
/// group's bounds centred in `box`, 40% of its side tall (less for a count too wide for that).
[[nodiscard]] std::vector<ScreenRect> countDigitBars(int number, const ScreenRect& box);

/// Dots of a ring inside `box`, clockwise from the top: a full ring at `fractionLeft` 1,
/// fewer as it falls, none at 0.
[[nodiscard]] std::vector<ScreenRect> countRingDots(float fractionLeft, const ScreenRect& box);

/// The centre of a rectangle.
[[nodiscard]] inline glm::vec2 centreOf(const ScreenRect& r) { return {r.x + r.width * 0.5f, r.y + r.height * 0.5f}; }

}  // namespace host
