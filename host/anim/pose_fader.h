#pragma once
// One clip at a time over an object and its children, each new clip fading in over the ones
// before it: how the state-machine controller shows its states.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/anim/animation_clip.h"

namespace host {

class SceneObject;

/// Clips are named by their index in the list the owner passes to each call. Where the clips
/// leave weight over (fading in from no clip, or out to none), a target shows its rest pose:
/// its local transform from before the fader first moved it, or whatever another component
/// has set since, channel by channel. A target no clip covers any more is put back to rest
/// once and then left alone.
class PoseFader {
public:
    /// Starts clip `clip` (none: only the rest pose) from its beginning, and fades out what
    /// plays now; over `fadeSeconds`, or at once when it is 0.
    void start(std::optional<std::size_t> clip, float fadeSeconds);
    /// Moves the clips on by `seconds` of game time. Running down, the current clip plays on
    /// to its end (a looping one to the end of its cycle) and then fades out as well.
    void advance(const std::vector<AnimationClip>& clips, float seconds, bool runningDown);
    /// Writes the blended pose to the targets under `root`.
    void pose(const std::vector<AnimationClip>& clips, SceneObject& root);
    /// The current clip is at its end or finished a cycle in the last advance; true without one.
    [[nodiscard]] bool clipDone() const;
    /// Nothing plays, fades or waits to be put back at rest.
    [[nodiscard]] bool idle() const;

private:
    struct Playing {
        std::size_t clip = 0;
        float time = 0.0f;  // seconds into the clip
        float weight = 0.0f;
        bool current = true;
        bool leaving = false;  // fading out; gone at weight 0
        bool atEnd = false;    // holds its last pose
        bool cycleEnded = false;  // at the end of a cycle this frame
        float overshoot = 0.0f;   // seconds into the next cycle
    };
    struct Rest {
        LocalPose pose;
        std::optional<LocalPose> written;  // what the fader set last, to tell other writers apart
    };
    void takeOtherWriters(Rest& rest, const LocalPose& now) const;

    std::vector<Playing> m_playing;
    float m_fadePerSecond = 0.0f;  // 0: at once
    std::map<std::string, Rest> m_rest;
    ClipTargets m_targets;
};

}  // namespace host
