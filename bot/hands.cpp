/*
 * Carries out the bot's wishes in two stages. drive and tap only record what is wanted; apply then
 * writes it to the input and moves the fire and tap counters on, so a press or tap advances only
 * when apply runs. letGo cuts both short.
 */
#include "bot/hands.h"

#include "host/input/input.h"

namespace bot {

namespace {
constexpr int kFireHoldFrames = 2;
}  // namespace

bool Hands::drive(const Controls& controls) {
    m_controls = controls;
    if (!controls.fire || m_fireFrames > 0) return false;
    // Counts 4, 3 with the button down, then 2, 1 with it up; a new press is refused until 0, so
    // two presses never merge into one.
    m_fireFrames = 2 * kFireHoldFrames;
    return true;
}

bool Hands::tap(glm::vec2 screenPixels) {
    if (m_tapFrame > 0) return false;
    m_tapAt = screenPixels;
    m_tapFrame = 1;
    return true;
}

void Hands::rest() { m_controls = Controls{}; }

void Hands::apply(host::Input& input) {
    input.setVirtualAxis(m_names.steer, m_controls.steer);
    input.setVirtualAxis(m_names.throttle, m_controls.throttle);
    input.setVirtualAxis(m_names.lookX, m_controls.lookX);
    input.setVirtualAxis(m_names.lookY, m_controls.lookY);

    const bool fireDown = m_fireFrames > kFireHoldFrames;
    // Buttons are written only on a change, unlike the axes, which are written every frame.
    if (fireDown != m_fireHeld) input.setVirtualButton(m_names.fire, fireDown);
    m_fireHeld = fireDown;
    if (m_fireFrames > 0) --m_fireFrames;
    if (m_controls.pickUp != m_pickUpHeld) input.setVirtualButton(m_names.pickUp, m_controls.pickUp);
    m_pickUpHeld = m_controls.pickUp;

    if (m_tapFrame == 1) {
        input.setPointer(m_tapAt, true);
        m_tapFrame = 2;
    } else if (m_tapFrame == 2) {
        input.setPointer(m_tapAt, false);
        m_tapFrame = 0;
    }
}

void Hands::letGo(host::Input& input) {
    rest();
    m_fireFrames = 0;
    input.setVirtualAxis(m_names.steer, 0.0f);
    input.setVirtualAxis(m_names.throttle, 0.0f);
    input.setVirtualAxis(m_names.lookX, 0.0f);
    input.setVirtualAxis(m_names.lookY, 0.0f);
    if (m_fireHeld) input.setVirtualButton(m_names.fire, false);
    m_fireHeld = false;
    if (m_pickUpHeld) input.setVirtualButton(m_names.pickUp, false);
    m_pickUpHeld = false;
    // At 2 the pointer is down; at 1 the press was never sent, so dropping the tap is enough.
    if (m_tapFrame == 2) input.setPointer(m_tapAt, false);
    m_tapFrame = 0;
}

}  // namespace bot
