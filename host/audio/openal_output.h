#pragma once
// The game's sound on the audio device: every AudioSource gets a device source that follows
// its clip, volume, pitch, loop and play/stop; one-shots sound on a small pool of extra
// sources; the global pause holds them all. Without a device it stays silent, and the game
// runs exactly as with one.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host/audio/audio_output.h"

#include <AL/alc.h>

namespace host {

class AudioSource;

struct OpenAlOptions {
    /// Empty: the system's default device.
    std::string deviceName;
    /// One-shots that can sound at once; a further one takes over the oldest.
    int oneShotVoices = 16;
};

class OpenAlOutput : public AudioOutput {
public:
    explicit OpenAlOutput(OpenAlOptions options = {});
    ~OpenAlOutput() override;
    OpenAlOutput(const OpenAlOutput&) = delete;
    OpenAlOutput& operator=(const OpenAlOutput&) = delete;

    void update(Services& services) override;

    /// No device opened: updates do nothing.
    [[nodiscard]] bool silent() const { return m_device == nullptr; }
    /// The device source that plays `source` (0 before its first update or when silent).
    [[nodiscard]] unsigned deviceSource(const AudioSource& source) const;
    /// The one-shot sources, oldest start first.
    [[nodiscard]] std::vector<unsigned> oneShotSources() const;

private:
    struct Voice {
        unsigned id = 0;
        std::string clip;  // the clip bound to the device source
        int plays = 0;     // AudioSource::playCount already started
        std::size_t oneShots = 0;
    };
    struct OneShotVoice {
        unsigned id = 0;
        std::uint64_t startedAt = 0;
    };
    using Key = std::pair<std::uint32_t, std::uint32_t>;

    void follow(Services& services, AudioSource& source, Voice& voice, bool paused);
    void playOneShot(Services& services, const std::string& clip, float volume, float pitch, bool paused);
    void applyPause(unsigned id, bool paused, bool shouldSound);
    /// The decoded clip, cached; 0 (logged once) when it cannot be read.
    unsigned buffer(Services& services, const std::string& clip);

    OpenAlOptions m_options;
    ALCdevice* m_device = nullptr;
    ALCcontext* m_context = nullptr;
    bool m_told = false;
    std::map<Key, Voice> m_voices;
    std::vector<OneShotVoice> m_oneShots;
    std::uint64_t m_starts = 0;
    std::map<std::string, unsigned> m_buffers;
};

}  // namespace host
