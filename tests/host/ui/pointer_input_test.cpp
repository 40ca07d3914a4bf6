#include <gtest/gtest.h>

#include "host/input/input.h"
#include "host/input/sdl_input.h"

namespace {

SDL_Event mouseMove(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

SDL_Event mouseButton(Uint8 button, bool down, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.which = which;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event finger(Uint32 type, SDL_FingerID id) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = 0.5f;
    e.tfinger.y = 0.5f;
    return e;
}

// Without a window, window points are screen pixels.
TEST(PointerInput, TheMouseMovesAndPressesThePointerWithItsLeftButton) {
    host::SdlInputMapper mapper;
    host::Input input;
    mapper.handle(mouseMove(300, 200), input);
    EXPECT_EQ(input.pointerPosition(), glm::vec2(300, 200));
    EXPECT_FALSE(input.pointerHeld());

    mapper.handle(mouseButton(SDL_BUTTON_RIGHT, true, 300, 200), input);
    EXPECT_FALSE(input.pointerHeld()) << "only the left button presses";
    mapper.handle(mouseButton(SDL_BUTTON_LEFT, true, 310, 205), input);
    input.beginFrame();
    EXPECT_TRUE(input.pointerDown());
    EXPECT_EQ(input.pointerPosition(), glm::vec2(310, 205));
    mapper.handle(mouseMove(400, 220), input);
    input.beginFrame();
    EXPECT_TRUE(input.pointerHeld()) << "a drag keeps it pressed";
    EXPECT_FALSE(input.pointerDown());
    mapper.handle(mouseButton(SDL_BUTTON_LEFT, false, 400, 220), input);
    input.beginFrame();
    EXPECT_TRUE(input.pointerUp());
}

TEST(PointerInput, TheFirstFingerDrivesThePointerAndTheMouseTouchEchoIsIgnored) {
    host::SdlInputMapper mapper;
    host::Input input;
    mapper.handle(mouseMove(50, 60), input);
    mapper.handle(finger(SDL_FINGERDOWN, 1), input);
    EXPECT_TRUE(input.pointerHeld());
    // SDL repeats touches as mouse events; they must not move or lift the pointer.
    mapper.handle(mouseButton(SDL_BUTTON_LEFT, false, 999, 999, SDL_TOUCH_MOUSEID), input);
    mapper.handle(mouseMove(999, 999, SDL_TOUCH_MOUSEID), input);
    EXPECT_TRUE(input.pointerHeld());
    EXPECT_NE(input.pointerPosition(), glm::vec2(999, 999));

    mapper.handle(finger(SDL_FINGERDOWN, 2), input);
    mapper.handle(finger(SDL_FINGERUP, 2), input);
    EXPECT_TRUE(input.pointerHeld()) << "a second finger lifting does not lift the pointer";
    mapper.handle(finger(SDL_FINGERUP, 1), input);
    EXPECT_FALSE(input.pointerHeld());
    mapper.handle(finger(SDL_FINGERDOWN, 2), input);
    EXPECT_TRUE(input.pointerHeld()) << "the next finger down takes over";
    mapper.handle(finger(SDL_FINGERUP, 2), input);
    EXPECT_FALSE(input.pointerHeld());
}

}  // namespace
