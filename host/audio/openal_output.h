#pragma once
// The game's sound on the audio device: every AudioSource gets a device source that follows
// its clip, volume, pitch, loop and play/stop; one-shots sound on a small pool of extra
// sources; the global pause holds them all. Spatial sources sit at their object's place and
// the listener at the main camera. Each gain is the source's volume times the player's
// volume for its group (AudioSystem::groupGain); of the music that plays only the newest is heard (older music fades
// out under it and back when it stops), and the music dips while a ducking source plays.
// Without a device it stays silent, and the game runs exactly as with one.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "host/audio/audio_output.h"
#include "host/audio/mix.h"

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
    using Key = std::pair<std::uint32_t, std::uint32_t>;
    // Where a placed sound was last update, for its velocity.
    struct Motion {
        glm::vec3 last{0.0f};
        bool known = false;
    };
    struct Voice {
        unsigned id = 0;
        std::string clip;  // the clip bound to the device source
        int plays = 0;     // AudioSource::playCount already started
        std::size_t oneShots = 0;
        std::uint64_t startedAt = 0;  // when play() last took effect, in output starts
        bool startPending = false;    // starts once its gain and place are set
        float takeover = 1.0f;  // music: how far this one is heard against newer music
        Motion motion;
    };
    struct OneShotVoice {
        unsigned id = 0;
        std::uint64_t startedAt = 0;
        Key owner{};
        std::string clip;
        float volume = 0.0f;  // the source's volume times the shot's scale
        SoundGroup group = SoundGroup::Effects;
        Motion motion;
    };
    struct Clip {
        unsigned id = 0;  // 0: could not be read
        int channels = 0;
    };
    // A source met this update, with its voice (both live for the update only).
    struct Met {
        AudioSource* source;
        Voice* voice;
        SoundGroup group;
    };

    void follow(Services& services, AudioSource& source, Voice& voice, SoundGroup group, bool paused);
    void playOneShot(Services& services, const AudioSource& source, SoundGroup group, const std::string& clip,
                     float volume, bool paused);
    /// Gains and places of this update's sources and of the one-shots still sounding.
    void mix(Services& services, const std::vector<Met>& met, float seconds, bool paused);
    [[nodiscard]] float oneShotGain(Services& services, const OneShotVoice& voice) const;
    void placeListener(Services& services, float seconds);
    /// Places the device source at `source`'s object, or plays it the same everywhere.
    void place(unsigned id, const AudioSource& source, const std::string& clip, Motion& motion, float seconds);
    void applyPause(unsigned id, bool paused, bool shouldSound);
    /// Velocity from the last place; none at first, after a jump, or when no time passed.
    static glm::vec3 moved(Motion& motion, glm::vec3 now, float seconds);
    [[nodiscard]] SoundGroup groupOf(const AudioSource& source);
    /// The decoded clip, cached; id 0 (logged once) when it cannot be read.
    const Clip& clip(Services& services, const std::string& name);

    OpenAlOptions m_options;
    ALCdevice* m_device = nullptr;
    ALCcontext* m_context = nullptr;
    bool m_told = false;
    std::map<Key, Voice> m_voices;
    std::vector<OneShotVoice> m_oneShots;
    std::uint64_t m_starts = 0;
    std::map<std::string, Clip> m_clips;
    std::set<std::string> m_toldGroups;
    std::set<std::string> m_toldStereo;
    Motion m_listener;
    float m_duck = 1.0f;  // the music's gain under ducking sources
};

}  // namespace host
