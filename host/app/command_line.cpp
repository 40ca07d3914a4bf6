/*
 * Turns the argument list into a CommandLine, supplies the help text and works out a default
 * folder for saved data. parse goes through the arguments once, writing into `out` as it goes, and
 * checks combinations of options at the end. It returns the text of the first error, or nullopt on
 * success; after an error `out` may be partly filled. defaultDataDir is separate: without
 * --data-dir, parse leaves dataDir as it was.
 */
#include "host/app/command_line.h"

#include "host/app/platform.h"
#include "host/app/window_place.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace host {

// Kept by hand beside parse: a new option needs its branch there and its line here.
const char* CommandLine::usage() {
    return "usage: reefguard [options]\n"
           "  --headless          run without a window (at a fixed frame delta)\n"
           "  --scene NAME        start in scene NAME instead of the first of the scene list\n"
           "  --frames N          quit after N frames\n"
           "  --delta SECONDS     seconds per headless frame (default 1/60)\n"
           "  --data-dir DIR      saves, log and settings (default $XDG_DATA_HOME/reefguard)\n"
           "  --content-dir DIR   scenes, templates and configuration (default: the game's content/)\n"
           "  --screenshot FILE   write frame N of --frames N (default 1) as a PNG, with or without a window\n"
           "  --platform NAME     answer the platform query as desktop (default), windows, android or iphone\n"
           "  --autoplay          the game plays itself through its controls and taps\n"
           "  --autoplay-idle     a player who touches nothing (the match runs on its own)\n"
           "  --balance           with --autoplay: play every level in turn, headless, and print a table of\n"
           "                      time to win, shots, hit ratio and health left (--frames caps each level)\n"
           "  --check-content     check every scene and template of the content folder, print one line per\n"
           "                      problem and a summary, and quit (status 1 when any is found)\n"
           "  --window-size WxH   open the window at W by H screen points (default: where it was last left)\n"
           "  --gles              draw with OpenGL ES 3.0, as phones do, instead of desktop OpenGL\n"
           "  --help              this text\n";
}

// A repeated option overwrites the earlier value. --help does not end the parse, so a bad argument
// after it still gives an error.
std::optional<std::string> CommandLine::parse(const std::vector<std::string>& args, CommandLine& out) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument and moves i onto it, so the loop does not read the value as an
        // option. With nothing left, i stays where it is.
        const auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size()) return std::nullopt;
            return args[++i];
        };
        if (a == "--headless") {
            out.headless = true;
        } else if (a == "--help" || a == "-h") {
            out.help = true;
        } else if (a == "--autoplay") {
            out.autoplay = true;
        } else if (a == "--autoplay-idle") {
            out.autoplayIdle = true;
        } else if (a == "--balance") {
            out.balance = true;
        } else if (a == "--check-content") {
            out.checkContent = true;
        } else if (a == "--gles") {
            out.gles = true;
        } else if (a == "--window-size") {
            const auto v = value();
            int width = 0, height = 0;
            char extra = 0;
            // The trailing %c catches leftovers: 1280x720 converts two items, as required, while
            // 1280x720p converts three and 1280 one, so both are refused.
            if (!v || std::sscanf(v->c_str(), "%dx%d%c", &width, &height, &extra) != 2 || width < kMinWindowWidth ||
                height < kMinWindowHeight || width > 16384 || height > 16384)
                return "--window-size needs WIDTHxHEIGHT, at least " + std::to_string(kMinWindowWidth) + "x" +
                       std::to_string(kMinWindowHeight) + ", got \"" + v.value_or("") + "\"";
            out.windowWidth = width;
            out.windowHeight = height;
        } else if (a == "--platform") {
            const auto v = value();
            if (!v || !platformNamed(*v)) return "--platform needs one of desktop, windows, android, iphone";
            out.platform = *v;
        } else if (a == "--scene" || a == "--data-dir" || a == "--content-dir" || a == "--frames" || a == "--delta" ||
                   a == "--screenshot") {
            const auto v = value();
            // An empty value has to be refused here: strtod would convert nothing, leave end at
            // the terminator and pass it off as 0.
            if (!v || v->empty()) return a + " needs a value";
            if (a == "--scene") out.scene = *v;
            if (a == "--data-dir") out.dataDir = *v;
            if (a == "--content-dir") out.contentDir = *v;
            if (a == "--screenshot") out.screenshot = *v;
            if (a == "--frames" || a == "--delta") {
                char* end = nullptr;
                const double number = std::strtod(v->c_str(), &end);
                // strtod stops at the first character it cannot use, so 1/60 ends at the slash and
                // is refused.
                if (*end != '\0' || number < 0) return a + " needs a non-negative number, got \"" + *v + "\"";
                if (a == "--frames") {
                    // The cast drops the fraction: 2.5 becomes 2 and differs, while 1e2 is 100 and
                    // passes.
                    if (number != static_cast<int>(number)) return "--frames needs a whole number, got \"" + *v + "\"";
                    out.frames = static_cast<int>(number);
                } else {
                    // The shared check above lets 0 through, which --frames accepts and a frame
                    // delta must not be.
                    if (number <= 0 || number > 0.1) return "--delta must lie in (0, 0.1], got \"" + *v + "\"";
                    out.frameDelta = static_cast<float>(number);
                }
            }
        } else {
            return "unknown option \"" + a + "\"";
        }
    }
    // Checked after the loop, so the order of the options does not matter. The next two rules
    // together also refuse --balance with --check-content, since one requires --autoplay and the
    // other forbids it.
    if (out.autoplay && out.autoplayIdle) return "--autoplay and --autoplay-idle exclude each other";
    if (out.balance && !out.autoplay) return "--balance needs --autoplay";
    if (out.checkContent && (out.autoplay || out.autoplayIdle)) return "--check-content plays nothing: leave out --autoplay";
    return std::nullopt;
}

// Builds the path without creating the folder. XDG_DATA_HOME=/data gives /data/reefguard; a
// relative value leaves the choice to HOME.
std::filesystem::path defaultDataDir() {
    // The user's own folder, never the working or the binary's one: an installed game's
    // folders are read-only. A relative XDG_DATA_HOME is ignored, as the XDG rules say.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return std::filesystem::path(xdg) / "reefguard";
    std::filesystem::path home;
    // An empty HOME counts as unset. getpwuid returns null when the user has no account entry,
    // hence the test before pw_dir is read.
    if (const char* variable = std::getenv("HOME"); variable && *variable) {
        home = variable;
    } else if (const passwd* account = getpwuid(getuid()); account && account->pw_dir && *account->pw_dir) {
        home = account->pw_dir;
    }
    if (!home.empty()) return home / ".local" / "share" / "reefguard";
    // The user id keeps the users of a shared temp directory apart: id 1000 gets reefguard-1000.
    return std::filesystem::temp_directory_path() / ("reefguard-" + std::to_string(getuid()));
}

}  // namespace host
