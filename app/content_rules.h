#pragma once
// The game's own rules over built content, beside the generic checks of content_check.h:
// every list read by level number has one entry per level of the match's level list, the
// level grid offers each level, and every panel the match shows has something to see and,
// where the player must leave it, a button bound to something.

#include <string>
#include <vector>

#include "app/content_check.h"

namespace app {

/// Adds one line per broken rule to `problems`.
void checkGameRules(const std::vector<CheckedScene>& scenes, std::vector<std::string>& problems);

}  // namespace app
