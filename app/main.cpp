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
#include "host/app/runtime.h"
#include "host/app/sdl_presenter.h"
#include "host/audio/openal_output.h"

namespace {

std::filesystem::path findContent(const char* argv0) {
    // Next to an installed binary first, then the source tree it was built from.
    const auto beside = std::filesystem::absolute(argv0).parent_path() / "content";
    if (std::filesystem::exists(beside / "scenes")) return beside;
    return REEFGUARD_SOURCE_CONTENT_DIR;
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
    const std::filesystem::path content = options.contentDir.empty() ? findContent(argv[0]) : options.contentDir;
    if (options.checkContent) return app::runContentCheck(content, stdout);
    if (options.balance) return playBalance(options, content);
    // A window when asked for and a display exists; otherwise a headless run, which still
    // draws (offscreen) when a screenshot is wanted.
    bool windowed = !options.headless;
    if (windowed && !host::SdlPresenter::displayAvailable()) {
        std::fputs("reefguard: no display: run with --headless, or set up a display\n", stderr);
        windowed = false;
        if (options.frames == 0) options.frames = 600;  // a bounded look at the scene chain
    }
    if (!options.screenshot.empty() && options.frames == 0) options.frames = 1;
    std::unique_ptr<host::SdlPresenter> presenter;
    if (windowed || !options.screenshot.empty()) {
        host::PresenterOptions view;
        view.offscreen = !windowed;
        view.screenshot = options.screenshot;
        view.screenshotFrame = options.frames;
        std::string error;
        presenter = host::SdlPresenter::create(view, &error);
        if (!presenter) {
            std::fprintf(stderr, "reefguard: %s\n", error.c_str());
            if (!options.screenshot.empty()) return 1;
            windowed = false;
        }
    }

    host::RuntimeConfig config;
    config.dataDir = options.dataDir.empty() ? host::defaultDataDir() : options.dataDir;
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
