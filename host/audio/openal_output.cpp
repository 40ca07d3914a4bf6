#include "host/audio/openal_output.h"

#include <AL/al.h>
#include <sndfile.h>

#include <algorithm>
#include <set>

#include "host/audio/audio_source.h"
#include "host/audio/audio_system.h"
#include "host/data/content_path.h"
#include "host/scene/scene_object.h"
#include "host/scene/services.h"
#include "host/util/log.h"

namespace host {

namespace {

ALint stateOf(ALuint id) {
    ALint state = AL_INITIAL;
    alGetSourcei(id, AL_SOURCE_STATE, &state);
    return state;
}

}  // namespace

OpenAlOutput::OpenAlOutput(OpenAlOptions options) : m_options(std::move(options)) {
    m_device = alcOpenDevice(m_options.deviceName.empty() ? nullptr : m_options.deviceName.c_str());
    if (!m_device) return;
    m_context = alcCreateContext(m_device, nullptr);
    if (!m_context || !alcMakeContextCurrent(m_context)) {
        if (m_context) alcDestroyContext(m_context);
        alcCloseDevice(m_device);
        m_context = nullptr;
        m_device = nullptr;
        return;
    }
    m_oneShots.resize(static_cast<std::size_t>(std::max(m_options.oneShotVoices, 1)));
    for (OneShotVoice& v : m_oneShots) alGenSources(1, &v.id);
}

OpenAlOutput::~OpenAlOutput() {
    if (!m_device) return;
    alcMakeContextCurrent(m_context);
    for (auto& [key, voice] : m_voices) {
        alSourceStop(voice.id);
        alDeleteSources(1, &voice.id);
    }
    for (OneShotVoice& v : m_oneShots) {
        alSourceStop(v.id);
        alDeleteSources(1, &v.id);
    }
    for (auto& [clip, id] : m_buffers)
        if (id) alDeleteBuffers(1, &id);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(m_context);
    alcCloseDevice(m_device);
}

void OpenAlOutput::update(Services& services) {
    if (!m_device) {
        if (!m_told) log("No sound device could be opened: the game plays without sound");
        m_told = true;
        return;
    }
    alcMakeContextCurrent(m_context);
    const bool paused = services.audio().globalPause();

    // Every source of the loaded scenes, followed; sources that are gone fall silent.
    std::set<Key> seen;
    services.forEachObject([&](SceneObject& object) {
        for (AudioSource* source : object.getComponents<AudioSource>()) {
            const Key key{source->slotIndex(), source->slotGeneration()};
            seen.insert(key);
            auto [it, added] = m_voices.try_emplace(key);
            if (added) alGenSources(1, &it->second.id);
            follow(services, *source, it->second, paused);
        }
    });
    for (auto it = m_voices.begin(); it != m_voices.end();) {
        if (seen.count(it->first)) {
            ++it;
            continue;
        }
        alSourceStop(it->second.id);
        alDeleteSources(1, &it->second.id);
        it = m_voices.erase(it);
    }
    for (OneShotVoice& v : m_oneShots) applyPause(v.id, paused, true);
}

void OpenAlOutput::follow(Services& services, AudioSource& source, Voice& voice, bool paused) {
    alSourcef(voice.id, AL_GAIN, std::max(source.volume, 0.0f));
    alSourcef(voice.id, AL_PITCH, std::max(source.pitch, AudioSource::kLowestPitch));
    alSourcei(voice.id, AL_LOOPING, source.loop ? AL_TRUE : AL_FALSE);

    // A new play() starts the clip from its beginning, even while it sounds.
    if (source.playCount() != voice.plays) {
        voice.plays = source.playCount();
        alSourceStop(voice.id);
        if (voice.clip != source.clip) {
            alSourcei(voice.id, AL_BUFFER, static_cast<ALint>(buffer(services, source.clip)));
            voice.clip = source.clip;
        }
        if (source.isClipPlaying() && !voice.clip.empty() && buffer(services, voice.clip)) alSourcePlay(voice.id);
    } else if (!source.isClipPlaying()) {
        alSourceStop(voice.id);
    }
    applyPause(voice.id, paused, source.isClipPlaying());

    const auto& shots = source.oneShots();
    for (; voice.oneShots < shots.size(); ++voice.oneShots)
        playOneShot(services, shots[voice.oneShots].clip, shots[voice.oneShots].volume, source.pitch, paused);
}

void OpenAlOutput::playOneShot(Services& services, const std::string& clip, float volume, float pitch, bool paused) {
    const ALuint data = buffer(services, clip);
    if (!data) return;
    // A free voice if there is one, else the one that started longest ago.
    auto free = std::find_if(m_oneShots.begin(), m_oneShots.end(), [](const OneShotVoice& v) {
        const ALint s = stateOf(v.id);
        return s == AL_INITIAL || s == AL_STOPPED;
    });
    if (free == m_oneShots.end())
        free = std::min_element(m_oneShots.begin(), m_oneShots.end(),
                                [](const OneShotVoice& a, const OneShotVoice& b) { return a.startedAt < b.startedAt; });
    OneShotVoice& v = *free;
    alSourceStop(v.id);
    alSourcei(v.id, AL_BUFFER, static_cast<ALint>(data));
    alSourcef(v.id, AL_GAIN, std::max(volume, 0.0f));
    alSourcef(v.id, AL_PITCH, std::max(pitch, AudioSource::kLowestPitch));
    alSourcei(v.id, AL_LOOPING, AL_FALSE);
    alSourcePlay(v.id);
    if (paused) alSourcePause(v.id);
    v.startedAt = ++m_starts;
}

void OpenAlOutput::applyPause(unsigned id, bool paused, bool shouldSound) {
    const ALint state = stateOf(id);
    if (paused && state == AL_PLAYING) alSourcePause(id);
    if (!paused && shouldSound && state == AL_PAUSED) alSourcePlay(id);
}

unsigned OpenAlOutput::buffer(Services& services, const std::string& clip) {
    if (clip.empty()) return 0;
    if (auto it = m_buffers.find(clip); it != m_buffers.end()) return it->second;
    unsigned& id = m_buffers[clip];

    std::string why;
    const auto inside = pathInside(services.contentDir(), clip, &why);
    if (!inside) {
        log("Sound clip " + clip + " is refused: " + why);
        return id;
    }
    const std::string path = inside->string();
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        log("Sound clip " + clip + " could not be read: " + sf_strerror(nullptr));
        return id;
    }
    if (info.channels < 1 || info.channels > 2 || info.frames <= 0) {
        log("Sound clip " + clip + " is not mono or stereo sound");
        sf_close(file);
        return id;
    }
    std::vector<short> samples(static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels));
    const sf_count_t frames = sf_readf_short(file, samples.data(), info.frames);
    sf_close(file);
    alGenBuffers(1, &id);
    alBufferData(id, info.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, samples.data(),
                 static_cast<ALsizei>(frames * info.channels * static_cast<sf_count_t>(sizeof(short))),
                 info.samplerate);
    return id;
}

unsigned OpenAlOutput::deviceSource(const AudioSource& source) const {
    auto it = m_voices.find({source.slotIndex(), source.slotGeneration()});
    return it == m_voices.end() ? 0 : it->second.id;
}

std::vector<unsigned> OpenAlOutput::oneShotSources() const {
    std::vector<OneShotVoice> sorted = m_oneShots;
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.startedAt < b.startedAt; });
    std::vector<unsigned> ids;
    for (const OneShotVoice& v : sorted) ids.push_back(v.id);
    return ids;
}

}  // namespace host
