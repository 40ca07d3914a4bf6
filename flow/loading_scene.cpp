#include "flow/loading_scene.h"

#include "host/app/runtime.h"

namespace game {

void LoadingScene::onFirstFrame() {
    // The pause panel may have left game time stopped; the next match must not start frozen.
    runtime().clock().setTimeScale(1.0f);
    host::BusyIndicator& busy = runtime().busyIndicator();
    busy.setStyle(host::BusyIndicator::Style::Large);
    busy.start();
    runtime().scenes().load("GamePlay");
}

}  // namespace game
