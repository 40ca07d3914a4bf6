#pragma once
// The other start-up splash: it stays 5 s of game time, then moves on to "SampleScene".

#include "host/scene/component.h"
#include "host/time/routine.h"

namespace game {

class Splash : public host::Component {
public:
    void onFirstFrame() override;

private:
    host::Routine showThenLeave();
};

}  // namespace game
