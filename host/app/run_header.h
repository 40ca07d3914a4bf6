#pragma once
// The first line of a run's log: what ran, on what, drawing with what, keeping its data where.
// A player's report that quotes the log then answers the first questions by itself.

#include <filesystem>
#include <string>
#include <string_view>

namespace host {

/// The game's version, from the build (the project's version).
[[nodiscard]] std::string_view gameVersion();

/// "Reefguard 0.1.0 on Linux 6.1.0 x86_64; graphics: <graphics>; data folder /path".
/// `graphics` is the presenter's description, "none" for a run that draws nothing.
[[nodiscard]] std::string runHeader(std::string_view graphics, const std::filesystem::path& dataDir);

}  // namespace host
