#pragma once
// The harness set up with the game's own component list.

#include "app/registration.h"
#include "host/testing/harness.h"

namespace testsupport {

/// A harness that knows every game component and the game's layer names; `projectContent`
/// runs on the shipped content/ instead of a temporary folder.
inline host::testing::HarnessOptions gameOptions(bool projectContent = false) {
    host::testing::HarnessOptions o;
    o.registerTypes = app::registerGameTypes;
    if (projectContent) {
        o.contentDir = REEFGUARD_SOURCE_CONTENT_DIR;
    } else {
        o.configFrom = REEFGUARD_SOURCE_CONTENT_DIR;
    }
    return o;
}

}  // namespace testsupport
