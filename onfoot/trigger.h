#pragma once
// A pick-up spot, such as the one a spent arrow carries: once activated, the player standing
// in it and holding the pick-up button (E, pad X, the on-screen button) gets "PickUpArrow"
// (the bow counts an arrow back) and the pick-up is removed: the nearest object above the spot
// marked with Content, else the root of the spot's hierarchy.

#include "host/scene/component.h"

namespace host {
class Collider;
class SceneObject;
template <class T>
class TypeBuilder;
}  // namespace host

namespace game {

class Trigger : public host::Component {
public:
    /// The named input that collects.
    static constexpr const char* kPickUpButton = "PickUp";

    /// Set by the arrow when it hits something, or by the scene data.
    bool activated = false;

    /// Collected already, waiting for the end of the frame to go.
    [[nodiscard]] bool collected() const { return m_collected; }

    void onTriggerStay(host::Collider& other) override;

    static void describe(host::TypeBuilder<Trigger>& t);

private:
    [[nodiscard]] host::SceneObject& pickUpRoot();

    // Removal waits for the end of the frame, and a frame may hold several physics steps.
    bool m_collected = false;
};

}  // namespace game
