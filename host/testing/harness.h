#pragma once
// The deterministic test harness: a Runtime with a fixed frame delta, its own temporary
// data and content folders, the scripted ad network, a recording web opener and the log
// captured, and no window.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/adsdk/scripted_ad_network.h"
#include "host/app/runtime.h"
#include "host/web/url_opener.h"

namespace host::testing {

struct HarnessOptions {
    /// Seconds per frame.
    float frameDelta = 1.0f / 60.0f;
    /// The component types (the game's registration list, or the test's own).
    std::function<void(TypeRegistry&)> registerTypes;
    /// Content folder; empty: an empty temporary one that writeContent() fills.
    std::filesystem::path contentDir;
    /// With a temporary content folder: a content folder whose config/ is copied in first
    /// (layer names, settings), so fixtures name layers as the game does.
    std::filesystem::path configFrom;
    /// Data folder; empty: a fresh temporary one, removed with the harness.
    std::filesystem::path dataDir;
    /// What the platform query answers.
    Platform platform = Platform::Desktop;
};

/// Options with only the frame delta changed.
inline HarnessOptions withFrameDelta(float seconds) {
    HarnessOptions o;
    o.frameDelta = seconds;
    return o;
}

class Harness {
public:
    explicit Harness(HarnessOptions options = {});
    ~Harness();

    Runtime& runtime() { return *m_runtime; }
    ScriptedAdNetwork& ads() { return *m_ads; }
    ScriptedSplashSdk& splash() { return *m_splash; }
    RecordingUrlOpener& opener() { return *m_opener; }
    const std::filesystem::path& dataDir() const { return m_dataDir; }
    const std::filesystem::path& contentDir() const { return m_contentDir; }

    /// Writes a content file (a scene, a template, a config) relative to the content folder.
    void writeContent(const std::filesystem::path& relative, std::string_view text);

    void step(int frames = 1);
    /// Enough frames for `seconds` of game time at the fixed delta (rounded up).
    void stepSeconds(double seconds);
    /// Asks for the scene and runs the frame that loads it; true when it is now active.
    bool loadScene(std::string_view name);

    /// Ends this run and starts a new Runtime on the same data folder (as a player
    /// quitting and starting the game again).
    void restart();

    [[nodiscard]] const std::vector<std::string>& log() const { return m_lines; }
    [[nodiscard]] bool logged(std::string_view line) const;
    [[nodiscard]] int loggedCount(std::string_view line) const;
    void clearLog() { m_lines.clear(); }

private:
    void start();

    HarnessOptions m_options;
    std::filesystem::path m_tempRoot;
    std::filesystem::path m_dataDir;
    std::filesystem::path m_contentDir;
    std::vector<std::string> m_lines;
    std::unique_ptr<Runtime> m_runtime;
    ScriptedAdNetwork* m_ads = nullptr;
    ScriptedSplashSdk* m_splash = nullptr;
    RecordingUrlOpener* m_opener = nullptr;
};

}  // namespace host::testing
