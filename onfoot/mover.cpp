/*
 * Moves the object by setting its position outright each frame from a routine started on the first
 * frame. The position is a blend between the recorded start and the target's current place,
 * weighted by a triangle wave of game time.
 */
#include "onfoot/mover.h"

#include <cmath>

#include "host/app/runtime.h"
#include "host/reflect/type_info.h"
#include "host/util/log.h"

namespace game {

namespace {

// Rises from 0 to 1, falls back to 0, and repeats every 2 units of t.
float pingPong(double t) {
    const double phase = t - 2.0 * std::floor(t / 2.0);  // in [0, 2), negative t included
    return static_cast<float>(1.0 - std::abs(phase - 1.0));
}

}  // namespace

void Mover::describe(host::TypeBuilder<Mover>& t) {
    t.field("pointB", &Mover::pointB);
    t.field("speed", &Mover::speed);
}

void Mover::onFirstFrame() { startRoutine(Move()); }

host::Routine Mover::Move() {
    // Read once: changing Waypoint later neither stops a running mover nor revives one that ended
    // here.
    if (!Waypoint) {
        co_await host::nextFrame();
        co_return;
    }
    pointA = object().transform().position();
    if (!pointB) host::log("Mover on " + object().path() + " has no pointB; it stays where it is");
    for (;;) {
        // At speed 0.5, 3 seconds of game time give 1.5, so a blend of 0.5 on the way back.
        const float t = pingPong(runtime().clock().gameTime() * speed);
        if (const host::SceneObject* b = pointB.get())
            object().transform().setPosition(pointA + (b->transform().position() - pointA) * t);
        co_await host::nextFrame();
    }
}

}  // namespace game
