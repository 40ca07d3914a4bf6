#pragma once
// Calls operations by name on its first frame: scene data's way to start something that a
// button would otherwise start (the showcase asking for its banner, a test panel's first
// request).

#include <vector>

#include "host/reflect/type_info.h"
#include "host/scene/component.h"
#include "host/ui/button.h"

namespace host {

class CallOnStart : public Component {
public:
    /// Called in order, as a button's onClick bindings are.
    std::vector<ButtonBinding> calls;

    void onFirstFrame() override;

    static void describe(TypeBuilder<CallOnStart>& t) { t.field("calls", &CallOnStart::calls); }
};

}  // namespace host
