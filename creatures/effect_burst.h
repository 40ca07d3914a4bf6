#pragma once
// A short-lived effect object (a splash, a kill): on its first frame it throws one burst of
// particles from its emitter, plays its sound if it has one, and removes itself after
// `lifetime` seconds, so nothing has to clean it up.

#include "host/scene/component.h"

namespace host {
template <class T>
class TypeBuilder;
}

namespace game {

class EffectBurst : public host::Component {
public:
    /// Particles in the burst.
    int count = 24;
    /// Seconds the object stays; long enough for the particles and the sound to finish.
    float lifetime = 1.2f;

    void onFirstFrame() override;

    static void describe(host::TypeBuilder<EffectBurst>& t);
};

}  // namespace game
