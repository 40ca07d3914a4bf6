/*
 * Starts a large busy indicator on the first frame, then waits in a routine before loading the
 * main menu scene.
 */
#include "flow/splash_scene.h"

#include "host/app/runtime.h"

namespace game {

void SplashScene::onFirstFrame() {
    host::BusyIndicator& busy = runtime().busyIndicator();
    busy.setStyle(host::BusyIndicator::Style::Large);
    busy.start();
    startRoutine(lateStart());
}

host::Routine SplashScene::lateStart() {
    co_await host::seconds(3.0);
    runtime().scenes().load("MainMenu");
}

}  // namespace game
