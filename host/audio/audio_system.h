#pragma once
// The game's sound as a whole: the global pause, and how long each clip plays.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace host {

class AudioSystem {
public:
    /// Clips are files under `contentDir`.
    explicit AudioSystem(std::filesystem::path contentDir = {}) : m_contentDir(std::move(contentDir)) {}

    /// Pauses every playing sound of the game until switched off again.
    void setGlobalPause(bool paused) { m_paused = paused; }
    [[nodiscard]] bool globalPause() const { return m_paused; }

    /// Seconds the clip lasts at pitch 1, read once from its file's header; none when it is
    /// outside the content folder or no mono or stereo sound (the output logs why).
    [[nodiscard]] std::optional<double> clipSeconds(const std::string& clip);

private:
    std::filesystem::path m_contentDir;
    bool m_paused = false;
    std::map<std::string, std::optional<double>> m_lengths;
};

}  // namespace host
