#pragma once
// The player's own settings (sound, display, look, on-screen controls, the window's place),
// kept in the preference store under "Options." keys, apart from progress. Subsystems read
// values() and apply them again whenever revision() moves.

#include <cstdint>

namespace host {

class PreferenceStore;

struct PlayerOptions {
    int musicVolume = 60;    ///< percent, 0..100
    int effectsVolume = 100; ///< percent, 0..100
    bool fullScreen = false;
    bool vsync = true;
    int frameCap = 60;             ///< frames per second at most; 0: none
    int lookSensitivity = 100;     ///< percent of the look speed the content sets, 25..300
    bool invertLook = false;       ///< up on the look input looks down
    int controlSize = 100;         ///< percent of the on-screen controls' size, 60..160
    bool controlsOnLeft = false;   ///< fire buttons on the left, the stick on the right
    /// The window's place and size in screen points when it was last moved; width 0: never.
    int windowX = 0;
    int windowY = 0;
    int windowWidth = 0;
    int windowHeight = 0;

    bool operator==(const PlayerOptions&) const = default;
};

class PlayerOptionsKeeper {
public:
    /// Reads every key; an absent key keeps its default, a value out of range is clamped
    /// with one log line.
    void load(const PreferenceStore& store);
    [[nodiscard]] const PlayerOptions& values() const { return m_values; }
    /// Takes new values: writes the keys that changed (flushed with the store) and moves
    /// revision() when anything did.
    void set(const PlayerOptions& values, PreferenceStore& store);
    [[nodiscard]] std::uint64_t revision() const { return m_revision; }

private:
    PlayerOptions m_values;
    std::uint64_t m_revision = 1;
};

}  // namespace host
