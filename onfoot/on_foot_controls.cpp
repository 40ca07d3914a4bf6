/*
 * Turns HUD taps into virtual button states on the runtime's input. Jump and PickUp only record a
 * real-time deadline and Run flips a flag; onFrame compares them with the clock and writes the
 * buttons, and onDisabled releases them. The frame step also shows or hides the pick-up button.
 */
#include "onfoot/on_foot_controls.h"

#include "host/app/runtime.h"
#include "host/reflect/type_info.h"
#include "onfoot/trigger.h"

namespace game {

namespace {

constexpr const char* kJump = "Jump";
constexpr const char* kRun = "Run";

}  // namespace

void OnFootControls::describe(host::TypeBuilder<OnFootControls>& t) {
    t.field("walker", &OnFootControls::walker);
    t.field("pickUpButton", &OnFootControls::pickUpButton);
    t.field("reach", &OnFootControls::reach);
    t.field("pressSeconds", &OnFootControls::pressSeconds);
    t.operation("Jump", &OnFootControls::Jump);
    t.operation("PickUp", &OnFootControls::PickUp);
    t.operation("Run", &OnFootControls::Run);
}

// A second tap before the deadline prolongs the press instead of adding one: with 0.15 seconds,
// taps at 10.00 and 10.10 hold the button until 10.25.
void OnFootControls::Jump() { m_jumpUntil = runtime().clock().realTime() + pressSeconds; }
void OnFootControls::PickUp() { m_pickUpUntil = runtime().clock().realTime() + pressSeconds; }
void OnFootControls::Run() { m_running = !m_running; }

void OnFootControls::onFirstFrame() {
    if (host::SceneObject* button = pickUpButton.get()) button->setActive(false);
}

void OnFootControls::onFrame() {
    host::Input& input = runtime().input();
    const double now = runtime().clock().realTime();
    const bool jump = now < m_jumpUntil, pickUp = now < m_pickUpUntil;
    // m_held grants one more pass after the last press ends, and that pass writes the releases.
    // Later idle frames write nothing to the virtual buttons.
    if (jump || pickUp || m_running || m_held) {
        input.setVirtualButton(kJump, jump);
        input.setVirtualButton(Trigger::kPickUpButton, pickUp);
        input.setVirtualButton(kRun, m_running);
        m_held = jump || pickUp || m_running;
    }
    if (host::SceneObject* button = pickUpButton.get()) {
        // The device test comes first, so without touch the scan over the scene's objects is
        // skipped.
        const bool wanted = touchScreen() && arrowInReach();
        if (button->activeSelf() != wanted) button->setActive(wanted);
    }
}

// A HUD switched off (the match over, the level at sea) lets go of what it held.
void OnFootControls::onDisabled() {
    host::Input& input = runtime().input();
    input.setVirtualButton(kJump, false);
    input.setVirtualButton(Trigger::kPickUpButton, false);
    input.setVirtualButton(kRun, false);
    m_running = m_held = false;
    // A deadline left standing would press its button again if the HUD came back before it passed.
    m_jumpUntil = m_pickUpUntil = -1.0;
}

bool OnFootControls::touchScreen() const {
    const host::Platform platform = runtime().platform();
    return platform == host::Platform::Android || platform == host::Platform::IPhone ||
           runtime().input().lastDevice() == host::InputDevice::Touch;
}

bool OnFootControls::arrowInReach() {
    const host::SceneObject* player = walker.get();
    if (!player || !player->activeInHierarchy()) return false;
    const glm::vec3 at = player->transform().position();
    bool found = false;
    runtime().forEachObject([&](host::SceneObject& o) {
        // Once an arrow is found, the remaining visits return at once.
        if (found || !o.activeInHierarchy()) return;
        const Trigger* spot = o.getComponent<Trigger>();
        if (spot && spot->activated && !spot->collected() && glm::distance(o.transform().position(), at) <= reach)
            found = true;
    });
    return found;
}

}  // namespace game
