#include "creatures/look_pad.h"

#include "host/app/runtime.h"
#include "host/prefs/player_options.h"
#include "host/reflect/type_info.h"
#include "host/ui/rect_transform.h"

namespace game {

void LookPad::describe(host::TypeBuilder<LookPad>& t) {
    t.field("horizontalAxis", &LookPad::horizontalAxis);
    t.field("verticalAxis", &LookPad::verticalAxis);
    t.field("scale", &LookPad::scale);
}

void LookPad::onFrame() {
    followOptions();
    host::Input& input = runtime().input();
    const host::Gui& gui = runtime().gui();
    const glm::vec2 at = input.pointerPosition();

    if (input.pointerDown()) {
        const bool leftHalf = at.x < static_cast<float>(gui.screenWidth()) * 0.5f;
        m_dragging = leftHalf == m_onLeft && !input.pointerTakenAt(at);
    }
    if (!input.pointerHeld()) m_dragging = false;

    glm::vec2 delta(0.0f);
    if (m_dragging && !input.pointerDown()) {
        const float px = host::referenceScale(static_cast<float>(gui.screenWidth()), static_cast<float>(gui.screenHeight()));
        delta = (at - m_last) / (px > 0.0f ? px : 1.0f);
    }
    m_last = at;
    feed(delta);
}

// Mirrored controls put the stick on the right, so the look takes the left half.
void LookPad::followOptions() {
    const host::PlayerOptionsKeeper& options = runtime().playerOptions();
    if (options.revision() == m_optionsSeen) return;
    m_optionsSeen = options.revision();
    m_onLeft = options.values().controlsOnLeft;
}

void LookPad::feed(glm::vec2 delta) {
    // Only this pad writes these virtual axes; once still, it leaves them at rest.
    if (delta == glm::vec2(0.0f) && !m_fed) return;
    host::Input& input = runtime().input();
    input.setVirtualAxis(horizontalAxis, delta.x * scale);
    input.setVirtualAxis(verticalAxis, -delta.y * scale);  // the screen's y grows downward
    m_fed = delta != glm::vec2(0.0f);
}

void LookPad::onDisabled() {
    m_dragging = false;
    feed(glm::vec2(0.0f));
}

}  // namespace game
