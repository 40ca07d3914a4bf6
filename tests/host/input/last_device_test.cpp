// Which device the player used last, as the window's events tell it: presses, touches and
// sticks pushed past the dead zone say so; releases, a resting stick and a mouse that only
// moves leave the answer as it was.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/input/input.h"
#include "host/input/sdl_input.h"

namespace {

using host::InputDevice;

// The type decides which member of the SDL_Event union is meant, so each helper below starts here
// and then fills in the member that belongs to its type.
SDL_Event event(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
}

SDL_Event key(bool down) {
    SDL_Event e = event(down ? SDL_KEYDOWN : SDL_KEYUP);
    e.key.keysym.sym = SDLK_q;
    return e;
}

// SDL marks mouse events it makes up from touches with SDL_TOUCH_MOUSEID in which; the default 0
// stands for an ordinary mouse.
SDL_Event click(bool down, Uint32 which = 0) {
    SDL_Event e = event(down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP);
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = which;
    return e;
}

SDL_Event padButton(bool down) {
    SDL_Event e = event(down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP);
    e.cbutton.which = 4;
    e.cbutton.button = SDL_CONTROLLER_BUTTON_A;
    return e;
}

// Raw SDL range, -32768 to 32767: 16000 is about 0.49 of full travel, and 3000 about 0.09, inside
// the dead zone.
SDL_Event stick(Sint16 value) {
    SDL_Event e = event(SDL_CONTROLLERAXISMOTION);
    e.caxis.which = 4;
    e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
    e.caxis.value = value;
    return e;
}

SDL_Event finger(Uint32 type) {
    SDL_Event e = event(type);
    e.tfinger.fingerId = 1;
    return e;
}

SDL_Event motion() {
    SDL_Event e = event(SDL_MOUSEMOTION);
    e.motion.xrel = 40;
    return e;
}

TEST(LastDevice, FollowsPressesTouchesAndPushedSticksOnly) {
    // In each row the device before is not the one the events arrive from. Without that, a row
    // expecting no change would pass even if the event were wrongly counted.
    struct Case {
        const char* does;
        InputDevice before;
        std::vector<SDL_Event> events;
        InputDevice after;
    };
    const std::vector<Case> cases = {
        {"a key press", InputDevice::Gamepad, {key(true)}, InputDevice::KeyboardMouse},
        {"a mouse click", InputDevice::Gamepad, {click(true)}, InputDevice::KeyboardMouse},
        {"a pad button", InputDevice::KeyboardMouse, {padButton(true)}, InputDevice::Gamepad},
        {"a stick pushed half way", InputDevice::KeyboardMouse, {stick(16000)}, InputDevice::Gamepad},
        {"a finger down", InputDevice::KeyboardMouse, {finger(SDL_FINGERDOWN)}, InputDevice::Touch},
        {"a stick resting just off centre", InputDevice::KeyboardMouse, {stick(3000), stick(-3000)},
         InputDevice::KeyboardMouse},
        {"a key let go (the press came before the pad)", InputDevice::Gamepad, {key(false)}, InputDevice::Gamepad},
        {"a pad button let go", InputDevice::KeyboardMouse, {padButton(false)}, InputDevice::KeyboardMouse},
        {"the mouse only moved", InputDevice::Gamepad, {motion()}, InputDevice::Gamepad},
        {"a touch echoed as a click", InputDevice::Touch, {click(true, SDL_TOUCH_MOUSEID)}, InputDevice::Touch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.does);
        host::Input input;
        host::SdlInputMapper mapper;
        // Seeds the answer directly, so no earlier event is needed that could leave state in the
        // mapper.
        input.setLastDevice(c.before);
        for (const SDL_Event& e : c.events) mapper.handle(e, input);
        // Read without a beginFrame(): unlike button presses, the last device changes as soon as
        // the event is handled.
        EXPECT_EQ(input.lastDevice(), c.after);
    }
}

TEST(LastDevice, KeyboardAndMouseUntilAnotherIsUsed) {
    EXPECT_EQ(host::Input().lastDevice(), InputDevice::KeyboardMouse);
}

}  // namespace
