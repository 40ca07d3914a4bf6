/*
 * Runs a Runtime for tests on folders of its own, advancing it frame by frame with a constant
 * delta. The constructor prepares the folders and then calls start(), which builds the scripted
 * services, keeps raw pointers to them and hands ownership to the Runtime's configuration.
 * restart() repeats only that last part, so files and captured log lines carry over from one run
 * to the next.
 */
#include "host/testing/harness.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>

#include <unistd.h>

namespace host::testing {

Harness::Harness(HarnessOptions options) : m_options(std::move(options)) {
    static std::atomic<int> counter{0};
    // The process id separates test programs running at once, the counter separates harnesses
    // within one program.
    m_tempRoot = std::filesystem::temp_directory_path() /
                 ("reefguard-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // A former process with the same id may have left a folder behind.
    std::filesystem::remove_all(m_tempRoot);
    m_dataDir = m_options.dataDir.empty() ? m_tempRoot / "data" : m_options.dataDir;
    m_contentDir = m_options.contentDir.empty() ? m_tempRoot / "content" : m_options.contentDir;
    std::filesystem::create_directories(m_dataDir);
    std::filesystem::create_directories(m_contentDir);
    if (m_options.contentDir.empty() && !m_options.configFrom.empty())
        std::filesystem::copy(m_options.configFrom / "config", m_contentDir / "config",
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    start();
}

Harness::~Harness() {
    // The Runtime ends before its folders are deleted.
    m_runtime.reset();
    // The error_code overload reports failure without throwing, which a destructor must not do.
    std::error_code ec;
    std::filesystem::remove_all(m_tempRoot, ec);
}

void Harness::start() {
    RuntimeConfig config;
    config.dataDir = m_dataDir;
    config.contentDir = m_contentDir;
    // Copied, not moved, because restart() needs the options again.
    config.registerTypes = m_options.registerTypes;
    config.platform = m_options.platform;
    config.logToStderr = false;
    config.logCapture = [this](std::string_view line) { m_lines.emplace_back(line); };
    auto ads = std::make_unique<ScriptedAdNetwork>();
    auto splash = std::make_unique<ScriptedSplashSdk>();
    auto opener = std::make_unique<RecordingUrlOpener>();
    // Taken before the moves below empty the unique_ptrs. Each start replaces these pointers, so a
    // test should fetch the services again after restart().
    m_ads = ads.get();
    m_splash = splash.get();
    m_opener = opener.get();
    config.mediation = std::move(ads);
    config.splash = std::move(splash);
    config.urlOpener = std::move(opener);
    m_runtime = std::make_unique<Runtime>(std::move(config));
}

void Harness::restart() {
    // The old run must end before the new one opens the same data folder.
    m_runtime.reset();
    start();
}

void Harness::writeContent(const std::filesystem::path& relative, std::string_view text) {
    const auto file = m_contentDir / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

void Harness::step(int frames) {
    for (int i = 0; i < frames; ++i) m_runtime->frame(m_options.frameDelta);
}

// A partial frame counts as a whole one: at 0.02 s per frame, 0.51 s is 25.5 frames and runs 26.
void Harness::stepSeconds(double seconds) {
    // A little slack: 0.02f is just under 0.02, and 0.5 s must stay 25 frames.
    step(static_cast<int>(std::ceil(seconds / m_options.frameDelta - 1e-3)));
}

bool Harness::loadScene(std::string_view name) {
    m_runtime->scenes().load(name);
    // load() only records the request; the change is applied in the next frame.
    step();
    const Scene* scene = m_runtime->activeScene();
    return scene && scene->name() == name;
}

bool Harness::logged(std::string_view line) const { return loggedCount(line) > 0; }

int Harness::loggedCount(std::string_view line) const {
    // Compares whole lines, not parts of them, and counts from the last clearLog().
    return static_cast<int>(std::count(m_lines.begin(), m_lines.end(), line));
}

}  // namespace host::testing
