#pragma once
// The game's sound as a whole: the global pause, the player's music and effects volumes, and
// how long each clip plays.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "host/audio/mix.h"

namespace host {

class AudioSystem {
public:
    /// Clips are files under `contentDir`.
    explicit AudioSystem(std::filesystem::path contentDir = {}) : m_contentDir(std::move(contentDir)) {}

    /// Pauses every playing sound of the game until switched off again.
    void setGlobalPause(bool paused) { m_paused = paused; }
    [[nodiscard]] bool globalPause() const { return m_paused; }

    /// The player's volumes in percent (clamped to 0..100); the output scales every source by
    /// its group's at once. Whoever applies the player's options sets them; 100 until then.
    void setGroupVolumes(int musicPercent, int effectsPercent);
    /// The group's volume as a gain, 0..1.
    [[nodiscard]] float groupGain(SoundGroup group) const {
        return group == SoundGroup::Music ? m_musicGain : m_effectsGain;
    }

    /// Seconds the clip lasts at pitch 1, read once from its file's header; none when it is
    /// outside the content folder or no mono or stereo sound (the output logs why).
    [[nodiscard]] std::optional<double> clipSeconds(const std::string& clip);

private:
    std::filesystem::path m_contentDir;
    bool m_paused = false;
    float m_musicGain = 1.0f;
    float m_effectsGain = 1.0f;
    std::map<std::string, std::optional<double>> m_lengths;
};

}  // namespace host
