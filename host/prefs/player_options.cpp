/*
 * Moves the player's settings between a struct in memory and the integer preference store. Two
 * tables tie store keys to struct members, and loading and saving both walk them, so a setting
 * missing from the tables is neither read nor kept. Both directions clamp numbers to the table's
 * range, and the revision tells readers when to apply the values again.
 */
#include "host/prefs/player_options.h"

#include <algorithm>
#include <string>

#include "host/prefs/preference_store.h"
#include "host/util/log.h"

namespace host {
namespace {

struct IntKey {
    const char* key;
    int PlayerOptions::*field;
    int low;
    int high;
};
struct BoolKey {
    const char* key;
    bool PlayerOptions::*field;
};

constexpr IntKey kIntKeys[] = {
    {"Options.MusicVolume", &PlayerOptions::musicVolume, 0, 100},
    {"Options.EffectsVolume", &PlayerOptions::effectsVolume, 0, 100},
    {"Options.FrameCap", &PlayerOptions::frameCap, 0, 1000},
    {"Options.LookSensitivity", &PlayerOptions::lookSensitivity, 25, 300},
    {"Options.ControlSize", &PlayerOptions::controlSize, 60, 160},
    {"Options.WindowX", &PlayerOptions::windowX, -100000, 100000},
    {"Options.WindowY", &PlayerOptions::windowY, -100000, 100000},
    {"Options.WindowWidth", &PlayerOptions::windowWidth, 0, 100000},
    {"Options.WindowHeight", &PlayerOptions::windowHeight, 0, 100000},
};
constexpr BoolKey kBoolKeys[] = {
    {"Options.FullScreen", &PlayerOptions::fullScreen},
    {"Options.Vsync", &PlayerOptions::vsync},
    {"Options.InvertLook", &PlayerOptions::invertLook},
    {"Options.ControlsOnLeft", &PlayerOptions::controlsOnLeft},
};

}  // namespace

void PlayerOptionsKeeper::load(const PreferenceStore& store) {
    PlayerOptions loaded;
    for (const IntKey& k : kIntKeys) {
        // The fallback comes from a fresh struct, not from m_values, so loading after a key was
        // deleted brings back its default.
        const int stored = store.getInt(k.key, loaded.*k.field);
        const int clamped = std::clamp(stored, k.low, k.high);
        // A stored look sensitivity of 400 is used as 300; the store itself keeps 400, since
        // loading only reads.
        if (clamped != stored)
            log(std::string("Setting \"") + k.key + "\" is " + std::to_string(stored) + ", outside " +
                std::to_string(k.low) + ".." + std::to_string(k.high) + ": using " + std::to_string(clamped));
        loaded.*k.field = clamped;
    }
    for (const BoolKey& k : kBoolKeys) loaded.*k.field = store.getInt(k.key, loaded.*k.field ? 1 : 0) != 0;
    // Loading equal values again leaves the revision alone, so subsystems don't reapply them.
    if (loaded != m_values) {
        m_values = loaded;
        ++m_revision;
    }
}

void PlayerOptionsKeeper::set(const PlayerOptions& values, PreferenceStore& store) {
    if (values == m_values) return;
    for (const IntKey& k : kIntKeys) {
        const int v = std::clamp(values.*k.field, k.low, k.high);
        // Must run before m_values takes the new value. Absent keys are written even when
        // unchanged: on an empty store, changing vsync alone writes all 13.
        if (v != m_values.*k.field || !store.hasKey(k.key)) store.setInt(k.key, v);
        m_values.*k.field = v;
    }
    for (const BoolKey& k : kBoolKeys) {
        const bool v = values.*k.field;
        if (v != m_values.*k.field || !store.hasKey(k.key)) store.setInt(k.key, v ? 1 : 0);
        m_values.*k.field = v;
    }
    ++m_revision;
}

}  // namespace host
