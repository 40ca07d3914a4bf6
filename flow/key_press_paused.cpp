#include "flow/key_press_paused.h"

#include "host/app/runtime.h"
#include "host/reflect/type_info.h"

namespace game {

void KeyPressPaused::describe(host::TypeBuilder<KeyPressPaused>& t) {
    t.field("motionSlow0", &KeyPressPaused::motionSlow0);
    t.field("motionSlow1", &KeyPressPaused::motionSlow1);
    t.field("motionMedium", &KeyPressPaused::motionMedium);
    t.field("motionFast", &KeyPressPaused::motionFast);
}

// The first key pressed this frame wins, in this order; the others are not looked at.
void KeyPressPaused::onFrame() {
    const host::Input& input = runtime().input();
    host::Clock& clock = runtime().clock();
    if (input.keyDown(motionSlow0)) {
        clock.setTimeScale(0.0f);
    } else if (input.keyDown(motionSlow1)) {
        clock.setTimeScale(0.05f);
    } else if (input.keyDown(motionMedium)) {
        clock.setTimeScale(0.3f);
    } else if (input.keyDown(motionFast)) {
        clock.setTimeScale(1.0f);
    }
}

}  // namespace game
