/*
 * Holds the music and effects gains and looks up clip lengths, reading each file's header through
 * libsndfile at most once.
 */
#include "host/audio/audio_system.h"

#include <sndfile.h>

#include <algorithm>

#include "host/data/content_path.h"

namespace host {

void AudioSystem::setGroupVolumes(int musicPercent, int effectsPercent) {
    m_musicGain = static_cast<float>(std::clamp(musicPercent, 0, 100)) / 100.0f;
    m_effectsGain = static_cast<float>(std::clamp(effectsPercent, 0, 100)) / 100.0f;
}

std::optional<double> AudioSystem::clipSeconds(const std::string& clip) {
    if (clip.empty()) return std::nullopt;
    // The entry starts out empty and stays so on every failing return below, so a bad clip is
    // remembered too and its file is not tried again.
    auto [it, added] = m_lengths.try_emplace(clip);
    if (!added) return it->second;
    const auto inside = pathInside(m_contentDir, clip);
    if (!inside) return std::nullopt;
    SF_INFO info{};
    SNDFILE* file = sf_open(inside->c_str(), SFM_READ, &info);
    if (!file) return std::nullopt;
    sf_close(file);
    // What the output would refuse to play has no length either.
    if (info.channels < 1 || info.channels > 2 || info.frames <= 0 || info.samplerate <= 0) return std::nullopt;
    // The cast keeps the fraction: 66150 frames at 44100 a second give 1.5, not 1.
    it->second = static_cast<double>(info.frames) / info.samplerate;
    return it->second;
}

}  // namespace host
