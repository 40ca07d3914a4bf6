/*
 * Runs the listed calls in order on the first frame; a binding without a target is logged and the
 * rest still run.
 */
#include "host/kits/call_on_start.h"

#include "host/scene/scene_object.h"
#include "host/scene/services.h"
#include "host/util/log.h"

namespace host {

void CallOnStart::onFirstFrame() {
    // Loops over a copy, so an operation that changes calls cannot invalidate the iteration.
    for (const ButtonBinding& binding : std::vector<ButtonBinding>(calls)) {
        if (Component* target = binding.target.get()) {
            services().call(*target, binding.call, binding.arg);
        } else {
            log("CallOnStart on " + object().path() + ": \"" + binding.call + "\" has no target");
        }
    }
}

}  // namespace host
