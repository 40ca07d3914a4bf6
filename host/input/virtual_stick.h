#pragma once
// The on-screen stick: a press anywhere in its area starts a drag, and the drag's offset
// from the press point, over the stick's radius, steers the named virtual axes. Letting go
// springs it back to the middle. Positions are 1280×720 reference pixels, y downward. The
// knob shows the axes as the game reads them, so steering with keys or a pad moves it too.

#include <string>

#include <glm/glm.hpp>

#include "host/reflect/type_info.h"
#include "host/scene/component.h"

namespace host {

class VirtualStick : public Component {
public:
    std::string horizontalAxis = "Horizontal";
    std::string verticalAxis = "Vertical";
    /// Drag distance, reference pixels, that reads as a full push.
    float radius = 80.0f;

    void press(glm::vec2 point);
    void drag(glm::vec2 point);
    void release();

    [[nodiscard]] bool held() const { return m_held; }
    /// Where to draw the knob: the stick's axes as the game reads them (the drag plus keys
    /// and pads), x right, y up, within the unit circle.
    [[nodiscard]] glm::vec2 value() const;
    /// The drag's own part, what the stick writes to its axes.
    [[nodiscard]] glm::vec2 dragValue() const { return m_value; }

    /// A stick switched off mid-drag must not keep steering.
    void onDisabled() override { release(); }

    static void describe(TypeBuilder<VirtualStick>& t);

private:
    void write();

    bool m_held = false;
    glm::vec2 m_origin{0.0f};
    glm::vec2 m_value{0.0f};
};

}  // namespace host
