#pragma once
// A sound source on an object: a clip with volume, pitch and looping, and one-shots.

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

    void play();
    void stop();
    [[nodiscard]] bool isPlaying() const { return m_playing; }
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
    void onDisabled() override { stop(); }

    static void describe(TypeBuilder<AudioSource>& t);

private:
    bool m_playing = false;
    int m_plays = 0;
    std::vector<OneShot> m_oneShots;
};

}  // namespace host
