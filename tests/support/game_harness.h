#pragma once
// The harness set up with the game's own component list.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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

/// The text of a shipped content file, `relative` to content/ (a template a test places).
inline std::string shippedContent(const std::filesystem::path& relative) {
    // Joined as paths: string concatenation here trips a g++ 12 -Warray-bounds false positive.
    std::ifstream in(std::filesystem::path(REEFGUARD_SOURCE_CONTENT_DIR) / relative);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace testsupport
