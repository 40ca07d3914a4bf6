// A windowed run that gets no window ends at once with the reason, on standard error and in
// the log file, instead of running on unseen.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/run_game.h"

namespace {

namespace fs = std::filesystem;

// Each case changes the environment, runs the game, puts the environment back and only then looks
// at the result.
TEST(WindowStart, AWindowThatCannotBeMadeEndsTheRunWithTheReasonOnStderrAndInTheLog) {
    using Env = std::vector<std::pair<const char*, const char*>>;  // null: unset
    struct Case {
        const char* what;
        Env env;
        const char* reason;
    } const cases[] = {
        {"a video driver that does not exist", {{"SDL_VIDEODRIVER", "nonexistent"}}, "the video system could not start"},
        {"no display at all", {{"SDL_VIDEODRIVER", nullptr}, {"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}},
         "no display could be opened"},
        {"a driver that shows nothing", {{"SDL_VIDEODRIVER", "offscreen"}}, "which shows no window"},
    };
    const fs::path data = fs::temp_directory_path() / ("reefguard-window-start-" + std::to_string(::getpid()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(data);
        // The old values are copied into strings, as a pointer from getenv may no longer hold once
        // the environment changes. An empty optional marks a variable that was not set, which is
        // different from one set to an empty text.
        std::vector<std::pair<std::string, std::optional<std::string>>> saved;
        for (const auto& [name, value] : c.env) {
            const char* old = std::getenv(name);
            saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            if (value) setenv(name, value, 1);
            else unsetenv(name);
        }
        // The data folder belongs to this test, so the log read below can only come from this run.
        const testsupport::GameRun run = testsupport::runGame({"--scene", "MainMenu", "--frames", "3", "--data-dir", data.string()});
        // This comes before the checks because a failing ASSERT leaves the function at once, and
        // later tests would then run with the changed display settings.
        for (const auto& [name, old] : saved) {
            if (old) setenv(name.c_str(), old->c_str(), 1);
            else unsetenv(name.c_str());
        }

        EXPECT_EQ(run.status, 1);
        const std::string expected = std::string("The game window could not be made: ");
        // rfind with position 0 looks only at the start of the line, so the line must begin with
        // the fixed text; the reason may stand anywhere in it.
        const auto said = std::find_if(run.lines.begin(), run.lines.end(), [&](const std::string& line) {
            return line.rfind(expected, 0) == 0 && line.find(c.reason) != std::string::npos;
        });
        // Must stop here on failure, since the line found is read again for the log check.
        ASSERT_NE(said, run.lines.end()) << ::testing::PrintToString(run.lines);
        std::ifstream file(data / "reefguard.log");
        std::stringstream log;
        log << file.rdbuf();
        EXPECT_NE(log.str().find("graphics: none; data folder " + data.string() + "\n"), std::string::npos) << log.str();
        // The log may put something before the message, separated by a space, but the message must
        // be the same as on the output and end its line.
        EXPECT_NE(log.str().find(" " + *said + "\n"), std::string::npos) << log.str();
    }
    fs::remove_all(data);
}

}  // namespace
