#include "boat/ship_bobble.h"

#include <cmath>
#include <random>

#include "host/app/runtime.h"
#include "host/reflect/type_info.h"

namespace game {

namespace {

// One source for every bobbing node, so that each draws its own phases and they do not
// rock in step; default-seeded, and reset with each run, so that runs repeat.
std::mt19937& phaseSource() {
    static std::mt19937 engine;
    return engine;
}

float randomPhase() { return std::uniform_real_distribution<float>(0.0f, 10.0f)(phaseSource()); }

}  // namespace

void ShipBobble::describe(host::TypeBuilder<ShipBobble>& t) { t.field("control", &ShipBobble::control); }

void ShipBobble::resetStatics() { phaseSource() = std::mt19937(); }

void ShipBobble::onFirstFrame() {
    mTrans = object().handle();
    mOffset.x = randomPhase();
    mOffset.y = randomPhase();
}

void ShipBobble::onFrame() {
    const float dt = runtime().clock().deltaTime();
    const ShipController* boat = control.get();
    const float a = boat ? boat->speed() + 1.0f : 1.0f;

    mTime.x += a * dt * 0.7326f;
    mTime.y += a * dt * 1.2265f;

    const float pitch = a * (std::sin(mOffset.x + mTime.x) * 0.75f);
    const float roll = a * (std::sin(mOffset.y + mTime.y) * 1.5f);

    if (host::SceneObject* node = mTrans.get()) node->transform().setLocalEulerDegrees({pitch, 0.0f, roll});
}

}  // namespace game
