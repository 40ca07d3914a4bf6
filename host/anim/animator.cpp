#include "host/anim/animator.h"

namespace host {

FieldError FieldCodec<AnimatorTransition>::read(const nlohmann::json& j, AnimatorTransition& out,
                                                const FieldContext&) {
    if (!j.is_object()) return "expected a transition object, got " + j.dump();
    AnimatorTransition t;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        if (key == "value") {
            if (!it->is_boolean()) return "transition value: expected true or false";
            t.value = it->get<bool>();
            continue;
        }
        if (!it->is_string()) return "transition " + key + ": expected a text";
        if (key == "from") {
            t.from = it->get<std::string>();
        } else if (key == "to") {
            t.to = it->get<std::string>();
        } else if (key == "trigger") {
            t.trigger = it->get<std::string>();
        } else if (key == "bool") {
            t.boolean = it->get<std::string>();
        } else {
            return "unknown transition key \"" + key + "\"";
        }
    }
    if (t.to.empty()) return "a transition needs \"to\"";
    if (t.trigger.empty() == t.boolean.empty()) return "a transition needs one \"trigger\" or one \"bool\"";
    out = std::move(t);
    return {};
}

void Animator::onCreate() {
    if (m_state.empty() && !states.empty()) m_state = states.front();
}

void Animator::setTrigger(const std::string& name) {
    m_triggers.insert(name);
    m_triggerLog.push_back(name);
}

void Animator::resetTrigger(const std::string& name) { m_triggers.erase(name); }

void Animator::setBool(const std::string& name, bool value) { m_bools[name] = value; }

bool Animator::getBool(std::string_view name) const {
    auto it = m_bools.find(name);
    return it != m_bools.end() && it->second;
}

void Animator::onAnimate() {
    for (const AnimatorTransition& t : transitions) {
        if (t.from != "*" && t.from != m_state) continue;
        if (t.to == m_state && t.from == "*") continue;  // "any state" never re-enters itself
        const bool fires = t.trigger.empty() ? getBool(t.boolean) == t.value : isTriggerSet(t.trigger);
        if (!fires) continue;
        if (!t.trigger.empty()) m_triggers.erase(t.trigger);
        m_state = t.to;
        return;
    }
}

void Animator::describe(TypeBuilder<Animator>& t) {
    t.field("states", &Animator::states);
    t.field("transitions", &Animator::transitions);
}

}  // namespace host
