/*
 * Cross-fades a list of playing clips over the rest poses of their targets. start appends the new
 * current clip, advance moves times and weights and drops clips that have faded out, and pose
 * writes the blend to the transforms, so in a frame advance comes before pose. m_playing stays in
 * order of starting, so no entry but the last can be current. m_rest remembers by path what to
 * return to and what was last written.
 */
#include "host/anim/pose_fader.h"

#include <algorithm>
#include <cmath>

#include "host/scene/scene_object.h"
#include "host/scene/transform.h"

namespace host {

namespace {

LocalPose localPose(const Transform& t) { return {t.localPosition(), t.localRotation(), t.localScale()}; }

}  // namespace

void PoseFader::start(std::optional<std::size_t> clip, float fadeSeconds) {
    for (Playing& p : m_playing) p.current = false;
    // One rate serves all entries, so a new start also changes the pace of fades already under
    // way.
    m_fadePerSecond = fadeSeconds > 0.0f ? 1.0f / fadeSeconds : 0.0f;
    if (clip) m_playing.push_back({*clip});
}

void PoseFader::advance(const std::vector<AnimationClip>& clips, float seconds, bool runningDown) {
    const float step = m_fadePerSecond > 0.0f ? m_fadePerSecond * seconds : 1.0f;
    for (Playing& p : m_playing) {
        if (p.clip >= clips.size()) {  // the list changed under it
            p.leaving = true;
            p.weight = 0.0f;
            continue;
        }
        const AnimationClip& clip = clips[p.clip];
        // A cycle's end shows for one frame, so that a transition waiting for it leaves from
        // there; a clip left at that moment holds it while it fades.
        if (p.cycleEnded) {
            p.cycleEnded = false;
            if (p.current) {
                p.time = p.overshoot;
            } else {
                p.atEnd = true;
            }
        }
        if (!p.atEnd) {
            p.time += seconds;
            // A looping clip that runs down stops at the end of its cycle, where it started.
            if (p.time >= clip.length && clip.loop && !(runningDown && p.current)) {
                // With length 2, time 1.9 and a step of 0.3, the overshoot is 0.2; the clip shows
                // time 2 in this frame, and the next advance goes on from 0.2.
                p.overshoot = std::fmod(p.time - clip.length, clip.length);
                p.cycleEnded = true;
            }
            if (p.time >= clip.length) {
                p.time = clip.length;
                p.atEnd = !p.cycleEnded;
            }
        }
        p.leaving = !p.current || (runningDown && p.atEnd);
        p.weight = p.leaving ? std::max(0.0f, p.weight - step) : std::min(1.0f, p.weight + step);
    }
    // Weight 0 alone is not enough: a clip just started can still be at 0 and must stay.
    std::erase_if(m_playing, [](const Playing& p) { return p.leaving && p.weight <= 0.0f; });
}

void PoseFader::takeOtherWriters(Rest& rest, const LocalPose& now) const {
    if (!rest.written) {
        rest.pose = now;
        return;
    }
    if (now.position != rest.written->position) rest.pose.position = now.position;
    if (now.rotation != rest.written->rotation) rest.pose.rotation = now.rotation;
    if (now.scale != rest.written->scale) rest.pose.scale = now.scale;
}

void PoseFader::pose(const std::vector<AnimationClip>& clips, SceneObject& root) {
    PoseBlend blend;
    for (const Playing& p : m_playing)
        if (p.clip < clips.size()) blend.add(clips[p.clip], p.time, p.weight);
    for (const auto& [path, target] : blend.targets()) {
        SceneObject* obj = m_targets.find(root, path);
        if (!obj) continue;
        Transform& tr = obj->transform();
        Rest& rest = m_rest[path];
        takeOtherWriters(rest, localPose(tr));
        target.apply(tr, &rest.pose);
        // Read back from the transform rather than taken from the blend, so the exact comparison
        // in takeOtherWriters starts from the values the transform really reports.
        rest.written = localPose(tr);
    }
    for (auto& [path, rest] : m_rest) {
        if (!rest.written || blend.targets().count(path)) continue;
        if (SceneObject* obj = m_targets.find(root, path)) {
            Transform& tr = obj->transform();
            takeOtherWriters(rest, localPose(tr));
            tr.setLocalPosition(rest.pose.position);
            tr.setLocalRotation(rest.pose.rotation);
            tr.setLocalScale(rest.pose.scale);
        }
        // Reset even when the object is not found, or idle would stay false. The next clip to
        // cover this path then takes its rest pose afresh.
        rest.written.reset();
    }
}

bool PoseFader::clipDone() const {
    if (m_playing.empty() || !m_playing.back().current) return true;
    return m_playing.back().atEnd || m_playing.back().cycleEnded;
}

// An empty list is not enough: a call to pose has to put the last targets back first.
bool PoseFader::idle() const {
    return m_playing.empty() &&
           std::none_of(m_rest.begin(), m_rest.end(), [](const auto& e) { return e.second.written.has_value(); });
}

}  // namespace host
