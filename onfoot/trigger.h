#pragma once
// A pick-up spot, such as the one a spent arrow carries: once activated, the player standing
// in it and holding E gets "PickUpArrow" (the bow counts an arrow back) and the spot's whole
// hierarchy is removed.

#include "host/scene/component.h"

namespace host {
class Collider;
template <class T>
class TypeBuilder;
}  // namespace host

namespace game {

class Trigger : public host::Component {
public:
    /// Set by the arrow when it hits something, or by the scene data.
    bool activated = false;

    void onTriggerStay(host::Collider& other) override;

    static void describe(host::TypeBuilder<Trigger>& t);

private:
    // Removal waits for the end of the frame, and a frame may hold several physics steps.
    bool collected = false;
};

}  // namespace game
