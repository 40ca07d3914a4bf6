// Reefguard: starts the runtime with the game's components and runs the scene chain.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/registration.h"
#include "host/app/command_line.h"
#include "host/app/runtime.h"

namespace {

std::filesystem::path findContent(const char* argv0) {
    // Next to an installed binary first, then the source tree it was built from.
    const auto beside = std::filesystem::absolute(argv0).parent_path() / "content";
    if (std::filesystem::exists(beside / "scenes")) return beside;
    return REEFGUARD_SOURCE_CONTENT_DIR;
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
    if (!options.headless) {
        if (options.frames == 0) options.frames = 600;
        std::fprintf(stderr, "reefguard: no window yet; running the scene chain headless for %d frames\n",
                     options.frames);
    }

    host::RuntimeConfig config;
    config.dataDir = options.dataDir.empty() ? host::defaultDataDir() : options.dataDir;
    config.contentDir = options.contentDir.empty() ? findContent(argv[0]) : options.contentDir;
    config.registerTypes = app::registerGameTypes;
    config.urlOpener = std::make_unique<host::RecordingUrlOpener>();  // no browser from a headless run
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
    for (int frame = 0; (options.frames == 0 || frame < options.frames) && !runtime.quitRequested(); ++frame) {
        runtime.frame(options.frameDelta);
        if (frame == 0 && runtime.activeScene()->name().empty()) return 1;  // the first scene did not load
    }
    runtime.shutdown();
    return 0;
}
