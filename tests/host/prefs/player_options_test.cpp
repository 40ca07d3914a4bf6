// The player's settings as a run finds them in the save file: a value out of its range (a
// hand-edited file, an older build's) is clamped with one line naming it; the others load
// as stored.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/prefs/player_options.h"
#include "host/prefs/preference_store.h"
#include "host/testing/harness.h"

namespace {

namespace fs = std::filesystem;
using host::PlayerOptions;

struct Stored {
    const char* key;
    int stored;
    // A pointer to member lets one loop check whichever option the row is about.
    int PlayerOptions::*field;
    int loaded;
};

TEST(PlayerOptions, AStoredValueOutOfRangeIsClampedWithOneLine) {
    // Options clamped at both ends have a row for each: LookSensitivity 0 becomes 25 and 9000
    // becomes 300. ControlSize 161 is just one above its limit.
    const std::vector<Stored> cases = {
        {"Options.MusicVolume", 250, &PlayerOptions::musicVolume, 100},
        {"Options.EffectsVolume", -5, &PlayerOptions::effectsVolume, 0},
        {"Options.LookSensitivity", 0, &PlayerOptions::lookSensitivity, 25},
        {"Options.LookSensitivity", 9000, &PlayerOptions::lookSensitivity, 300},
        {"Options.ControlSize", 10, &PlayerOptions::controlSize, 60},
        {"Options.ControlSize", 161, &PlayerOptions::controlSize, 160},
        {"Options.FrameCap", -1, &PlayerOptions::frameCap, 0},
        {"Options.FrameCap", 100000, &PlayerOptions::frameCap, 1000},
        {"Options.WindowWidth", -40, &PlayerOptions::windowWidth, 0},
    };
    const fs::path dir = fs::temp_directory_path() / ("reefguard-options-" + std::to_string(::getpid()));
    for (const Stored& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + std::to_string(c.stored));
        // Each case needs an empty folder, because a bad value left by the case before would be
        // clamped too and add a second log line.
        fs::remove_all(dir);
        {
            // The inner scope closes this store before the harness starts on the same folder.
            auto store = host::openSqlitePreferenceStore(dir / "preferences.sqlite");
            store->setInt(c.key, c.stored);
            store->setInt("Options.Vsync", 0);
            // This write follows the case's own, so for MusicVolume it has to repeat the stored
            // value: a plain 35 would replace the 250 and leave nothing to clamp.
            store->setInt("Options.MusicVolume", c.key == std::string("Options.MusicVolume") ? c.stored : 35);
            ASSERT_TRUE(store->flush());
        }
        host::testing::HarnessOptions o;
        o.dataDir = dir;
        host::testing::Harness h(o);
        const PlayerOptions& v = h.runtime().playerOptions().values();
        EXPECT_EQ(v.*c.field, c.loaded);
        EXPECT_FALSE(v.vsync) << "a value in range loads as stored";
        if (c.field != &PlayerOptions::musicVolume) {
            EXPECT_EQ(v.musicVolume, 35);
        }
        std::vector<std::string> told;
        for (const std::string& line : h.log())
            if (line.find("\"Options.") != std::string::npos) told.push_back(line);
        // Exactly one line also shows that the in-range values are loaded silently. In the first
        // case it must contain "Options.MusicVolume" is 250, and using 100.
        ASSERT_EQ(told.size(), 1u);
        EXPECT_NE(told[0].find(std::string("\"") + c.key + "\" is " + std::to_string(c.stored)), std::string::npos)
            << told[0];
        EXPECT_NE(told[0].find("using " + std::to_string(c.loaded)), std::string::npos) << told[0];
    }
    fs::remove_all(dir);
}

}  // namespace
