#pragma once
// Footstep sounds for the rigid-body walker: while it stands on ground, the tag of the
// surface picks a sound set and the body's speed picks a walking or running rhythm; each
// step plays one clip chosen at random on the player's audio source.

#include <random>
#include <string>
#include <vector>

#include "host/scene/component.h"
#include "host/time/routine.h"

namespace host {
template <class T>
class TypeBuilder;
}

namespace game {

class FootStepsRigidbody : public host::Component {
public:
    /// Sound files; `concrete` also sounds on untagged surfaces.
    std::vector<std::string> concrete;
    std::vector<std::string> wood;
    std::vector<std::string> dirt;
    std::vector<std::string> metal;
    /// Seconds from one step to the next.
    float audioStepLengthWalk = 0.45f;
    float audioStepLengthRun = 0.25f;
    /// Centre of the walking band (± 2 units per second, ends excluded).
    float walkSpeed = 8.0f;
    /// Running is above this minus 2 units per second.
    float runSpeed = 12.0f;

    void onContactStay(const host::Contact& contact) override;
    void onDisabled() override;

    static void describe(host::TypeBuilder<FootStepsRigidbody>& t);

private:
    host::Routine WalkOnConcrete();
    host::Routine RunOnConcrete();
    host::Routine WalkOnWood();
    host::Routine RunOnWood();
    host::Routine WalkOnDirt();
    host::Routine RunOnDirt();
    host::Routine WalkOnMetal();
    host::Routine RunOnMetal();
    host::Routine Footstep(const std::vector<std::string>& clips, float volume, float stepLength);

    bool step = true;
    std::mt19937 random{0x5739u};
};

}  // namespace game
