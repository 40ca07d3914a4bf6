#pragma once
// The game's command-line options.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace host {

struct CommandLine {
    bool headless = false;
    bool help = false;
    /// Scene to start in; empty: the first scene of the scene list.
    std::string scene;
    /// Frames to run before quitting; 0: until the game quits.
    int frames = 0;
    /// Seconds per frame of a headless run.
    float frameDelta = 1.0f / 60.0f;
    std::filesystem::path dataDir;
    /// "desktop" unless asked to answer as another build ("windows", "android", "iphone").
    std::string platform = "desktop";
    std::filesystem::path contentDir;
    /// PNG of the last frame (frame N of --frames N), with or without a window.
    std::filesystem::path screenshot;
    /// The game plays itself (the game's bot); `autoplayIdle`: a bot that does nothing.
    bool autoplay = false;
    bool autoplayIdle = false;
    /// With autoplay: every level in turn, headless, and a table of the results.
    bool balance = false;
    /// Checks the content folder (references, files, per-level lists) and quits.
    bool checkContent = false;
    /// The window's size in screen points for this run; 0: where the player's settings keep it.
    int windowWidth = 0;
    int windowHeight = 0;
    /// Draw with an OpenGL ES 3.0 context (the phones' GL) instead of desktop GL.
    bool gles = false;

    /// Reads argv; returns an error text for unknown options or bad values.
    static std::optional<std::string> parse(const std::vector<std::string>& args, CommandLine& out);
    static const char* usage();
};

/// $XDG_DATA_HOME/reefguard when that is absolute, else ~/.local/share/reefguard (HOME, or the
/// account's home when HOME is unset); a folder in the temp directory when there is no home.
[[nodiscard]] std::filesystem::path defaultDataDir();

}  // namespace host
