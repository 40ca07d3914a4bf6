#pragma once
// Where a UI widget sits: anchors in its parent's rectangle (or the screen), a pivot, an
// offset and a size in 1280×720 reference pixels that scale with the window. Screen
// coordinates have their origin at the top left and y downward. A widget whose object is
// not under a canvas is anchored to its object's world position (an animal's health bar).

#include <optional>

#include <glm/glm.hpp>

#include "host/reflect/type_info.h"
#include "host/scene/component.h"
#include "host/ui/gui.h"

namespace host {

constexpr float kReferenceWidth = 1280.0f;
constexpr float kReferenceHeight = 720.0f;

class RectTransform : public Component {
public:
    /// Fractions of the parent rectangle; equal anchors pin a point, unequal ones stretch.
    glm::vec2 anchorMin{0.5f};
    glm::vec2 anchorMax{0.5f};
    /// The point of the widget placed at the anchor (0,0 top left, 1,1 bottom right).
    glm::vec2 pivot{0.5f};
    /// Move of the pivot from the anchor, reference pixels.
    glm::vec2 offset{0.0f};
    /// Added to the span between the anchors, reference pixels (with pinned anchors: the size).
    glm::vec2 size{100.0f};

    /// The rectangle inside `parent` on a screen of `screenWidth`×`screenHeight` pixels.
    [[nodiscard]] ScreenRect place(const ScreenRect& parent, float screenWidth, float screenHeight) const;

    static void describe(TypeBuilder<RectTransform>& t) {
        t.field("anchorMin", &RectTransform::anchorMin);
        t.field("anchorMax", &RectTransform::anchorMax);
        t.field("pivot", &RectTransform::pivot);
        t.field("offset", &RectTransform::offset);
        t.field("size", &RectTransform::size);
    }
};

/// Reference pixels to screen pixels: the whole 1280×720 layout fits the window.
[[nodiscard]] float referenceScale(float screenWidth, float screenHeight);

/// The object's rectangle under its canvas: every RectTransform up to the canvas places its
/// child inside itself. Null when the object has no RectTransform.
[[nodiscard]] std::optional<ScreenRect> layoutRect(SceneObject& object, float screenWidth, float screenHeight);

}  // namespace host
