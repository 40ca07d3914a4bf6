#pragma once
// A UI slider: a value that stays within its range. It may also show an input axis on top of
// its value (a throttle lever that the keys push too), without the axis moving the value.

#include <string>

#include "host/reflect/type_info.h"
#include "host/scene/component.h"

namespace host {

class Slider : public Component {
public:
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    /// An input axis ("Vertical") added to the value where the knob is drawn, in the value's
    /// own units: what a reader that adds the two (a throttle) gets. Empty: none.
    std::string followAxis;

    [[nodiscard]] float value() const { return m_value; }
    /// Clamped to [minValue, maxValue] (and rounded with wholeNumbers).
    void setValue(float value);
    /// Where the knob stands: the value plus the followed axis, within the range.
    [[nodiscard]] float shownValue() const;
    /// Of the shown value: 0 at minValue, 1 at maxValue.
    [[nodiscard]] float normalizedValue() const;

    void onCreate() override { setValue(m_value); }

    static void describe(TypeBuilder<Slider>& t);

private:
    float m_value = 0.0f;
};

}  // namespace host
