#pragma once
// Swings a scene object back and forth between where it started and a target point, on
// the game clock, so movers with the same speed swing in step.

#include <glm/glm.hpp>

#include "host/scene/component.h"
#include "host/scene/handle.h"
#include "host/scene/scene_object.h"
#include "host/time/routine.h"

namespace host {
template <class T>
class TypeBuilder;
}

namespace game {

class Mover : public host::Component {
public:
    /// Target point; its current position is read every frame.
    host::Handle<host::SceneObject> pointB;
    /// Ping-pong rate: one full swing there and back every 2 / speed seconds.
    float speed = 1.0f;

    /// Movers move only if this is true when they start.
    static inline bool Waypoint = true;
    static void resetStatics() { Waypoint = true; }

    void onFirstFrame() override;

    static void describe(host::TypeBuilder<Mover>& t);

private:
    host::Routine Move();

    glm::vec3 pointA{0.0f};
};

}  // namespace game
