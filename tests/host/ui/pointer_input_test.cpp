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

// Without a window, window points are screen pixels. The input shows the pointer as of the
// frame's start, so each step ends with the frame's beginning.
TEST(PointerInput, TheMouseMovesAndPressesThePointerWithItsLeftButton) {
    host::SdlInputMapper mapper;
    host::Input input;
    mapper.handle(mouseMove(300, 200), input);
    input.beginFrame();
    EXPECT_EQ(input.pointerPosition(), glm::vec2(300, 200));
    EXPECT_FALSE(input.pointerHeld());

    mapper.handle(mouseButton(SDL_BUTTON_RIGHT, true, 300, 200), input);
    input.beginFrame();
    EXPECT_FALSE(input.pointerHeld()) << "only the left button presses";
    mapper.handle(mouseButton(SDL_BUTTON_LEFT, true, 310, 205), input);
    input.beginFrame();
    EXPECT_TRUE(input.pointerDown());
    EXPECT_EQ(input.pointerPosition(), glm::vec2(310, 205));
    mapper.handle(mouseMove(400, 220), input);
    input.beginFrame();
    EXPECT_TRUE(input.pointerHeld()) << "a drag keeps it pressed";
    EXPECT_FALSE(input.pointerDown());
    EXPECT_EQ(input.pointerPosition(), glm::vec2(400, 220));
    mapper.handle(mouseButton(SDL_BUTTON_LEFT, false, 400, 220), input);
    input.beginFrame();
    EXPECT_TRUE(input.pointerUp());
}

// A click quicker than a frame: pressed where it went down on one frame, released where it
// came up on the next, then where the mouse went afterwards.
TEST(PointerInput, AClickBetweenTwoFramesShowsAsAPressThenARelease) {
    host::SdlInputMapper mapper;
    host::Input input;
    mapper.handle(mouseButton(SDL_BUTTON_LEFT, true, 100, 100), input);
    mapper.handle(mouseMove(120, 100), input);
    mapper.handle(mouseButton(SDL_BUTTON_LEFT, false, 140, 100), input);
    mapper.handle(mouseMove(500, 300), input);
    input.beginFrame();
    EXPECT_TRUE(input.pointerDown());
    EXPECT_EQ(input.pointerPosition(), glm::vec2(100, 100));
    input.beginFrame();
    EXPECT_TRUE(input.pointerUp());
    EXPECT_EQ(input.pointerPosition(), glm::vec2(140, 100));
    input.beginFrame();
    EXPECT_FALSE(input.pointerHeld() || input.pointerDown() || input.pointerUp());
    EXPECT_EQ(input.pointerPosition(), glm::vec2(500, 300));
}

TEST(PointerInput, TheFirstFingerDrivesThePointerAndTheMouseTouchEchoIsIgnored) {
    host::SdlInputMapper mapper;
    host::Input input;
    const auto frame = [&] {
        input.beginFrame();
        input.beginFrame();  // a second frame: any quick tap has been shown and gone
    };
    mapper.handle(mouseMove(50, 60), input);
    mapper.handle(finger(SDL_FINGERDOWN, 1), input);
    frame();
    EXPECT_TRUE(input.pointerHeld());
    // SDL repeats touches as mouse events; they must not move or lift the pointer.
    mapper.handle(mouseButton(SDL_BUTTON_LEFT, false, 999, 999, SDL_TOUCH_MOUSEID), input);
    mapper.handle(mouseMove(999, 999, SDL_TOUCH_MOUSEID), input);
    frame();
    EXPECT_TRUE(input.pointerHeld());
    EXPECT_NE(input.pointerPosition(), glm::vec2(999, 999));

    mapper.handle(finger(SDL_FINGERDOWN, 2), input);
    mapper.handle(finger(SDL_FINGERUP, 2), input);
    frame();
    EXPECT_TRUE(input.pointerHeld()) << "a second finger lifting does not lift the pointer";
    mapper.handle(finger(SDL_FINGERUP, 1), input);
    frame();
    EXPECT_FALSE(input.pointerHeld());
    mapper.handle(finger(SDL_FINGERDOWN, 2), input);
    frame();
    EXPECT_TRUE(input.pointerHeld()) << "the next finger down takes over";
    mapper.handle(finger(SDL_FINGERUP, 2), input);
    frame();
    EXPECT_FALSE(input.pointerHeld());
}

}  // namespace
