#include "host/anim/clip_player.h"

#include <algorithm>
#include <cmath>

#include "host/scene/scene_object.h"
#include "host/scene/services.h"
#include "host/scene/transform.h"
#include "host/time/clock.h"
#include "host/util/log.h"

namespace host {

namespace {

// Clip data never throws: every value's kind is checked before it is taken.
FieldError readVec3(const nlohmann::json& j, glm::vec3& out) {
    float v[3];
    if (auto e = detail::readFloats(j, v, 3)) return e;
    out = {v[0], v[1], v[2]};
    return {};
}

FieldError readTime(const nlohmann::json& j, const char* what, float& out) {
    double d = 0;
    if (auto e = detail::readNumber(j, d, false)) return std::string(what) + ": " + *e;
    if (auto e = detail::fits<float>(d)) return std::string(what) + ": " + *e + ", got " + detail::shown(j);
    out = static_cast<float>(d);
    return {};
}

FieldError readKey(const nlohmann::json& j, ClipKey& key) {
    if (!j.is_object() || !j.contains("time")) return "a key needs a \"time\"";
    if (auto e = readTime(j["time"], "time", key.time)) return e;
    glm::vec3 v;
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (it.key() == "time") continue;
        if (it.key() != "position" && it.key() != "rotation" && it.key() != "scale")
            return "unknown key field \"" + it.key() + "\"";
        if (auto e = readVec3(*it, v)) return it.key() + ": " + *e;
        if (it.key() == "position") {
            key.position = v;
        } else if (it.key() == "rotation") {
            key.rotation = eulerDegrees(v);
        } else {
            key.scale = v;
        }
    }
    return {};
}

FieldError readTrack(const nlohmann::json& t, ClipTrack& track) {
    if (!t.is_object() || !t.contains("keys") || !t["keys"].is_array()) return "a track needs \"keys\"";
    if (auto target = t.find("target"); target != t.end()) {
        if (!target->is_string()) return "target: expected an object path, got " + detail::shown(*target);
        track.target = target->get<std::string>();
    }
    for (auto it = t.begin(); it != t.end(); ++it)
        if (it.key() != "target" && it.key() != "keys") return "unknown track field \"" + it.key() + "\"";
    const nlohmann::json& keys = t["keys"];
    for (std::size_t i = 0; i < keys.size(); ++i) {
        ClipKey parsed;
        if (auto e = readKey(keys[i], parsed)) return "key " + std::to_string(i) + ": " + *e;
        track.keys.push_back(parsed);
    }
    std::sort(track.keys.begin(), track.keys.end(), [](const ClipKey& a, const ClipKey& b) { return a.time < b.time; });
    return {};
}

template <class T, class Pick, class Mix>
std::optional<T> sample(const std::vector<ClipKey>& keys, float time, Pick pick, Mix mix) {
    const ClipKey* before = nullptr;
    const ClipKey* after = nullptr;
    for (const ClipKey& k : keys) {
        if (!pick(k)) continue;
        if (k.time <= time) before = &k;
        if (k.time >= time && !after) after = &k;
    }
    if (!before && !after) return std::nullopt;
    if (!before) return *pick(*after);
    if (!after || after == before || after->time <= before->time) return *pick(*before);
    const float t = (time - before->time) / (after->time - before->time);
    return mix(*pick(*before), *pick(*after), t);
}

}  // namespace

FieldError FieldCodec<AnimationClip>::read(const nlohmann::json& j, AnimationClip& out, const FieldContext&) {
    if (!j.is_object()) return "expected a clip object, got " + detail::shown(j);
    AnimationClip clip;
    if (!j.contains("name") || !j["name"].is_string()) return "a clip needs a \"name\"";
    clip.name = j["name"].get<std::string>();
    const std::string at = "clip " + clip.name + ": ";
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        if (k == "name") continue;
        if (k == "length") {
            if (auto e = readTime(*it, "length", clip.length)) return at + *e;
        } else if (k == "loop" && it->is_boolean()) {
            clip.loop = it->get<bool>();
        } else if (k == "layer") {
            double layer = 0;
            if (auto e = detail::readNumber(*it, layer, true)) return at + "layer: " + *e;
            if (layer < -1e6 || layer > 1e6) return at + "layer: expected a whole number from -1000000 to 1000000";
            clip.layer = static_cast<int>(layer);
        } else if (k == "tracks" && it->is_array()) {
            for (std::size_t i = 0; i < it->size(); ++i) {
                ClipTrack track;
                if (auto e = readTrack((*it)[i], track)) return at + "track " + std::to_string(i) + ": " + *e;
                clip.tracks.push_back(std::move(track));
            }
        } else {
            return at + "bad or unknown field \"" + k + "\"";
        }
    }
    if (!(clip.length > 0.0f) || !std::isfinite(clip.length)) return at + "length must be above 0";
    out = std::move(clip);
    return {};
}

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
    s.weight = s.targetWeight = 1.0f;
    s.fadePerSecond = 0.0f;
}

void ClipPlayer::crossFade(const std::string& name, float seconds) {
    const AnimationClip* clip = lookUp(name);
    if (!clip) return;
    if (seconds <= 0.0f) return play(name);
    const float rate = 1.0f / seconds;
    for (const AnimationClip& other : clips) {
        if (other.layer != clip->layer || other.name == name) continue;
        State& o = m_states[other.name];
        if (!o.playing) continue;
        o.targetWeight = 0.0f;
        o.fadePerSecond = rate;
    }
    State& s = state(name);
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
    for (auto& [name, s] : m_states) s.endedThisFrame = false;
    for (const AnimationClip& clip : clips) {
        auto it = m_states.find(clip.name);
        if (it == m_states.end() || !it->second.playing) continue;
        State& s = it->second;
        s.time += dt * s.speed;
        if (clip.loop) {
            s.time = std::fmod(s.time, clip.length);
            if (s.time < 0.0f) s.time += clip.length;
        } else if (s.time >= clip.length || s.time <= 0.0f) {
            // Hold the last pose this frame, then the clip is over.
            s.time = std::clamp(s.time, 0.0f, clip.length);
            if (dt * s.speed != 0.0f) {
                s.playing = false;
                s.endedThisFrame = true;
            }
        }
        if (s.fadePerSecond > 0.0f) {
            const float step = s.fadePerSecond * dt;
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
        const bool busy = std::any_of(clips.begin(), clips.end(), [&, layer = layer](const AnimationClip& c) {
            return c.layer == layer && isPlaying(c.name);
        });
        if (busy) continue;
        const std::string next = names.front();
        names.erase(names.begin());
        play(next);
    }
    applyPoses();
}

void ClipPlayer::applyPoses() {
    struct Blend {
        glm::vec3 position{0.0f};
        float positionWeight = 0.0f;
        glm::quat rotation{0, 0, 0, 0};
        float rotationWeight = 0.0f;
        glm::vec3 scale{0.0f};
        float scaleWeight = 0.0f;
    };
    std::map<std::string, Blend> blends;
    for (const AnimationClip& clip : clips) {
        auto it = m_states.find(clip.name);
        if (it == m_states.end() || !(it->second.playing || it->second.endedThisFrame)) continue;
        const float w = it->second.weight;
        if (w <= 0.0f) continue;
        const float t = it->second.time;
        for (const ClipTrack& track : clip.tracks) {
            Blend& b = blends[track.target];
            if (auto p = sample<glm::vec3>(track.keys, t, [](const ClipKey& k) { return k.position; },
                                           [](glm::vec3 a, glm::vec3 c, float f) { return glm::mix(a, c, f); })) {
                b.position += *p * w;
                b.positionWeight += w;
            }
            if (auto r = sample<glm::quat>(track.keys, t, [](const ClipKey& k) { return k.rotation; },
                                           [](glm::quat a, glm::quat c, float f) { return glm::slerp(a, c, f); })) {
                // Same hemisphere before adding, so blends do not cancel out.
                const glm::quat q = b.rotationWeight > 0.0f && glm::dot(b.rotation, *r) < 0.0f ? -*r : *r;
                b.rotation += q * w;
                b.rotationWeight += w;
            }
            if (auto s = sample<glm::vec3>(track.keys, t, [](const ClipKey& k) { return k.scale; },
                                           [](glm::vec3 a, glm::vec3 c, float f) { return glm::mix(a, c, f); })) {
                b.scale += *s * w;
                b.scaleWeight += w;
            }
        }
    }
    for (auto& [target, b] : blends) {
        Handle<SceneObject>& h = m_targets[target];
        if (!h) h = object().findPath(target);
        SceneObject* obj = h.get();
        if (!obj) continue;
        Transform& tr = obj->transform();
        if (b.positionWeight > 0.0f) tr.setLocalPosition(b.position / b.positionWeight);
        if (b.rotationWeight > 0.0f) tr.setLocalRotation(glm::normalize(b.rotation));
        if (b.scaleWeight > 0.0f) tr.setLocalScale(b.scale / b.scaleWeight);
    }
}

void ClipPlayer::describe(TypeBuilder<ClipPlayer>& t) {
    t.field("clips", &ClipPlayer::clips);
    t.field("playOnStart", &ClipPlayer::playOnStart);
}

}  // namespace host
