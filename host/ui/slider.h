#pragma once
// A UI slider: a value that stays within its range.

#include "host/reflect/type_info.h"
#include "host/scene/component.h"

namespace host {

class Slider : public Component {
public:
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;

    [[nodiscard]] float value() const { return m_value; }
    /// Clamped to [minValue, maxValue] (and rounded with wholeNumbers).
    void setValue(float value);
    /// 0 at minValue, 1 at maxValue.
    [[nodiscard]] float normalizedValue() const;

    void onCreate() override { setValue(m_value); }

    static void describe(TypeBuilder<Slider>& t);

private:
    float m_value = 0.0f;
};

}  // namespace host
