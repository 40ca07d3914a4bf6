#pragma once
// The loader of the loading screen without a progress bar: it shows the busy indicator and
// replaces the loading screen by "GamePlay" at once.

#include "host/scene/component.h"

namespace game {

class LoadingScene : public host::Component {
public:
    void onFirstFrame() override;
};

}  // namespace game
