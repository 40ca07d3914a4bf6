// The cost of one save on the main thread: the progress record written and flushed, as a
// level-complete save does. A save longer than a frame (16.7 ms) is a visible hitch.
//
// prefs_bench [saves] [folder]   (defaults: 2000 saves, a new folder under the temp folder)

#include "host/prefs/preference_store.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The game's progress record: every save writes all of it.
constexpr const char* kRecord[] = {"level",   "levelUnlock",   "score",        "rateUs",
                                   "control", "swordSelected", "sword1Unlock", "sword2Unlock"};
constexpr double kFrameMs = 1000.0 / 60.0;

double percentile(const std::vector<double>& sorted, double fraction) {
    const auto index = static_cast<size_t>(fraction * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(index, sorted.size() - 1)];
}

}  // namespace

int main(int argc, char** argv) {
    const int saves = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    const fs::path folder =
        argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path() / ("reefguard-prefs-bench-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path file = folder / "preferences.sqlite";

    std::vector<double> ms;
    ms.reserve(static_cast<size_t>(saves));
    int failed = 0;
    {
        auto store = host::openSqlitePreferenceStore(file);
        for (int i = 0; i < saves; ++i) {
            const auto start = Clock::now();
            for (const char* key : kRecord) store->setInt(key, key == kRecord[2] ? i : 1);
            if (!store->flush()) ++failed;
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
    }
    if (argc <= 2) fs::remove_all(folder);

    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    const auto overFrame = std::count_if(ms.begin(), ms.end(), [](double t) { return t > kFrameMs; });
    std::printf("%d saves (8 keys + flush) on %s\n", saves, file.parent_path().c_str());
    std::printf("p50 %.3f ms  p99 %.3f ms  max %.3f ms  over a frame: %ld  failed: %d\n", percentile(sorted, 0.5),
                percentile(sorted, 0.99), sorted.back(), static_cast<long>(overFrame), failed);
    return failed == 0 ? 0 : 1;
}
