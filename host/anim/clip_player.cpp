/*
 * Keeps a playback state per clip name and once a frame turns those states into one blended pose.
 * play, crossFade, setSpeed and stop edit m_states, and queue appends to a per-layer list; the
 * result shows at the next onAnimate, which moves time and weight, starts queued clips on quiet
 * layers and then calls applyPoses. Starting a clip affects the others of its layer and leaves the
 * remaining layers alone.
 */
#include "host/anim/clip_player.h"

#include <algorithm>
#include <cmath>

#include "host/scene/scene_object.h"
#include "host/scene/services.h"
#include "host/scene/transform.h"
#include "host/time/clock.h"
#include "host/util/log.h"

namespace host {

const AnimationClip* ClipPlayer::find(std::string_view name) const {
    for (const AnimationClip& c : clips)
        if (c.name == name) return &c;
    return nullptr;
}

const AnimationClip* ClipPlayer::lookUp(const std::string& name) {
    const AnimationClip* clip = find(name);
    if (!clip && m_unknownNamesLogged.insert(name).second)
        log("ClipPlayer on " + object().path() + ": no clip \"" + name + "\"");
    return clip;
}

ClipPlayer::State& ClipPlayer::state(const std::string& name) { return m_states[name]; }

// Reads s.speed, so a negative speed has to be set before the start: given afterwards to a
// non-looping clip still at 0, the next step lands below 0 and ends it at once.
void ClipPlayer::start(const AnimationClip& clip, State& s) {
    s.time = s.speed < 0.0f ? clip.length : 0.0f;
    s.playing = true;
}

void ClipPlayer::play(const std::string& name) {
    const AnimationClip* clip = lookUp(name);
    if (!clip) return;
    for (const AnimationClip& other : clips)
        if (other.layer == clip->layer && other.name != name) m_states[other.name].playing = false;
    State& s = state(name);
    start(*clip, s);
    // Equal weights and a zero rate also cancel a fade that an earlier crossFade left running on
    // this clip.
    s.weight = s.targetWeight = 1.0f;
    s.fadePerSecond = 0.0f;
}

void ClipPlayer::crossFade(const std::string& name, float seconds) {
    const AnimationClip* clip = lookUp(name);
    if (!clip) return;
    if (seconds <= 0.0f) return play(name);
    // Weight per second: a fade of 0.5 s gives a rate of 2, so a 0.1 s frame moves the weight by
    // 0.2.
    const float rate = 1.0f / seconds;
    for (const AnimationClip& other : clips) {
        if (other.layer != clip->layer || other.name == name) continue;
        State& o = m_states[other.name];
        if (!o.playing) continue;
        o.targetWeight = 0.0f;
        o.fadePerSecond = rate;
    }
    State& s = state(name);
    // A clip caught while fading out keeps its weight as well as its time, so it climbs back from,
    // say, 0.4 without a jump.
    if (!s.playing) {
        start(*clip, s);
        s.weight = 0.0f;
    }
    s.targetWeight = 1.0f;
    s.fadePerSecond = rate;
}

void ClipPlayer::queue(const std::string& name) {
    const AnimationClip* clip = lookUp(name);
    if (!clip) return;
    m_queued[clip->layer].push_back(name);
}

void ClipPlayer::stop() {
    for (auto& [name, s] : m_states) s.playing = false;
    m_queued.clear();
}

void ClipPlayer::setSpeed(const std::string& name, float speed) {
    if (lookUp(name)) state(name).speed = speed;
}

float ClipPlayer::speed(std::string_view name) const {
    auto it = m_states.find(name);
    return it == m_states.end() ? 1.0f : it->second.speed;
}

bool ClipPlayer::isPlaying(std::string_view name) const {
    auto it = m_states.find(name);
    return it != m_states.end() && it->second.playing;
}

bool ClipPlayer::isPlaying() const {
    return std::any_of(m_states.begin(), m_states.end(), [](const auto& e) { return e.second.playing; });
}

float ClipPlayer::time(std::string_view name) const {
    auto it = m_states.find(name);
    return it == m_states.end() ? 0.0f : it->second.time;
}

float ClipPlayer::weight(std::string_view name) const {
    auto it = m_states.find(name);
    return it == m_states.end() || !it->second.playing ? 0.0f : it->second.weight;
}

void ClipPlayer::onFirstFrame() {
    if (!playOnStart.empty()) play(playOnStart);
}

void ClipPlayer::onAnimate() {
    const float dt = services().clock().deltaTime();
    // Cleared before the clips move, so the last pose of a clip that ended in the previous frame
    // is not applied again.
    for (auto& [name, s] : m_states) s.endedThisFrame = false;
    for (const AnimationClip& clip : clips) {
        auto it = m_states.find(clip.name);
        if (it == m_states.end() || !it->second.playing) continue;
        State& s = it->second;
        s.time += dt * s.speed;
        if (clip.loop) {
            // With length 2, 1.9 + 0.3 = 2.2 wraps to 0.2. Backwards, 0.1 - 0.3 = -0.2 stays
            // negative through fmod and needs the added length, giving 1.8.
            s.time = std::fmod(s.time, clip.length);
            if (s.time < 0.0f) s.time += clip.length;
        } else if (s.time >= clip.length || s.time <= 0.0f) {
            // Hold the last pose this frame, then the clip is over.
            s.time = std::clamp(s.time, 0.0f, clip.length);
            // A clip that did not move, because the frame time or its speed is 0, may sit at time
            // 0 without having finished, so it stays playing.
            if (dt * s.speed != 0.0f) {
                s.playing = false;
                s.endedThisFrame = true;
            }
        }
        if (s.fadePerSecond > 0.0f) {
            const float step = s.fadePerSecond * dt;
            // min and max stop at the target, so a fade-out reaches exactly 0 and the equality
            // test below can end the clip.
            s.weight = s.weight < s.targetWeight ? std::min(s.targetWeight, s.weight + step)
                                                 : std::max(s.targetWeight, s.weight - step);
        } else {
            s.weight = s.targetWeight;
        }
        if (s.targetWeight == 0.0f && s.weight == 0.0f) s.playing = false;
    }
    // Queued clips start once their layer has gone quiet.
    for (auto& [layer, names] : m_queued) {
        if (names.empty()) continue;
        // A looping clip keeps its layer busy until it is stopped or faded out.
        const bool busy = std::any_of(clips.begin(), clips.end(), [&, layer = layer](const AnimationClip& c) {
            return c.layer == layer && isPlaying(c.name);
        });
        if (busy) continue;
        // A copy, because erase destroys the string that front refers to. play changes m_states
        // and not m_queued, so the loop over the queues stays valid.
        const std::string next = names.front();
        names.erase(names.begin());
        play(next);
    }
    // Comes after the queue, so a clip started there shows its first pose in this same frame.
    applyPoses();
}

void ClipPlayer::applyPoses() {
    PoseBlend blend;
    for (const AnimationClip& clip : clips) {
        auto it = m_states.find(clip.name);
        if (it == m_states.end() || !(it->second.playing || it->second.endedThisFrame)) continue;
        blend.add(clip, it->second.time, it->second.weight);
    }
    for (const auto& [path, target] : blend.targets())
        if (SceneObject* obj = m_targets.find(object(), path)) target.apply(obj->transform(), nullptr);
}

void ClipPlayer::describe(TypeBuilder<ClipPlayer>& t) {
    t.field("clips", &ClipPlayer::clips);
    t.field("playOnStart", &ClipPlayer::playOnStart);
}

}  // namespace host
