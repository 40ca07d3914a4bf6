#pragma once
// The balance run: the bot plays every level of the match in turn, each in a fresh run on a
// save that opens that level, and the results come out as a table (time to win, shots, hit
// ratio, health left).

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bot/autoplay.h"

namespace host {
class Runtime;
}

namespace bot {

struct BalanceOptions {
    /// A headless run on the data folder given.
    std::function<std::unique_ptr<host::Runtime>(const std::filesystem::path& dataDir)> makeRuntime;
    /// Where the runs keep their saves; each level gets a fresh folder under it.
    std::filesystem::path scratch;
    std::string scene = "GamePlay";
    /// Seconds per frame.
    float frameDelta = 1.0f / 60.0f;
    /// Game seconds a level may take before it counts as neither won nor lost.
    double secondsPerLevel = 600.0;
    AutoplayOptions bot;
};

struct LevelResult {
    int level = 0;
    MatchScore score;
};

/// Plays level 1, 2, ... up to the last level the match scene holds.
[[nodiscard]] std::vector<LevelResult> playEveryLevel(const BalanceOptions& options);

/// One row per level: outcome, time to win, shots fired, hit ratio, health left.
[[nodiscard]] std::string balanceTable(const std::vector<LevelResult>& results);

}  // namespace bot
