#pragma once
// Look and aim by touch: a drag that starts on the half of the screen away from the stick (the
// right half, the left one once the player's settings mirror the controls), away from every
// widget, turns the view. Its movement feeds the look axes ("Mouse X", "Mouse Y") as the mouse
// does, upward positive; letting go stops it.

#include <cstdint>
#include <string>

#include <glm/glm.hpp>

#include "host/scene/component.h"

namespace host {
template <class T>
class TypeBuilder;
}

namespace game {

class LookPad : public host::Component {
public:
    std::string horizontalAxis = "Mouse X";
    std::string verticalAxis = "Mouse Y";
    /// Look units per reference pixel (1280x720 layout) of drag.
    float scale = 0.1f;

    void onFrame() override;
    /// A pad switched off mid-drag must not keep turning the view.
    void onDisabled() override;

    [[nodiscard]] bool dragging() const { return m_dragging; }

    static void describe(host::TypeBuilder<LookPad>& t);

private:
    /// Takes the side from the player's settings when they changed.
    void followOptions();
    void feed(glm::vec2 delta);

    bool m_onLeft = false;
    std::uint64_t m_optionsSeen = 0;
    bool m_dragging = false;
    bool m_fed = false;
    glm::vec2 m_last{0.0f};
};

}  // namespace game
