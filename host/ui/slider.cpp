/*
 * Keeps the stored value apart from the drawn one: setValue alone writes m_value, while shownValue
 * adds the axis anew at each read.
 */
#include "host/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "host/input/input.h"
#include "host/scene/services.h"

namespace host {

void Slider::setValue(float value) {
    // Sorted because std::clamp needs lo <= hi, and the range may be given reversed.
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    m_value = std::clamp(wholeNumbers ? std::round(value) : value, lo, hi);
}

float Slider::shownValue() const {
    if (followAxis.empty() || !isActiveAndEnabled()) return m_value;
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    return std::clamp(m_value + services().input().axis(followAxis), lo, hi);
}

float Slider::normalizedValue() const {
    // Signs cancel in a reversed range: from 10 to 0, a shown 7.5 gives -2.5 / -10 = 0.25. An
    // empty range gives 0 instead of dividing by zero.
    return maxValue == minValue ? 0.0f : (shownValue() - minValue) / (maxValue - minValue);
}

void Slider::describe(TypeBuilder<Slider>& t) {
    t.field("minValue", &Slider::minValue);
    t.field("maxValue", &Slider::maxValue);
    t.field("wholeNumbers", &Slider::wholeNumbers);
    t.field("followAxis", &Slider::followAxis);
    // Clamped again on creation, whatever order the scene file sets the fields in.
    t.property("value", &Slider::setValue);
}

}  // namespace host
