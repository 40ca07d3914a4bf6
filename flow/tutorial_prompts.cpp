/*
 * Leads the player through the steps of the teaching level, one prompt at a time, moving on when
 * input or scene state shows that a step was done. onFirstFrame() arms the component; onFrame()
 * then takes it from Teaching through Ready to Done. begin() records the starting values that
 * stepDone() compares against, so it has to run at the start of each step and again once the
 * briefing closes. matchStoodStill() measures from one call to the next and so runs in every
 * active frame, even under the briefing.
 */
#include "flow/tutorial_prompts.h"

#include <array>
#include <cctype>
#include <cmath>

#include "boat/follow_camera.h"
#include "core/panels.h"
#include "creatures/bow_script.h"
#include "flow/game_manager.h"
#include "flow/mission_ui.h"
#include "flow/preferences.h"
#include "host/app/runtime.h"
#include "host/prefs/player_options.h"
#include "host/reflect/type_info.h"
#include "host/util/log.h"

namespace game {

namespace {

using Step = TutorialPrompts::Step;

// For log lines, in step order.
constexpr std::array<const char*, TutorialPrompts::kSteps> kStepNames = {"steer", "aim", "fire", "zoom", "camera",
                                                                         "pause"};

// How far the steering must be pushed to count: a full key press, or most of a stick.
constexpr float kSteerPush = 0.5f;

bool phone(host::Platform p) { return p == host::Platform::Android || p == host::Platform::IPhone; }

// Mirroring swaps the stick, the buttons and the look half; the pause button keeps its corner.
bool followsMirror(Step step) { return step != Step::Pause; }

// The cast matters: std::isalpha is undefined for negative values, which a plain char can hold for
// bytes above 127.
bool letter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

// "left" for "right" and back, as whole words, keeping a capital.
std::string sidesSwapped(const std::string& words) {
    std::string out;
    // Turning "left" into "right" adds one character, so the spare 4 cover four such swaps without
    // growing the string.
    out.reserve(words.size() + 4);
    for (std::size_t at = 0; at < words.size();) {
        std::size_t end = at;
        while (end < words.size() && letter(words[end])) ++end;
        // Not at a letter, so the scan above didn't move; copying this one character is what
        // carries the loop forward.
        if (end == at) {
            out += words[at++];
            continue;
        }
        std::string word = words.substr(at, end - at);
        std::string lowered = word;
        for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lowered == "left" || lowered == "right") {
            // "Left stick" becomes "Right stick", while "leftover" stays, since the whole run of
            // letters is compared. Only the first letter's case is kept: "LEFT" becomes "Right".
            const bool capital = std::isupper(static_cast<unsigned char>(word[0])) != 0;
            word = lowered == "left" ? "right" : "left";
            if (capital) word[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
        }
        out += word;
        at = end;
    }
    return out;
}

}  // namespace

void TutorialPrompts::describe(host::TypeBuilder<TutorialPrompts>& t) {
    t.field("prompt", &TutorialPrompts::prompt);
    t.field("promptText", &TutorialPrompts::promptText);
    t.field("briefing", &TutorialPrompts::briefing);
    t.field("followCamera", &TutorialPrompts::followCamera);
    t.field("bow", &TutorialPrompts::bow);
    t.field("keyWords", &TutorialPrompts::keyWords);
    t.field("padWords", &TutorialPrompts::padWords);
    t.field("touchWords", &TutorialPrompts::touchWords);
    t.field("readyWords", &TutorialPrompts::readyWords);
    t.field("readySeconds", &TutorialPrompts::readySeconds);
    t.field("steerSeconds", &TutorialPrompts::steerSeconds);
    t.field("aimDegrees", &TutorialPrompts::aimDegrees);
}

void TutorialPrompts::onFirstFrame() {
    hide(prompt);
    if (Preferences::Instance().Level() != kTeachingLevel) return;
    if (!promptText) {
        host::log("TutorialPrompts: no text to show the prompts in; level " + std::to_string(kTeachingLevel) +
                  " teaches nothing");
        return;
    }
    const auto check = [](const std::vector<std::string>& words, const char* which) {
        if (words.size() != kSteps)
            host::log("TutorialPrompts: " + std::to_string(words.size()) + " " + which + " prompts for " +
                      std::to_string(kSteps) + " steps; the keyboard's stand in for missing ones");
    };
    check(keyWords, "keyboard");
    check(padWords, "gamepad");
    check(touchWords, "touch");
    // Set last, so the returns above leave m_stage as it was.
    m_stage = Stage::Teaching;
}

void TutorialPrompts::onFrame() {
    if (m_stage == Stage::Off || m_stage == Stage::Done) return;
    // Called before the briefing check to keep its clock readings fresh; otherwise a pause made
    // during the briefing would count on the first frame after it.
    const bool stoodStill = matchStoodStill();
    if (briefingOpen()) {
        quiet();
        // Makes begin() take new starting values after the briefing, so shots fired or views
        // changed meanwhile don't count. m_step is kept, so the lesson resumes where it was.
        m_begun = false;
        return;
    }
    const float dt = runtime().clock().deltaTime();

    if (m_stage == Stage::Teaching && !m_begun) begin();
    // Tested again because begin() may just have run out of steps and moved on to Ready; the same
    // holds for the test further down.
    if (m_stage == Stage::Teaching) {
        // The pause panel takes the HUD away, and these prompts with it: the pause shows here
        // as game time that stood still while real time ran on.
        const bool done = static_cast<Step>(m_step) == Step::Pause ? stoodStill : stepDone(dt);
        if (done) {
            ++m_step;
            begin();
        }
    }
    if (m_stage == Stage::Teaching) {
        say(wordsFor(static_cast<Step>(m_step)));
        return;
    }

    say(readyWords);
    m_readyLeft -= dt;
    // The frame that enters Ready is already counted, so a readySeconds of 0 hides the prompt in
    // that same frame.
    if (m_readyLeft <= 0.0f) {
        quiet();
        m_stage = Stage::Done;
    }
}

void TutorialPrompts::begin() {
    m_begun = true;
    while (m_step < kSteps && !canSee(static_cast<Step>(m_step))) {
        const char* name = kStepNames[static_cast<std::size_t>(m_step)];
        host::log(std::string("TutorialPrompts: nothing in the scene shows the ") + name + " step; passed over");
        ++m_step;
    }
    if (m_step >= kSteps) {
        m_stage = Stage::Ready;
        m_readyLeft = readySeconds;
        return;
    }
    // Earlier actions don't count towards the new step: with 3 shots fired before the fire step,
    // m_shotsAtStart is 3 and only a fourth shot finishes it.
    m_steered = 0.0f;
    m_looked = 0.0f;
    if (const FollowCamera* camera = followCamera.get()) {
        m_lastLook = camera->look();
        // m_lastView moves along during the aim step, while m_viewAtStart stays fixed for the
        // camera step to compare with.
        m_lastView = m_viewAtStart = camera->view();
    }
    if (const GameManager* match = GameManager::instance.get()) m_shotsAtStart = match->shots();
    if (const BowScript* b = bow.get()) m_zoomedAtStart = b->zomm;
}

// Tells whether the object a step is measured on exists. Steer and Pause need only the runtime's
// input and clock, so they are never passed over.
bool TutorialPrompts::canSee(Step step) const {
    switch (step) {
        case Step::Aim:
        case Step::Camera: return followCamera.get() != nullptr;
        case Step::Fire: return GameManager::instance.get() != nullptr;
        case Step::Zoom: return bow.get() != nullptr;
        case Step::Steer:
        case Step::Pause: return true;
    }
    return true;
}

bool TutorialPrompts::stepDone(float dt) {
    // A reference removed since the step began: the step is taken as done, never stuck.
    switch (static_cast<Step>(m_step)) {
        case Step::Steer:
            // Either direction counts, and time adds up across pushes: 0.4 s one way and 0.6 s the
            // other make 1 s. Letting go halts the sum without clearing it.
            if (std::abs(runtime().input().axis("Horizontal")) >= kSteerPush) m_steered += dt;
            return m_steered >= steerSeconds;
        case Step::Aim: {
            const FollowCamera* camera = followCamera.get();
            if (!camera) return true;
            // A change of view centres the look: that jump is no aim of the player's.
            const glm::vec2 look = camera->look();
            // std::remainder takes the short way round the circle: from 359 to 1 the difference is
            // 2, not 358. Absolute values are summed, so 10 degrees out and 10 back count as 20.
            if (camera->view() == m_lastView)
                m_looked += std::abs(std::remainder(look.x - m_lastLook.x, 360.0f)) + std::abs(look.y - m_lastLook.y);
            m_lastLook = look;
            m_lastView = camera->view();
            return m_looked >= aimDegrees;
        }
        case Step::Fire: {
            const GameManager* match = GameManager::instance.get();
            return !match || match->shots() > m_shotsAtStart;
        }
        case Step::Zoom: {
            const BowScript* b = bow.get();
            // Any difference from the starting value counts, so it doesn't matter how zomm stood
            // when the step began.
            return !b || b->zomm != m_zoomedAtStart;
        }
        case Step::Camera: {
            const FollowCamera* camera = followCamera.get();
            return !camera || camera->view() != m_viewAtStart;
        }
        // Not decided here: onFrame() asks matchStoodStill() for this step instead.
        case Step::Pause: return false;
    }
    return true;
}

// Compares how far real and game time have moved since the previous call. With frames of 0.016 s,
// a running match gives a difference near 0, while a stopped one gives 0.016, above the limit of
// 0.008. The first call has nothing to measure from and returns false.
bool TutorialPrompts::matchStoodStill() {
    const host::Clock& clock = runtime().clock();
    const double realGap = clock.realTime() - m_lastRealTime;
    const double gameGap = clock.gameTime() - m_lastGameTime;
    const bool first = !m_clockRead;
    m_clockRead = true;
    m_lastRealTime = clock.realTime();
    m_lastGameTime = clock.gameTime();
    // Half a frame of stillness, so that rounding in the sums never reads as a pause.
    return !first && realGap - gameGap > 0.5 * clock.realDeltaTime();
}

// Without a MissionUI or its panel the briefing counts as closed, so the steps aren't held up.
bool TutorialPrompts::briefingOpen() const {
    const MissionUI* mission = briefing.get();
    const host::SceneObject* panel = mission ? mission->panelMission.get() : nullptr;
    return panel && panel->activeInHierarchy();
}

// Phones always speak of touch; elsewhere the words follow the device the player used last.
std::string TutorialPrompts::wordsFor(Step step) const {
    const std::vector<std::string>* words = &keyWords;
    if (phone(runtime().platform())) {
        words = &touchWords;
    } else if (runtime().input().lastDevice() == host::InputDevice::Gamepad) {
        words = &padWords;
    } else if (runtime().input().lastDevice() == host::InputDevice::Touch) {
        words = &touchWords;
    }
    const auto i = static_cast<std::size_t>(step);
    // A list that is too short borrows the keyboard's entry, with its side words unswapped; if
    // that is missing too, the prompt is empty.
    if (i >= words->size()) return i < keyWords.size() ? keyWords[i] : std::string();
    const bool mirrored = runtime().playerOptions().values().controlsOnLeft;
    // Only touch words are swapped, as mirroring moves the on-screen controls and not the keys or
    // the gamepad.
    if (words == &touchWords && mirrored && followsMirror(step)) return sidesSwapped((*words)[i]);
    return (*words)[i];
}

void TutorialPrompts::say(const std::string& words) {
    // Called every frame while a prompt is up, so the text is set only when it differs, for
    // instance after a change of device.
    if (host::Text* text = promptText.get(); text && text->text != words) text->setText(words);
    show(prompt);
}

void TutorialPrompts::quiet() { hide(prompt); }

}  // namespace game
