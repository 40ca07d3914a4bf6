#pragma once
// The game's sound as a whole: the global pause.

namespace host {

class AudioSystem {
public:
    /// Pauses every playing sound of the game until switched off again.
    void setGlobalPause(bool paused) { m_paused = paused; }
    [[nodiscard]] bool globalPause() const { return m_paused; }

private:
    bool m_paused = false;
};

}  // namespace host
