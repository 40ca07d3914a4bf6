/*
 * Plays each level in its own runtime and data folder, so no save carries over from one level to
 * the next. Level 1 goes first because its run also reports how many levels there are, which sets
 * the end of the loop over the rest. Each run yields one MatchScore, and balanceTable turns the
 * list into a Markdown table.
 */
#include "bot/balance.h"

#include <cmath>
#include <cstdio>
#include <system_error>

#include "host/app/runtime.h"
#include "host/util/log.h"

namespace bot {

namespace {

// The save keys that choose the level to play and the highest one open.
constexpr const char* kLevelKey = "level";
constexpr const char* kUnlockKey = "levelUnlock";
// Frames the run goes on after the outcome shows, so its panel is drawn and logged.
constexpr int kAfterOutcomeFrames = 30;

// Without a "/Levels" object the count is 0, and playEveryLevel stops after level 1.
int levelsIn(host::Runtime& runtime) {
    const host::SceneObject* levels = runtime.find("/Levels");
    return levels ? static_cast<int>(levels->childCount()) : 0;
}

// One level in a fresh run; `levels` learns how many levels the scene holds.
MatchScore playLevel(const BalanceOptions& options, int level, int* levels) {
    const std::filesystem::path data = options.scratch / ("level-" + std::to_string(level));
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
    std::filesystem::create_directories(data, ec);
    std::unique_ptr<host::Runtime> runtime = options.makeRuntime(data);
    // Both keys are written before the scene loads, so the level asked for is also the highest one
    // open.
    runtime->preferences().setInt(kLevelKey, level);
    runtime->preferences().setInt(kUnlockKey, level);
    if (!runtime->preferences().flush()) host::log("balance: level " + std::to_string(level) + " could not be saved");
    runtime->scenes().load(options.scene);

    Autoplay player(options.bot);
    // Rounded up: 600 seconds at 1/60 a frame make 36000 frames.
    const auto frames = static_cast<long>(std::ceil(options.secondsPerLevel / options.frameDelta));
    // -1 means no outcome yet. Seeing one sets 30, which falls by one per later frame, and 0 ends
    // the loop. The countdown comes before the test that starts it, so 30 full frames follow.
    int after = -1;
    for (long frame = 0; frame < frames && after != 0 && !runtime->quitRequested(); ++frame) {
        player.beforeFrame(*runtime);
        runtime->frame(options.frameDelta);
        if (frame == 0 && levels) *levels = levelsIn(*runtime);
        if (after > 0) --after;
        if (after < 0 && player.match() && player.match()->outcome != Outcome::None) after = kAfterOutcomeFrames;
    }
    player.stop(*runtime);
    // A match that ran out of time is not in finished(), so its running score is taken; with no
    // match at all the row shows zeros and "no end".
    MatchScore score = player.finished().empty() ? player.match().value_or(MatchScore{}) : player.finished().front();
    runtime->shutdown();
    runtime.reset();
    std::filesystem::remove_all(data, ec);
    return score;
}

}  // namespace

std::vector<LevelResult> playEveryLevel(const BalanceOptions& options) {
    std::vector<LevelResult> results;
    int levels = 0;
    results.push_back({1, playLevel(options, 1, &levels)});
    for (int level = 2; level <= levels; ++level) results.push_back({level, playLevel(options, level, nullptr)});
    return results;
}

std::string balanceTable(const std::vector<LevelResult>& results) {
    std::string table =
        "| level | result | time (s) | shots | hits | hit ratio | health left |\n"
        "|---:|---|---:|---:|---:|---:|---|\n";
    for (const LevelResult& r : results) {
        const MatchScore& m = r.score;
        const char* outcome = m.outcome == Outcome::Won ? "won" : m.outcome == Outcome::Lost ? "lost" : "no end";
        char row[160];
        // No shots gives "-" and avoids dividing by zero; 7 hits from 12 shots give 58%.
        const std::string ratio =
            m.shots > 0 ? std::to_string(static_cast<int>(std::lround(100.0 * m.hits / m.shots))) + "%" : "-";
        std::snprintf(row, sizeof row, "| %d | %s | %.1f | %d | %d | %s | ", r.level, outcome, m.seconds, m.shots, m.hits,
                      ratio.c_str());
        // Built outside the fixed row buffer, as the number of bars and the length of their names
        // vary.
        std::string health;
        for (const SeenBar& bar : m.health)
            health += (health.empty() ? "" : ", ") + bar.name + " " +
                      std::to_string(static_cast<int>(std::lround(bar.fill * 100.0f))) + "%";
        table += row + (health.empty() ? std::string("-") : health) + " |\n";
    }
    return table;
}

}  // namespace bot
