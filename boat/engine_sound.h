#pragma once
// The boat's motor sound: it grows louder with the boat's speed and as the throttle opens
// (the controller sets its pitch), and it fades out and stops when the boat comes to rest,
// the game is paused, or the boat's controls are put away at the end of the match; it
// starts again when the boat moves off.

#include "host/scene/component.h"

namespace host {
template <class T>
class TypeBuilder;
}

namespace game {

class ShipController;

class EngineSound : public host::Component {
public:
    /// Volume of the motor just above rest, and at full speed or full throttle.
    float idleVolume = 0.1f;
    float fullVolume = 0.3f;
    /// Real seconds to fade from full volume to silence (or up); it fades in a pause too.
    float fadeSeconds = 0.6f;

    /// Runs after the controller has moved the boat for the frame.
    void afterFrame() override;

    static void describe(host::TypeBuilder<EngineSound>& t);

    /// Speed and throttle below this are rest.
    static constexpr float kRest = 0.02f;

private:
    /// The volume the motor heads for; 0 when it should fall silent.
    [[nodiscard]] float wanted(const ShipController& boat) const;

    float m_volume = 0.0f;
};

}  // namespace game
