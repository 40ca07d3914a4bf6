#pragma once
// The start-up splash that leads to the main menu: it shows the phone's busy indicator and
// moves on to "MainMenu" after 3 s of game time.

#include "host/scene/component.h"
#include "host/time/routine.h"

namespace game {

class SplashScene : public host::Component {
public:
    void onFirstFrame() override;

private:
    host::Routine lateStart();
};

}  // namespace game
