// The bot from the command line: the options that start it, a headless run that wins level 1
// and goes on to level 2, and the balance table of every level.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "host/app/command_line.h"
#include "support/game_harness.h"
#include "support/run_game.h"

namespace {

using host::testing::Harness;

TEST(AutoplayOptions, StartTheBotTheIdlePlayerOrTheBalanceRun) {
    struct Case {
        std::vector<std::string> args;
        bool autoplay, idle, balance;
    };
    // The swapped pair and the refused lone `--balance` below show that the dependency on
    // `--autoplay` is judged on the whole list, not argument by argument.
    for (const Case& c : {Case{{"--autoplay"}, true, false, false}, Case{{"--autoplay-idle"}, false, true, false},
                          Case{{"--autoplay", "--balance"}, true, false, true}, Case{{"--balance", "--autoplay"}, true, false, true},
                          Case{{"--headless"}, false, false, false}}) {
        // A new object per case, so a flag set by an earlier parse cannot pass for a result of
        // this one.
        host::CommandLine options;
        EXPECT_EQ(host::CommandLine::parse(c.args, options), std::nullopt) << c.args.front();
        EXPECT_EQ(options.autoplay, c.autoplay) << c.args.front();
        EXPECT_EQ(options.autoplayIdle, c.idle) << c.args.front();
        EXPECT_EQ(options.balance, c.balance) << c.args.front();
    }
    // `parse` answers `nullopt` on success, so a value here means the combination was refused.
    for (const std::vector<std::string>& wrong :
         {std::vector<std::string>{"--balance"}, std::vector<std::string>{"--autoplay", "--autoplay-idle"}}) {
        host::CommandLine options;
        EXPECT_NE(host::CommandLine::parse(wrong, options), std::nullopt) << wrong.back();
    }
}

using testsupport::GameRun;
using testsupport::runGame;

// The first line at or after `from` that starts with `prefix`; the end when none does.
std::size_t lineFrom(const GameRun& run, std::size_t from, const std::string& prefix) {
    // `rfind` with position 0 can match nowhere but at the start of the line. A search that begins
    // at `lines.size()` returns that size again, so a miss carries through chained calls.
    for (std::size_t i = from; i < run.lines.size(); ++i)
        if (run.lines[i].rfind(prefix, 0) == 0) return i;
    return run.lines.size();
}

TEST(AutoplayRun, WinsLevelOneShowsThePanelAndLoadsTheNextLevelAfterNext) {
    Harness fresh(testsupport::gameOptions(/*projectContent=*/true));
    const GameRun run = runGame({"--headless", "--scene", "GamePlay", "--autoplay", "--frames", "4000", "--data-dir",
                                 (fresh.dataDir() / "run").string()});
    EXPECT_EQ(run.status, 0);
    const std::size_t start = lineFrom(run, 0, "level 1");
    const std::size_t won = lineFrom(run, start, "autoplay: match won");
    // `won` and `panel` both search from `start`, which leaves their order open; `next` has to
    // follow the panel and `level2` has to follow the tap.
    const std::size_t panel = lineFrom(run, start, "autoplay: panel LevelComplete on screen");
    const std::size_t next = lineFrom(run, panel, "autoplay: tap /Canvas/LevelComplete/");
    const std::size_t level2 = lineFrom(run, next, "level 2");
    // A miss anywhere in start, panel or next makes `level2` the end too, so this one assertion
    // covers the chain and guards the indexing of `run.lines[next]`. `won` is outside the chain
    // and gets its own check.
    ASSERT_LT(level2, run.lines.size()) << "level 1 at line " << start << ", panel " << panel << ", next " << next;
    EXPECT_LT(won, run.lines.size());
    EXPECT_NE(run.lines[next].find("(btn_Next)"), std::string::npos) << run.lines[next];
}

TEST(AutoplayRun, TheBalanceRunPrintsARowForEveryLevel) {
    // Half a minute a level: level 1 is won well within it.
    const GameRun run = runGame({"--autoplay", "--balance", "--frames", "1800"});
    EXPECT_EQ(run.status, 0);
    const std::size_t header = lineFrom(run, 0, "| level | result | time (s) | shots | hits | hit ratio | health left |");
    // Skips the header and the line under it. The strict comparison also keeps the iterator
    // arithmetic below inside the vector.
    ASSERT_LT(header + 2, run.lines.size());
    std::vector<std::string> rows(run.lines.begin() + static_cast<long>(header) + 2, run.lines.end());
    ASSERT_GE(rows.size(), 10u);
    // Whatever follows the table would be taken as a row and fail here, so the table has to end
    // the output. Row index 0 must start with "| 1 | ".
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].rfind("| " + std::to_string(i + 1) + " | ", 0), 0u) << rows[i];
    EXPECT_EQ(rows.front().rfind("| 1 | won | ", 0), 0u) << rows.front();
    EXPECT_NE(rows.front().find("BoatHealth"), std::string::npos) << rows.front();
}

}  // namespace
