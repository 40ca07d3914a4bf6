#pragma once
// A state-machine animation controller: named states, named triggers and booleans, and
// transitions between states that fire on them. Turning the component off freezes it.

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/reflect/type_info.h"
#include "host/scene/component.h"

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
};

template <>
struct FieldCodec<AnimatorTransition> {
    static FieldError read(const nlohmann::json& j, AnimatorTransition& out, const FieldContext& ctx);
};

class Animator : public Component {
public:
    /// The first is the state at start.
    std::vector<std::string> states;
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
    void onAnimate() override;

    static void describe(TypeBuilder<Animator>& t);

private:
    std::string m_state;
    std::set<std::string, std::less<>> m_triggers;
    std::map<std::string, bool, std::less<>> m_bools;
    std::vector<std::string> m_triggerLog;
};

}  // namespace host
