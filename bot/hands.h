#pragma once
// The bot's hands: they write the named inputs the way the on-screen controls do (virtual
// axes and buttons under the names the game reads) and tap the pointer, pressed on one frame
// and let go on the next. A press of the fire button is held for two frames, so that it shows
// however the input turns presses into edges.

#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "bot/pilot.h"

namespace host {
class Input;
}

namespace bot {

/// The names of the inputs the bot uses, as content/config/input.json names them.
struct InputNames {
    std::string steer = "Horizontal";
    std::string throttle = "Vertical";
    std::string lookX = "Mouse X";
    std::string lookY = "Mouse Y";
    std::string fire = "Fire1";
    std::string pickUp = "PickUp";
};

class Hands {
public:
    explicit Hands(InputNames names = {}) : m_names(std::move(names)) {}

    /// This frame's sticks and fire button; true when a press of the fire button starts.
    bool drive(const Controls& controls);
    /// A tap at `screenPixels`; false while the previous one is still under way.
    bool tap(glm::vec2 screenPixels);
    [[nodiscard]] bool tapping() const { return m_tapFrame > 0; }
    /// Sticks to the middle, the fire button up; a tap under way finishes.
    void rest();

    /// Writes this frame's inputs; call once before each frame.
    void apply(host::Input& input);
    /// Lets go of everything it holds (the bot stops).
    void letGo(host::Input& input);

private:
    InputNames m_names;
    Controls m_controls;
    int m_fireFrames = 0;  // frames the fire button stays down; then as many up
    bool m_fireHeld = false;
    bool m_pickUpHeld = false;
    glm::vec2 m_tapAt{0.0f};
    int m_tapFrame = 0;  // 1: press this frame, 2: release this frame
};

}  // namespace bot
