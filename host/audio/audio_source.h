#pragma once
// A sound source on an object: a clip with volume, pitch and looping, and one-shots. It is
// heard from where its object is (or the same everywhere), in the player's music or effects
// volume.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/reflect/type_info.h"
#include "host/scene/component.h"

namespace host {

class AudioSource : public Component {
public:
    /// Sound file under content/ (WAV or OGG).
    std::string clip;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool playOnStart = false;
    /// Heard from its object's place, panned and fading with distance from the camera; the
    /// scene data switches it on for sources on world objects. Off, the sound is the same
    /// everywhere: music, UI clicks, result stings, and the sources code adds to UI objects.
    bool spatial = false;
    /// Metres from the listener within which a spatial source plays at full volume; beyond,
    /// it falls as referenceDistance / distance.
    float referenceDistance = 10.0f;
    /// Metres past which a spatial source falls no further.
    float maxDistance = 200.0f;
    /// "effects" or "music": which of the player's two volumes scales it. Of the music that
    /// plays, only the newest is heard.
    std::string group = "effects";
    /// While the clip plays, the music dips under it (the result stings).
    bool ducksMusic = false;

    /// Starts the clip from its beginning, even while it sounds.
    void play();
    void stop();
    /// Whether the clip or a one-shot still sounds. A clip that does not loop ends after its
    /// length at its pitch, a one-shot after its own; the global pause holds both. Sounds are
    /// counted in real time from the frame after they start, to the frame; a clip that
    /// cannot be read has nothing to play.
    [[nodiscard]] bool isPlaying() const { return m_clipPlaying || !m_sounding.empty(); }
    /// Whether the source's own clip (not a one-shot) still sounds.
    [[nodiscard]] bool isClipPlaying() const { return m_clipPlaying; }
    /// Plays `clipName` once over whatever plays, at volume × volumeScale.
    void playOneShot(const std::string& clipName, float volumeScale = 1.0f);
    void setPitch(float p) { pitch = p; }
    void setVolume(float v) { volume = v; }

    /// The one-shots started so far (clip and effective volume), newest last.
    struct OneShot {
        std::string clip;
        float volume;
    };
    [[nodiscard]] const std::vector<OneShot>& oneShots() const { return m_oneShots; }
    /// Times play() started the clip.
    [[nodiscard]] int playCount() const { return m_plays; }

    void onFirstFrame() override;
    /// Counts the playing sounds on (frame step 8).
    void onAnimate() override;
    void onDisabled() override;

    static void describe(TypeBuilder<AudioSource>& t);

    /// The device refuses a pitch of zero or below; this is as low as a sound goes.
    static constexpr float kLowestPitch = 0.01f;

private:
    // A sound being counted: seconds heard of how many (none: not measured yet).
    struct Sounding {
        std::string clip;
        float pitch;  // one-shots keep the pitch they started at
        std::uint64_t startFrame;
        double heard = 0.0;
        std::optional<double> length{};
        bool measured = false;
    };

    /// Advances `s` by this frame's sound time; false once it has ended.
    bool advance(Sounding& s, double seconds, bool loops);
    [[nodiscard]] std::uint64_t frameNow() const;

    bool m_clipPlaying = false;
    Sounding m_clipSound;
    std::vector<Sounding> m_sounding;  // one-shots still sounding
    int m_plays = 0;
    std::vector<OneShot> m_oneShots;
};

}  // namespace host
