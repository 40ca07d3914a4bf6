#pragma once
// Time keys: four keys set the game-time scale to stop, very slow, slow and normal.

#include <string>

#include "host/scene/component.h"

namespace host {
template <class T>
class TypeBuilder;
}

namespace game {

class KeyPressPaused : public host::Component {
public:
    // Key names; the scene data may choose others.
    std::string motionSlow0 = "7";
    std::string motionSlow1 = "8";
    std::string motionMedium = "9";
    std::string motionFast = "0";

    void onFrame() override;

    static void describe(host::TypeBuilder<KeyPressPaused>& t);
};

}  // namespace game
