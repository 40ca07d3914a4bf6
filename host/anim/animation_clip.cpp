/*
 * Reads clips from JSON and mixes their keyframes into object poses. Reading descends from clip to
 * track to key, and an error gains a prefix at each level on its way back, leaving the caller's
 * clip untouched. For playback, PoseBlend::add samples the tracks at one time and sums weighted
 * channels per target path; Target::apply then turns the sums into a local transform. ClipTargets
 * finds the object that a path names.
 */
#include "host/anim/animation_clip.h"

#include <algorithm>
#include <cmath>

#include "host/scene/scene_object.h"
#include "host/scene/transform.h"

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
    // Checked while still a double, because converting a value outside float's range is undefined.
    if (auto e = detail::fits<float>(d)) return std::string(what) + ": " + *e + ", got " + detail::shown(j);
    out = static_cast<float>(d);
    return {};
}

// Channels the key leaves out stay empty, and sampling skips the key for them: a key with only a
// time and a position says nothing about rotation.
FieldError readKey(const nlohmann::json& j, ClipKey& key) {
    if (!j.is_object() || !j.contains("time")) return "a key needs a \"time\"";
    if (auto e = readTime(j["time"], "time", key.time)) return e;
    glm::vec3 v;
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (it.key() == "time") continue;
        // Tested before the value is read, so a misspelt field is reported by name and not as a
        // bad vector. It also means the last branch below can only be the scale.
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
        // The index in the message is the key's place in the data, as sorting happens only after
        // all keys are read.
        if (auto e = readKey(keys[i], parsed)) return "key " + std::to_string(i) + ": " + *e;
        track.keys.push_back(parsed);
    }
    // Keys may be written in any order, but sample depends on ascending times.
    std::sort(track.keys.begin(), track.keys.end(), [](const ClipKey& a, const ClipKey& b) { return a.time < b.time; });
    return {};
}

// Samples one channel, which `pick` takes from a key as an optional. Among the keys that have it,
// finds the last at or before `time` and the first at or after it, and mixes the two. Outside the
// keyed range the nearest end value holds, and a channel without keys gives nothing. With keys at
// 0 and 2 seconds, time 0.5 mixes at t = 0.25.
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
    // A key exactly at `time` is both neighbours. If several share that time, `before` is the last
    // and `after` the first, so comparing the times also keeps the division below from dividing by
    // zero.
    if (!after || after == before || after->time <= before->time) return *pick(*before);
    const float t = (time - before->time) / (after->time - before->time);
    return mix(*pick(*before), *pick(*after), t);
}

glm::vec3 lerp(glm::vec3 a, glm::vec3 b, float f) { return glm::mix(a, b, f); }

// Same hemisphere before adding, so that blends do not cancel out.
void addRotation(glm::quat& sum, float sumWeight, glm::quat q, float weight) {
    // q and -q are the same rotation. Without the flip, equal weights of the two would sum to
    // zero, which cannot be normalized.
    if (sumWeight > 0.0f && glm::dot(sum, q) < 0.0f) q = -q;
    sum += q * weight;
}

}  // namespace

FieldError FieldCodec<AnimationClip>::read(const nlohmann::json& j, AnimationClip& out, const FieldContext&) {
    if (!j.is_object()) return "expected a clip object, got " + detail::shown(j);
    AnimationClip clip;
    // Read ahead of the loop because fields are visited in key order, where "layer" and "length"
    // come before "name", and their errors quote the clip's name.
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
            // The limit keeps the value within int before the cast below.
            if (layer < -1e6 || layer > 1e6) return at + "layer: expected a whole number from -1000000 to 1000000";
            clip.layer = static_cast<int>(layer);
        } else if (k == "tracks" && it->is_array()) {
            for (std::size_t i = 0; i < it->size(); ++i) {
                ClipTrack track;
                if (auto e = readTrack((*it)[i], track)) return at + "track " + std::to_string(i) + ": " + *e;
                clip.tracks.push_back(std::move(track));
            }
        } else {
            // A known field of the wrong kind lands here too, such as "loop": 1.
            return at + "bad or unknown field \"" + k + "\"";
        }
    }
    // Written as a negation so that NaN fails as well. A clip without "length" passes with the
    // default of 1 second.
    if (!(clip.length > 0.0f) || !std::isfinite(clip.length)) return at + "length must be above 0";
    out = std::move(clip);
    return {};
}

void PoseBlend::add(const AnimationClip& clip, float seconds, float weight) {
    if (!(weight > 0.0f)) return;
    for (const ClipTrack& track : clip.tracks) {
        Target& b = m_targets[track.target];
        // Each channel sums its own weight, so a clip that keys only positions takes no share of
        // another clip's rotation or scale.
        if (auto p = sample<glm::vec3>(track.keys, seconds, [](const ClipKey& k) { return k.position; }, lerp)) {
            b.position += *p * weight;
            b.positionWeight += weight;
        }
        if (auto r = sample<glm::quat>(track.keys, seconds, [](const ClipKey& k) { return k.rotation; },
                                       [](glm::quat a, glm::quat c, float f) { return glm::slerp(a, c, f); })) {
            addRotation(b.rotation, b.rotationWeight, *r, weight);
            b.rotationWeight += weight;
        }
        if (auto s = sample<glm::vec3>(track.keys, seconds, [](const ClipKey& k) { return k.scale; }, lerp)) {
            b.scale += *s * weight;
            b.scaleWeight += weight;
        }
    }
}

void PoseBlend::Target::apply(Transform& tr, const LocalPose* base) const {
    // The base's share of a channel: whatever weight the clips leave.
    auto rest = [base](float weight) { return base && weight < 1.0f ? 1.0f - weight : 0.0f; };
    if (positionWeight > 0.0f) {
        const float r = rest(positionWeight);
        const glm::vec3 from = r > 0.0f ? base->position * r : glm::vec3(0.0f);
        // A sample of x = 8 at weight 0.25 sums to 2; a base at x = 4 adds 4 * 0.75 = 3, giving 5.
        // Without a base, 2 / 0.25 gives back 8. Weights summing above 1 are averaged the same
        // way.
        tr.setLocalPosition((position + from) / (positionWeight + r));
    }
    if (rotationWeight > 0.0f) {
        glm::quat q = rotation;
        // The base goes through addRotation too, since it may lie in the opposite hemisphere from
        // the sum.
        if (const float r = rest(rotationWeight); r > 0.0f) addRotation(q, rotationWeight, base->rotation, r);
        // Normalizing takes the place of dividing by the weights, as the sum's length drops out.
        tr.setLocalRotation(glm::normalize(q));
    }
    if (scaleWeight > 0.0f) {
        const float r = rest(scaleWeight);
        const glm::vec3 from = r > 0.0f ? base->scale * r : glm::vec3(0.0f);
        tr.setLocalScale((scale + from) / (scaleWeight + r));
    }
}

SceneObject* ClipTargets::find(SceneObject& root, const std::string& path) {
    Handle<SceneObject>& h = m_found[path];
    // Looks the path up again once the remembered object is gone, or if it was not found before.
    // The key holds no root, so one ClipTargets must keep to a single root.
    if (!h) h = root.findPath(path);
    return h.get();
}

}  // namespace host
