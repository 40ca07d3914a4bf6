#pragma once
// Spins a node (a wheel, a propeller) about any of its own axes by a fixed step every
// frame, so its spin rate follows the frame rate.

#include "host/scene/component.h"

namespace host {
template <class T>
class TypeBuilder;
}

namespace game {

class WheelMover : public host::Component {
public:
    /// Degrees per frame.
    float turnSpeed = 10.0f;
    bool X = false;
    bool Y = false;
    bool Z = false;
    /// Multiplies the step; -1 spins the other way.
    float direction = 1.0f;

    void onFrame() override;

    static void describe(host::TypeBuilder<WheelMover>& t);
};

}  // namespace game
