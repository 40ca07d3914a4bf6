#include "host/kits/call_on_start.h"

#include "host/app/log.h"
#include "host/app/runtime.h"

namespace host {

void CallOnStart::onFirstFrame() {
    for (const ButtonBinding& binding : std::vector<ButtonBinding>(calls)) {
        if (Component* target = binding.target.get()) {
            runtime().call(*target, binding.call, binding.arg);
        } else {
            log("CallOnStart on " + object().path() + ": \"" + binding.call + "\" has no target");
        }
    }
}

}  // namespace host
