#include "host/audio/audio_source.h"

namespace host {

void AudioSource::play() {
    m_playing = true;
    ++m_plays;
}

void AudioSource::stop() { m_playing = false; }

void AudioSource::playOneShot(const std::string& clipName, float volumeScale) {
    m_oneShots.push_back({clipName, volume * volumeScale});
}

void AudioSource::onFirstFrame() {
    if (playOnStart) play();
}

void AudioSource::describe(TypeBuilder<AudioSource>& t) {
    t.field("clip", &AudioSource::clip);
    t.field("volume", &AudioSource::volume);
    t.field("pitch", &AudioSource::pitch);
    t.field("loop", &AudioSource::loop);
    t.field("playOnStart", &AudioSource::playOnStart);
}

}  // namespace host
