// Reefguard: starts the runtime with the game's components and runs the scene chain.

#include <chrono>
#include <cstdio>
#include <memory>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/content_check.h"
#include "app/registration.h"
#include "bot/autoplay.h"
#include "bot/balance.h"
#include "host/adsdk/house_ad_network.h"
#include "host/app/command_line.h"
#include "host/app/run_header.h"
#include "host/app/runtime.h"
#include "host/app/sdl_presenter.h"
#include "host/audio/openal_output.h"

namespace {

// The content folder: the one given with --content-dir, else the one found relative to the
// binary, installed (share/reefguard/content beside bin/) or in the build folder (content/
// beside it). Empty, after one line on stderr, when there is none.
std::filesystem::path findContent(const char* argv0, const std::filesystem::path& given) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!given.empty()) {
        if (fs::is_directory(given, ec)) return given;
        std::fprintf(stderr, "reefguard: no content folder at %s\n", given.string().c_str());
        return {};
    }
    // The running file itself: argv[0] names no folder when the game is started through PATH.
    fs::path binary = fs::read_symlink("/proc/self/exe", ec);
    if (ec) binary = fs::absolute(argv0, ec);
    const fs::path installed = (binary.parent_path() / REEFGUARD_INSTALLED_CONTENT).lexically_normal();
    const fs::path beside = binary.parent_path() / "content";
    for (const fs::path& folder : {installed, beside})
        if (fs::is_directory(folder / "scenes", ec)) return folder;
    std::fprintf(stderr,
                 "reefguard: the game's content is missing: not in %s nor in %s; give it with --content-dir DIR\n",
                 installed.string().c_str(), beside.string().c_str());
    return {};
}

// A run that cannot start (no window, no GL): the reason on standard error and in the log
// file, where a player's report will look, under the run's header line.
int failBeforeTheRun(const std::filesystem::path& dataDir, const std::string& why) {
    host::Log log;
    log.setTimestamps(true);
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    const bool fileOpen = log.openFile(dataDir / "reefguard.log");
    log.beginRun(host::runHeader("none", dataDir));
    log.write(why);
    if (!fileOpen) log.write("Could not open the log file in " + dataDir.string());
    return 1;
}

// Every level in turn with the bot, each in a headless run of its own; the table on stdout.
int playBalance(const host::CommandLine& options, const std::filesystem::path& content) {
    bot::BalanceOptions balance;
    balance.scratch = options.dataDir.empty()
                          ? std::filesystem::temp_directory_path() / ("reefguard-balance-" + std::to_string(::getpid()))
                          : options.dataDir;
    balance.frameDelta = options.frameDelta;
    if (!options.scene.empty()) balance.scene = options.scene;
    if (options.frames > 0) balance.secondsPerLevel = options.frames * static_cast<double>(options.frameDelta);
    balance.makeRuntime = [&](const std::filesystem::path& data) {
        host::RuntimeConfig config;
        config.dataDir = data;
        config.contentDir = content;
        config.registerTypes = app::registerGameTypes;
        config.platform = host::platformNamed(options.platform).value_or(host::Platform::Desktop);
        config.urlOpener = std::make_unique<host::RecordingUrlOpener>();
        config.logToStderr = false;
        return std::make_unique<host::Runtime>(std::move(config));
    };
    const std::vector<bot::LevelResult> results = bot::playEveryLevel(balance);
    std::fputs(bot::balanceTable(results).c_str(), stdout);
    if (options.dataDir.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(balance.scratch, ec);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    host::CommandLine options;
    if (auto error = host::CommandLine::parse({argv + 1, argv + argc}, options)) {
        std::fprintf(stderr, "reefguard: %s\n%s", error->c_str(), host::CommandLine::usage());
        return 2;
    }
    if (options.help) {
        std::fputs(host::CommandLine::usage(), stdout);
        return 0;
    }
    const std::filesystem::path content = findContent(argv[0], options.contentDir);
    if (content.empty()) return 1;
    if (options.checkContent) return app::runContentCheck(content, stdout);
    if (options.balance) return playBalance(options, content);
    // A window unless --headless; a headless run still draws (offscreen) when a screenshot is
    // wanted. A window that cannot be made ends the run: the player sees why instead of a
    // game that runs on with nothing on the screen.
    const bool windowed = !options.headless;
    const std::filesystem::path dataDir = options.dataDir.empty() ? host::defaultDataDir() : options.dataDir;
    if (!options.screenshot.empty() && options.frames == 0) options.frames = 1;
    std::unique_ptr<host::SdlPresenter> presenter;
    if (windowed || !options.screenshot.empty()) {
        host::PresenterOptions view;
        view.offscreen = !windowed;
        view.glEs = options.gles;
        if (options.windowWidth > 0) {
            view.width = options.windowWidth;
            view.height = options.windowHeight;
            view.sizeGiven = true;
        }
        view.screenshot = options.screenshot;
        view.screenshotFrame = options.frames;
        std::string error;
        presenter = host::SdlPresenter::create(view, &error);
        if (!presenter)
            return failBeforeTheRun(dataDir, (windowed ? "The game window could not be made: "
                                                       : "No offscreen GL context could be made for the screenshot: ") +
                                                  error);
    }
    host::SdlPresenter* const window = windowed ? presenter.get() : nullptr;

    host::RuntimeConfig config;
    config.dataDir = dataDir;
    config.contentDir = content;
    config.registerTypes = app::registerGameTypes;
    config.platform = host::platformNamed(options.platform).value_or(host::Platform::Desktop);
    if (!windowed) config.urlOpener = std::make_unique<host::RecordingUrlOpener>();  // no browser from a headless run
    config.presenter = std::move(presenter);
    // Sound with a window; a silent output (one log line) when no device opens.
    if (windowed) config.audioOutput = std::make_unique<host::OpenAlOutput>();
    // Whatever is drawn (a window or a screenshot) shows the house ad network's ads; a run
    // that draws nothing keeps the scripted one.
    if (config.presenter) {
        auto house = std::make_unique<host::HouseAdNetwork>(config.contentDir / "config" / "ads.json");
        config.splash = house->makeSplashSdk();
        config.mediation = std::move(house);
    }
    host::Runtime runtime(std::move(config));
    if (std::string error; window && !window->show(runtime, &error)) {
        host::log("The game window could not be shown: " + error);
        return 1;
    }

    if (options.scene.empty()) {
        if (runtime.scenes().sceneList().empty()) {
            host::log("The scene list is empty; nothing to run");
            return 1;
        }
        runtime.scenes().load(0);
    } else {
        runtime.scenes().load(options.scene);
    }
    std::unique_ptr<bot::Autoplay> player;
    if (options.autoplay || options.autoplayIdle) {
        bot::AutoplayOptions play;
        play.idle = options.autoplayIdle;
        player = std::make_unique<bot::Autoplay>(play);
    }
    // A window runs on the real clock; a headless run at its fixed delta.
    auto last = std::chrono::steady_clock::now();
    for (int frame = 0; (options.frames == 0 || frame < options.frames) && !runtime.quitRequested(); ++frame) {
        const auto now = std::chrono::steady_clock::now();
        const float real = std::chrono::duration<float>(now - last).count();
        last = now;
        if (player) player->beforeFrame(runtime);
        runtime.frame(windowed && frame > 0 ? real : options.frameDelta);
        if (frame == 0 && runtime.activeScene()->name().empty()) return 1;  // the first scene did not load
    }
    if (player) player->stop(runtime);
    runtime.shutdown();
    return 0;
}
