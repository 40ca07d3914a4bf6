#pragma once
// Runs the built game binary with arguments, as a player or a packager would from a shell,
// and collects what it printed (standard error too) and its exit status.

#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

namespace testsupport {

struct GameRun {
    /// The exit status; -1 when the game did not exit normally.
    int status = -1;
    std::vector<std::string> lines;
};

inline GameRun runGame(const std::vector<std::string>& args) {
    std::string command = REEFGUARD_BINARY;
    for (const std::string& a : args) command += " '" + a + "'";
    command += " 2>&1";
    GameRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[1024];
    while (std::fgets(buffer, sizeof buffer, pipe)) {
        std::string line = buffer;
        if (!line.empty() && line.back() == '\n') line.pop_back();
        run.lines.push_back(line);
    }
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace testsupport
