/*
 * Keeps count of which sounds are still playing by adding up time, without asking the device.
 * play() and playOneShot() record a start frame, and onAnimate() then measures each sound once and
 * moves it on through advance() until its length is used up.
 */
#include "host/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "host/audio/audio_system.h"
#include "host/scene/services.h"
#include "host/time/clock.h"

namespace host {

std::uint64_t AudioSource::frameNow() const { return services().clock().frame(); }

void AudioSource::play() {
    m_clipPlaying = true;
    // A fresh record drops the heard time and the measured length, so a restart counts from zero
    // and a changed clip name takes effect here.
    m_clipSound = {clip, pitch, frameNow()};
    ++m_plays;
}

void AudioSource::stop() { m_clipPlaying = false; }

void AudioSource::playOneShot(const std::string& clipName, float volumeScale) {
    m_oneShots.push_back({clipName, volume * volumeScale});
    m_sounding.push_back({clipName, pitch, frameNow()});
}

void AudioSource::onFirstFrame() {
    if (playOnStart) play();
}

void AudioSource::onDisabled() {
    stop();
    m_sounding.clear();  // a source that is off reports nothing playing
}

void AudioSource::onAnimate() {
    if (!isPlaying()) return;
    AudioSystem& audio = services().audio();
    const double seconds = audio.globalPause() ? 0.0 : services().clock().realDeltaTime();
    const auto measure = [&](Sounding& s) {
        // A separate flag, since an empty length can also mean the clip was unreadable, which is
        // not worth asking again.
        if (s.measured) return;
        s.length = audio.clipSeconds(s.clip);
        s.measured = true;
    };
    if (m_clipPlaying) {
        measure(m_clipSound);
        m_clipSound.pitch = pitch;  // the clip follows its source's pitch as it plays
        m_clipPlaying = advance(m_clipSound, seconds, loop);
    }
    std::erase_if(m_sounding, [&](Sounding& s) {
        measure(s);
        return !advance(s, seconds, false);
    });
}

bool AudioSource::advance(Sounding& s, double seconds, bool loops) {
    const double length = s.length.value_or(0.0);
    if (!(length > 0.0)) return false;            // nothing to play
    if (frameNow() <= s.startFrame) return true;  // the output starts it at the end of this frame
    // At pitch 2 a 3 second clip ends after 1.5 seconds; the floor keeps a zero or negative pitch
    // from stalling the count or running it backwards.
    s.heard += seconds * std::max(s.pitch, kLowestPitch);
    if (loops) {
        // Carries the overshoot into the next round: 3.2 seconds heard of a 3 second loop becomes
        // 0.2.
        s.heard = std::fmod(s.heard, length);
        return true;
    }
    return s.heard < length;
}

void AudioSource::describe(TypeBuilder<AudioSource>& t) {
    t.field("clip", &AudioSource::clip);
    t.field("volume", &AudioSource::volume);
    t.field("pitch", &AudioSource::pitch);
    t.field("loop", &AudioSource::loop);
    t.field("playOnStart", &AudioSource::playOnStart);
    t.field("spatial", &AudioSource::spatial);
    t.field("referenceDistance", &AudioSource::referenceDistance);
    t.field("maxDistance", &AudioSource::maxDistance);
    t.field("group", &AudioSource::group);
    t.field("ducksMusic", &AudioSource::ducksMusic);
}

}  // namespace host
