/*
 * Keeps one device source per AudioSource in step with it, once per update. An update places the
 * listener, follows the sources (settings, new plays, one-shots), drops the voices of sources that
 * are gone, then mixes: gain and place are set before a pending clip starts. One-shots borrow
 * voices from a fixed pool and remember their owner by key, so they can outlast it. One counter
 * numbers the starts and so decides both the newest music and the oldest one-shot. Sound calls act
 * on the current context, so update and the destructor make it current first.
 */
#include "host/audio/openal_output.h"

#include <AL/al.h>
#include <sndfile.h>

#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "host/audio/audio_source.h"
#include "host/audio/audio_system.h"
#include "host/data/content_path.h"
#include "host/scene/scene_object.h"
#include "host/scene/services.h"
#include "host/time/clock.h"
#include "host/util/log.h"

namespace host {

namespace {

// Faster than this between two updates is a jump (a respawn, a camera cut), not a motion: as a
// velocity it would bend the pitch of everything for a frame.
constexpr float kFastestMetresPerSecond = 60.0f;

ALint stateOf(ALuint id) {
    ALint state = AL_INITIAL;
    alGetSourcei(id, AL_SOURCE_STATE, &state);
    return state;
}

// The scene is left-handed (+x right, +y up, +z forward); the device's space is right-handed
// with the listener looking down its -z. Mirroring z maps one onto the other.
glm::vec3 toDevice(glm::vec3 v) { return {v.x, v.y, -v.z}; }

void setSource3(ALuint id, ALenum what, glm::vec3 v) {
    const glm::vec3 d = toDevice(v);
    alSource3f(id, what, d.x, d.y, d.z);
}

// Never passes the goal: 0.9 towards 1.0 by 0.2 gives 1.0. The step must not be negative.
float approach(float from, float to, float step) {
    return from < to ? std::min(from + step, to) : std::max(from - step, to);
}

}  // namespace

// A failure at any stage leaves m_device null, the one sign that update and the destructor check
// before they touch the device.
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
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    // At least one voice is made even for a count of 0, since playOneShot relies on the pool not
    // being empty.
    m_oneShots.resize(static_cast<std::size_t>(std::max(m_options.oneShotVoices, 1)));
    for (OneShotVoice& v : m_oneShots) alGenSources(1, &v.id);
}

// Sources go before buffers, because a buffer still bound to a source cannot be deleted, and the
// context is released before it is destroyed.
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
    for (auto& [name, c] : m_clips)
        if (c.id) alDeleteBuffers(1, &c.id);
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
    // Fades and motion stand still in the global pause, as the sound does.
    const float seconds = paused ? 0.0f : services.clock().realDeltaTime();
    placeListener(services, seconds);

    // Every source of the loaded scenes, followed; sources that are gone fall silent.
    std::vector<Met> met;
    // Voices whose key is not met in this pass are removed below. The generation is part of the
    // key, so another source in the same slot gets its own voice.
    std::set<Key> seen;
    services.forEachObject([&](SceneObject& object) {
        for (AudioSource* source : object.getComponents<AudioSource>()) {
            const Key key{source->slotIndex(), source->slotGeneration()};
            seen.insert(key);
            auto [it, added] = m_voices.try_emplace(key);
            if (added) alGenSources(1, &it->second.id);
            const SoundGroup group = groupOf(*source);
            follow(services, *source, it->second, group, paused);
            // The voice pointer holds for the whole update: map nodes do not move on insertion,
            // and the sweep below erases only voices that were not met.
            met.push_back({source, &it->second, group});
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
    mix(services, met, seconds, paused);
    for (OneShotVoice& v : m_oneShots) applyPause(v.id, paused, true);
}

// Detects plays by comparing counts, so several plays between two updates become a single start.
// The clip itself starts later in mix(), while one-shots start right here.
void OpenAlOutput::follow(Services& services, AudioSource& source, Voice& voice, SoundGroup group, bool paused) {
    alSourcef(voice.id, AL_PITCH, std::max(source.pitch, AudioSource::kLowestPitch));
    alSourcei(voice.id, AL_LOOPING, source.loop ? AL_TRUE : AL_FALSE);

    // A new play() starts the clip from its beginning, even while it sounds; it starts in
    // mix(), once its gain and place are set.
    if (source.playCount() != voice.plays) {
        voice.plays = source.playCount();
        // OpenAL refuses a new buffer on a playing or paused source, so the stop must come before
        // the binding.
        alSourceStop(voice.id);
        if (voice.clip != source.clip) {
            alSourcei(voice.id, AL_BUFFER, static_cast<ALint>(clip(services, source.clip).id));
            voice.clip = source.clip;
        }
        // A play() that was stopped again before this update changes the count but leaves nothing
        // to start, and neither does a clip with id 0.
        voice.startPending = source.isClipPlaying() && !voice.clip.empty() && clip(services, voice.clip).id;
        if (voice.startPending) voice.startedAt = ++m_starts;
    } else if (!source.isClipPlaying()) {
        alSourceStop(voice.id);
        voice.startPending = false;
    }

    // voice.oneShots counts the entries already handled: with 3 entries and a count of 1, entries
    // 1 and 2 play now. A shot whose clip cannot be read counts as handled too.
    const auto& shots = source.oneShots();
    for (; voice.oneShots < shots.size(); ++voice.oneShots)
        playOneShot(services, source, group, shots[voice.oneShots].clip, shots[voice.oneShots].volume, paused);
}

void OpenAlOutput::mix(Services& services, const std::vector<Met>& met, float seconds, bool paused) {
    const AudioSystem& audio = services.audio();

    // Of the music that plays, the newest is heard; a ducking source anywhere dips it.
    const Voice* newest = nullptr;
    bool musicHeard = false;
    bool ducking = false;
    for (const Met& m : met) {
        if (!m.source->isClipPlaying()) continue;
        ducking = ducking || m.source->ducksMusic;
        if (m.group != SoundGroup::Music) continue;
        if (!newest || m.voice->startedAt > newest->startedAt) newest = m.voice;
        // A pending voice does not count as heard, so music that restarts with no other music
        // sounding begins at full share.
        musicHeard = musicHeard || (!m.voice->startPending && m.voice->takeover > 0.0f);
    }
    // The dip covers 0.75 of gain, so 0.03 seconds lower it by 0.03 * 0.75 / 0.15 = 0.15, and 0.15
    // seconds complete it. The way back takes 0.8 seconds for the same 0.75.
    m_duck = ducking ? approach(m_duck, kDuckedMusic, seconds * (1.0f - kDuckedMusic) / kDuckSeconds)
                     : approach(m_duck, 1.0f, seconds * (1.0f - kDuckedMusic) / kUnduckSeconds);

    std::map<Key, const AudioSource*> owners;
    for (const Met& m : met) {
        Voice& v = *m.voice;
        float gain = std::max(m.source->volume, 0.0f) * audio.groupGain(m.group);
        if (m.group == SoundGroup::Music) {
            // New music fades in over music that is heard; the first music starts at once.
            if (v.startPending) v.takeover = musicHeard ? 0.0f : 1.0f;
            // The shares move by seconds / 1.5: after 0.3 seconds the new music is at 0.2 and the
            // one before it has gone from 1 to 0.8. Once the newest stops, the next newest still
            // playing climbs back.
            v.takeover = approach(v.takeover, &v == newest ? 1.0f : 0.0f, seconds / kMusicTakeoverSeconds);
            gain *= v.takeover * m_duck;
        }
        alSourcef(v.id, AL_GAIN, gain);
        place(v.id, *m.source, v.clip, v.motion, seconds);
        if (v.startPending) alSourcePlay(v.id);
        v.startPending = false;
        applyPause(v.id, paused, m.source->isClipPlaying());
        owners.emplace(Key{m.source->slotIndex(), m.source->slotGeneration()}, m.source);
    }

    for (OneShotVoice& v : m_oneShots) {
        const ALint state = stateOf(v.id);
        if (state != AL_PLAYING && state != AL_PAUSED) continue;
        alSourcef(v.id, AL_GAIN, oneShotGain(services, v));
        // A shot goes along with its source while that lives, and stays where it was after.
        if (auto it = owners.find(v.owner); it != owners.end()) place(v.id, *it->second, v.clip, v.motion, seconds);
    }
}

// A music one-shot dips under ducking sources but takes no part in the takeover between music
// sources.
float OpenAlOutput::oneShotGain(Services& services, const OneShotVoice& voice) const {
    const float gain = voice.volume * services.audio().groupGain(voice.group);
    return voice.group == SoundGroup::Music ? gain * m_duck : gain;
}

void OpenAlOutput::playOneShot(Services& services, const AudioSource& source, SoundGroup group,
                               const std::string& name, float volume, bool paused) {
    const Clip& data = clip(services, name);
    if (!data.id) return;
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
    v.owner = {source.slotIndex(), source.slotGeneration()};
    v.clip = name;
    v.volume = std::max(volume, 0.0f);
    v.group = group;
    // Forgets the previous shot's place; otherwise the way to the new one would count as motion.
    v.motion = {};
    alSourcei(v.id, AL_BUFFER, static_cast<ALint>(data.id));
    alSourcef(v.id, AL_GAIN, oneShotGain(services, v));
    alSourcef(v.id, AL_PITCH, std::max(source.pitch, AudioSource::kLowestPitch));
    alSourcei(v.id, AL_LOOPING, AL_FALSE);
    place(v.id, source, name, v.motion, 0.0f);
    alSourcePlay(v.id);
    // Started and then paused, the voice is not taken for a free one, and applyPause can resume it
    // later.
    if (paused) alSourcePause(v.id);
    v.startedAt = ++m_starts;
}

void OpenAlOutput::placeListener(Services& services, float seconds) {
    // Without a camera the listener stands unrotated at the origin; glm's quaternion constructor
    // takes w first.
    glm::vec3 at{0.0f};
    glm::quat turn{1.0f, 0.0f, 0.0f, 0.0f};
    // The renderer's camera: the first active object tagged "MainCamera".
    if (const SceneObject* camera = services.findWithTag("MainCamera")) {
        at = camera->transform().position();
        turn = camera->transform().rotation();
    }
    const glm::vec3 p = toDevice(at);
    const glm::vec3 v = toDevice(moved(m_listener, at, seconds));
    const glm::vec3 forward = toDevice(turn * glm::vec3(0.0f, 0.0f, 1.0f));
    const glm::vec3 up = toDevice(turn * glm::vec3(0.0f, 1.0f, 0.0f));
    const float orientation[6] = {forward.x, forward.y, forward.z, up.x, up.y, up.z};
    alListener3f(AL_POSITION, p.x, p.y, p.z);
    alListener3f(AL_VELOCITY, v.x, v.y, v.z);
    alListenerfv(AL_ORIENTATION, orientation);
}

void OpenAlOutput::place(unsigned id, const AudioSource& source, const std::string& clipName, Motion& motion,
                         float seconds) {
    const auto known = m_clips.find(clipName);
    const bool stereo = known != m_clips.end() && known->second.channels > 1;
    if (source.spatial && stereo && m_toldStereo.insert(clipName).second)
        log("Sound clip " + clipName + " is stereo and cannot be placed: it plays the same everywhere");
    if (!source.spatial || stereo) {
        // At distance 0 from the listener the sound keeps its gain wherever the camera goes.
        // Forgetting the motion gives a zero velocity first if the source turns spatial later.
        alSourcei(id, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(id, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSource3f(id, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
        motion.known = false;
        return;
    }
    const glm::vec3 at = source.object().transform().position();
    // The reference stays above zero and the maximum never falls below it: a reference of 5 with
    // maxDistance 2 gives 5 for both.
    const float reference = std::max(source.referenceDistance, 0.01f);
    alSourcei(id, AL_SOURCE_RELATIVE, AL_FALSE);
    setSource3(id, AL_POSITION, at);
    setSource3(id, AL_VELOCITY, moved(motion, at, seconds));
    alSourcef(id, AL_REFERENCE_DISTANCE, reference);
    alSourcef(id, AL_MAX_DISTANCE, std::max(source.maxDistance, reference));
}

// Half a metre in 0.02 seconds is 25 metres per second and is kept; 3 metres in that time is 150,
// past the limit, and gives zero. The place is stored even when no time passed, so moves made
// during the pause cause no burst afterwards.
glm::vec3 OpenAlOutput::moved(Motion& motion, glm::vec3 now, float seconds) {
    glm::vec3 velocity{0.0f};
    if (motion.known && seconds > 0.0f) {
        velocity = (now - motion.last) / seconds;
        if (glm::length(velocity) > kFastestMetresPerSecond) velocity = glm::vec3(0.0f);
    }
    motion.last = now;
    motion.known = true;
    return velocity;
}

// Goes by the device's own state, so repeated calls change nothing and a sound that has already
// ended is not revived when the pause ends.
void OpenAlOutput::applyPause(unsigned id, bool paused, bool shouldSound) {
    const ALint state = stateOf(id);
    if (paused && state == AL_PLAYING) alSourcePause(id);
    if (!paused && shouldSound && state == AL_PAUSED) alSourcePlay(id);
}

SoundGroup OpenAlOutput::groupOf(const AudioSource& source) {
    if (const auto group = soundGroupNamed(source.group)) return *group;
    // insert tells whether the text is new, so each unknown group name is logged once, not at
    // every update.
    if (m_toldGroups.insert(source.group).second)
        log("AudioSource on " + source.object().path() + ": group \"" + source.group +
            "\" is neither \"music\" nor \"effects\"; it plays as effects");
    return SoundGroup::Effects;
}

const OpenAlOutput::Clip& OpenAlOutput::clip(Services& services, const std::string& name) {
    static const Clip kNone{};
    if (name.empty()) return kNone;
    if (auto it = m_clips.find(name); it != m_clips.end()) return it->second;
    // The entry exists before anything can fail: a failed load leaves id 0 in the map, and later
    // calls return that without opening the file or logging again.
    Clip& c = m_clips[name];

    std::string why;
    const auto inside = pathInside(services.contentDir(), name, &why);
    if (!inside) {
        log("Sound clip " + name + " is refused: " + why);
        return c;
    }
    const std::string path = inside->string();
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        log("Sound clip " + name + " could not be read: " + sf_strerror(nullptr));
        return c;
    }
    if (info.channels < 1 || info.channels > 2 || info.frames <= 0) {
        log("Sound clip " + name + " is not mono or stereo sound");
        sf_close(file);
        return c;
    }
    // Samples are interleaved, so 1000 stereo frames need 2000 shorts. The upload is sized by the
    // frames actually read, which can be fewer than the header states.
    std::vector<short> samples(static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels));
    const sf_count_t frames = sf_readf_short(file, samples.data(), info.frames);
    sf_close(file);
    alGenBuffers(1, &c.id);
    alBufferData(c.id, info.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, samples.data(),
                 static_cast<ALsizei>(frames * info.channels * static_cast<sf_count_t>(sizeof(short))),
                 info.samplerate);
    c.channels = info.channels;
    return c;
}

unsigned OpenAlOutput::deviceSource(const AudioSource& source) const {
    auto it = m_voices.find({source.slotIndex(), source.slotGeneration()});
    return it == m_voices.end() ? 0 : it->second.id;
}

// Sorts a copy, so the pool keeps its order; voices that have never started carry 0 and come
// first.
std::vector<unsigned> OpenAlOutput::oneShotSources() const {
    std::vector<OneShotVoice> sorted = m_oneShots;
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.startedAt < b.startedAt; });
    std::vector<unsigned> ids;
    for (const OneShotVoice& v : sorted) ids.push_back(v.id);
    return ids;
}

}  // namespace host
