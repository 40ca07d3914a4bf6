/*
 * Finds a widget's screen rectangle by climbing to its parents first, then placing each level
 * inside the one above.
 */
#include "host/ui/rect_transform.h"

#include <algorithm>

#include "host/scene/scene_object.h"

namespace host {

float referenceScale(float screenWidth, float screenHeight) {
    // The smaller ratio wins so neither axis overflows: 1920×720 gives min(1.5, 1) = 1.
    return std::min(screenWidth / kReferenceWidth, screenHeight / kReferenceHeight);
}

ScreenRect RectTransform::place(const ScreenRect& parent, float screenWidth, float screenHeight) const {
    const float scale = referenceScale(screenWidth, screenHeight);
    const glm::vec2 origin{parent.x, parent.y}, extent{parent.width, parent.height};
    const glm::vec2 lo = origin + anchorMin * extent, hi = origin + anchorMax * extent;
    // A negative size shrinks a stretched span, down to zero at most: span 300 with size -400 at
    // scale 1 gives 0.
    const glm::vec2 length = glm::max((hi - lo) + size * scale, glm::vec2(0.0f));
    const glm::vec2 pivotAt = lo + pivot * (hi - lo) + offset * scale;
    const glm::vec2 start = pivotAt - pivot * length;
    return {start.x, start.y, length.x, length.y};
}

std::optional<ScreenRect> layoutRect(SceneObject& object, float screenWidth, float screenHeight) {
    const auto* own = object.getComponent<RectTransform>();
    if (!own) return std::nullopt;
    ScreenRect parent{0, 0, screenWidth, screenHeight};
    // A parent without a RectTransform yields null, so the whole screen is used even if an object
    // further up has one.
    if (SceneObject* up = object.parent())
        if (auto rect = layoutRect(*up, screenWidth, screenHeight)) parent = *rect;
    return own->place(parent, screenWidth, screenHeight);
}

}  // namespace host
