#pragma once
// A clip player: clips of keyframed local transforms of the object and its children,
// defined in templates, played, cross-faded and queued by name, each at its own speed.

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/anim/animation_clip.h"
#include "host/reflect/type_info.h"
#include "host/scene/component.h"

namespace host {

class ClipPlayer : public Component {
public:
    std::vector<AnimationClip> clips;
    /// Played on the first frame when set.
    std::string playOnStart;

    /// Starts `name` at once at full weight, stopping the other clips of its layer. A clip
    /// with a negative speed starts from its end.
    void play(const std::string& name);
    /// Fades `name` in over `seconds` and the other clips of its layer out. A clip that is
    /// already playing keeps its time.
    void crossFade(const std::string& name, float seconds);
    /// Starts `name` once every clip of its layer now playing has completed.
    void queue(const std::string& name);
    void stop();
    /// Playback speed of a clip (1 normal, negative backwards).
    void setSpeed(const std::string& name, float speed);
    [[nodiscard]] float speed(std::string_view name) const;
    [[nodiscard]] bool isPlaying(std::string_view name) const;
    [[nodiscard]] bool isPlaying() const;
    /// Seconds into the clip, and its current blend weight.
    [[nodiscard]] float time(std::string_view name) const;
    [[nodiscard]] float weight(std::string_view name) const;
    [[nodiscard]] bool hasClip(std::string_view name) const { return find(name) != nullptr; }

    void onFirstFrame() override;
    void onAnimate() override;

    static void describe(TypeBuilder<ClipPlayer>& t);

private:
    struct State {
        float time = 0.0f;
        float speed = 1.0f;
        float weight = 0.0f;
        float targetWeight = 0.0f;
        float fadePerSecond = 0.0f;  // 0: jump to the target weight
        bool playing = false;
        bool endedThisFrame = false;  // its last pose is still applied once
    };
    [[nodiscard]] const AnimationClip* find(std::string_view name) const;
    /// The clip, or null with one log line per unknown name (callers re-issue every frame).
    const AnimationClip* lookUp(const std::string& name);
    State& state(const std::string& name);
    void start(const AnimationClip& clip, State& s);
    void applyPoses();

    std::map<std::string, State, std::less<>> m_states;
    std::map<int, std::vector<std::string>> m_queued;  // by layer
    ClipTargets m_targets;
    std::set<std::string, std::less<>> m_unknownNamesLogged;
};

}  // namespace host
