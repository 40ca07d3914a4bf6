#pragma once
// A state-machine animation controller: named states, named triggers and booleans, and
// transitions between states that fire on them. A state may have a clip of keyframed local
// transforms, which poses the object and its children while the controller is in it; a new
// state's clip fades in over the last one's.
//
// Turning the component off stops its transitions and holds its state; the clip under way
// still plays to its end (a looping one to the end of its cycle) and its objects ease back to
// rest, so that a controller switched on for a moment shows its motion whole. Turning it on
// again enters its state afresh: the state's clip starts over.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/anim/animation_clip.h"
#include "host/anim/pose_fader.h"
#include "host/reflect/type_info.h"
#include "host/scene/component.h"
#include "host/time/routine.h"

namespace host {

struct AnimatorTransition {
    /// Source state; "*" for any state.
    std::string from = "*";
    std::string to;
    /// Fires on this trigger (consumed when it fires) ...
    std::string trigger;
    /// ... or while this boolean has `value`.
    std::string boolean;
    bool value = true;
    /// Waits for the source state's clip to reach its end (a looping one: the end of a cycle).
    bool afterClip = false;
};

template <>
struct FieldCodec<AnimatorTransition> {
    static FieldError read(const nlohmann::json& j, AnimatorTransition& out, const FieldContext& ctx);
};

class Animator : public Component {
public:
    /// The first is the state at start.
    std::vector<std::string> states;
    /// A state's clip is the one named after it; a state without one leaves the pose alone.
    std::vector<AnimationClip> clips;
    /// Seconds over which a new state's clip takes over from the last one, or from rest.
    float fadeSeconds = 0.15f;
    /// Checked in order, one transition per frame.
    std::vector<AnimatorTransition> transitions;

    void setTrigger(const std::string& name);
    void resetTrigger(const std::string& name);
    [[nodiscard]] bool isTriggerSet(std::string_view name) const { return m_triggers.count(name) > 0; }
    void setBool(const std::string& name, bool value);
    [[nodiscard]] bool getBool(std::string_view name) const;
    [[nodiscard]] const std::string& state() const { return m_state; }
    /// Every trigger set so far, in order.
    [[nodiscard]] const std::vector<std::string>& triggerLog() const { return m_triggerLog; }

    void onCreate() override;
    void onEnabled() override;
    void onDisabled() override;
    void onAnimate() override;

    static void describe(TypeBuilder<Animator>& t);

private:
    /// One log line for each clip that belongs to no state or animates an object not there.
    void checkClips() const;
    [[nodiscard]] std::optional<std::size_t> clipOf(std::string_view state) const;
    void takeTransition();
    void enter(const std::string& state);
    Routine runDown();

    std::string m_state;
    std::set<std::string, std::less<>> m_triggers;
    std::map<std::string, bool, std::less<>> m_bools;
    std::vector<std::string> m_triggerLog;
    PoseFader m_fader;
    std::uint64_t m_runDown = 0;
};

}  // namespace host
