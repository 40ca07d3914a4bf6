/*
 * Reads state transitions and runs the state machine that chooses which clip poses an object.
 * Triggers and booleans are stored as they are set; onAnimate then lets at most one transition
 * fire, advances the fader by the frame's time and applies its pose. The same fader serves the
 * routine that plays the clip out after the component is disabled, and onEnabled stops that
 * routine before entering the state afresh.
 */
#include "host/anim/animator.h"

#include <algorithm>

#include "host/scene/scene_object.h"
#include "host/scene/services.h"
#include "host/time/clock.h"
#include "host/util/log.h"

namespace host {

FieldError FieldCodec<AnimatorTransition>::read(const nlohmann::json& j, AnimatorTransition& out,
                                                const FieldContext&) {
    if (!j.is_object()) return "expected a transition object, got " + j.dump();
    AnimatorTransition t;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        if (key == "value" || key == "afterClip") {
            if (!it->is_boolean()) return "transition " + key + ": expected true or false";
            (key == "value" ? t.value : t.afterClip) = it->get<bool>();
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
    // Equal emptiness means both are missing or both are given; either is refused, so
    // takeTransition can tell the kind from `trigger` alone.
    if (t.trigger.empty() == t.boolean.empty()) return "a transition needs one \"trigger\" or one \"bool\"";
    out = std::move(t);
    return {};
}

void Animator::onCreate() {
    if (m_state.empty() && !states.empty()) m_state = states.front();
    checkClips();
}

// Found at load, not at the first frame the clip would have shown.
void Animator::checkClips() const {
    const std::string at = "Animator on " + object().path() + ": clip \"";
    for (const AnimationClip& clip : clips) {
        if (std::find(states.begin(), states.end(), clip.name) == states.end()) {
            log(at + clip.name + "\" is named after no state");
            // Such a clip gets this one line, and its tracks are not checked.
            continue;
        }
        for (const ClipTrack& track : clip.tracks)
            if (!object().findPath(track.target)) log(at + clip.name + "\" animates \"" + track.target + "\", which is not there");
    }
}

// The first clip of that name wins. No clip is a normal result, which enter passes on to the
// fader.
std::optional<std::size_t> Animator::clipOf(std::string_view state) const {
    for (std::size_t i = 0; i < clips.size(); ++i)
        if (clips[i].name == state) return i;
    return std::nullopt;
}

void Animator::enter(const std::string& state) {
    m_state = state;
    m_fader.start(clipOf(state), fadeSeconds);
}

void Animator::onEnabled() {
    if (m_runDown) stopRoutine(m_runDown);
    // A stopped routine does not reach its own reset, so the id is cleared here.
    m_runDown = 0;
    enter(m_state);
}

void Animator::onDisabled() {
    // Switched off as its object goes away or out of the scene: there are no frames left to
    // run down in.
    if (m_fader.idle() || !object().activeInHierarchy()) return;
    m_runDown = startRoutine(runDown());
}

Routine Animator::runDown() {
    while (!m_fader.idle()) {
        // Waits before advancing, so the first step uses the next frame's delta time.
        auto frame = nextFrame();
        co_await frame;
        m_fader.advance(clips, services().clock().deltaTime(), /*runningDown=*/true);
        m_fader.pose(clips, object());
    }
    // Cleared at the end, so that onEnabled does not try to stop a finished routine.
    m_runDown = 0;
}

void Animator::setTrigger(const std::string& name) {
    // A set holds the name once, so setting a trigger twice before it is consumed fires one
    // transition, while the log keeps both. It stays set across states until a transition consumes
    // it or resetTrigger removes it.
    m_triggers.insert(name);
    m_triggerLog.push_back(name);
}

void Animator::resetTrigger(const std::string& name) { m_triggers.erase(name); }

void Animator::setBool(const std::string& name, bool value) { m_bools[name] = value; }

// A boolean never set reads as false, so a transition whose `value` is false can fire on it.
bool Animator::getBool(std::string_view name) const {
    auto it = m_bools.find(name);
    return it != m_bools.end() && it->second;
}

void Animator::takeTransition() {
    for (const AnimatorTransition& t : transitions) {
        if (t.from != "*" && t.from != m_state) continue;
        // Without this, a "*" transition on a boolean that stays true would restart the clip each
        // frame. One that names the current state in both `from` and `to` does restart it.
        if (t.to == m_state && t.from == "*") continue;  // "any state" never re-enters itself
        const bool fires = t.trigger.empty() ? getBool(t.boolean) == t.value : isTriggerSet(t.trigger);
        // A trigger that must wait for the clip's end is not consumed here, so it stays set and
        // fires on a later frame.
        if (!fires || (t.afterClip && !m_fader.clipDone())) continue;
        if (!t.trigger.empty()) m_triggers.erase(t.trigger);
        enter(t.to);
        // The first match wins. Later entries wait for the next frame, when they are tested
        // against the new state.
        return;
    }
}

void Animator::onAnimate() {
    // Runs first, so a new state's clip already counts in this frame's pose; clipDone therefore
    // tells how the previous advance left the clip.
    takeTransition();
    m_fader.advance(clips, services().clock().deltaTime(), /*runningDown=*/false);
    m_fader.pose(clips, object());
}

void Animator::describe(TypeBuilder<Animator>& t) {
    t.field("states", &Animator::states);
    t.field("clips", &Animator::clips);
    t.field("fadeSeconds", &Animator::fadeSeconds);
    t.field("transitions", &Animator::transitions);
}

}  // namespace host
