#include "flow/splash.h"

#include "host/app/runtime.h"

namespace game {

// The whole first frame is the routine: nothing happens before the wait.
void Splash::onFirstFrame() { startRoutine(showThenLeave()); }

host::Routine Splash::showThenLeave() {
    co_await host::seconds(5.0);
    runtime().scenes().load("SampleScene");
}

}  // namespace game
