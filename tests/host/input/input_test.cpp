/*
 * Checks host::Input on its own, with values written straight into it instead of coming from
 * window events. Sources and on-screen controls write axes, buttons and keys; axes can be read
 * back at once, while button, key and mouse button changes wait for beginFrame(). The tests fix
 * how the two kinds of writer combine, how quick changes are spread over frames, and how pointer
 * takers are asked about a position.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/input/input.h"

namespace {

TEST(Input, AxesAddSourceAndOnScreenValuesWithinRange) {
    host::Input in;
    in.setAxis("Horizontal", 0.75f);
    in.setVirtualAxis("Horizontal", 0.5f);
    // 0.75 + 0.5 is 1.25, held to 1. The clamp applies to the sum as read and not to what is
    // stored: with -0.5 on screen the same source value gives 0.25.
    EXPECT_FLOAT_EQ(in.axis("Horizontal"), 1.0f);
    in.setVirtualAxis("Horizontal", -0.5f);
    EXPECT_FLOAT_EQ(in.axis("Horizontal"), 0.25f);
    EXPECT_FLOAT_EQ(in.axis("Unknown"), 0.0f);
    in.setAxis("Mouse X", 14.0f);
    EXPECT_FLOAT_EQ(in.axis("Mouse X"), 14.0f) << "mouse deltas are not clamped";
    in.resetAxes();
    EXPECT_FLOAT_EQ(in.axis("Horizontal"), 0.0f);
}

TEST(Input, DownAndUpLastOneFrame) {
    host::Input in;
    in.setVirtualButton("Fire1", true);
    in.setKey("space", true);
    in.setMouseButton(0, true);
    EXPECT_FALSE(in.button("Fire1")) << "shown from the next frame on";
    in.beginFrame();
    EXPECT_TRUE(in.button("Fire1"));
    EXPECT_TRUE(in.buttonDown("Fire1"));
    EXPECT_TRUE(in.keyDown("space"));
    EXPECT_TRUE(in.mouseButtonDown(0));
    in.beginFrame();
    EXPECT_TRUE(in.button("Fire1"));
    EXPECT_FALSE(in.buttonDown("Fire1")) << "held, not pressed again";
    EXPECT_FALSE(in.keyDown("space"));
    in.setVirtualButton("Fire1", false);
    in.beginFrame();
    EXPECT_TRUE(in.buttonUp("Fire1"));
    in.beginFrame();
    EXPECT_FALSE(in.buttonUp("Fire1"));
}

// What a source writes between frames, and what each following frame shows of the button:
// 'D' down (held), 'H' held, 'U' up, '.' nothing. Every press shows, however short.
TEST(Input, ChangesBetweenTwoFramesAreShownOnePerFrame) {
    struct Case {
        const char* what;
        // Changes queue up instead of overwriting each other. In the last row the release and new
        // press are both written after frame 0, so frames 1 and 2 show U and D and only frame 3
        // shows H. Writing the state it already has adds nothing to the queue.
        std::vector<bool> before;   // written before the first frame, from an idle button
        std::vector<bool> between;  // written after it
        const char* shows;
    } cases[] = {
        {"a press", {true}, {}, "DHH"},
        {"a tap inside one frame", {true, false}, {}, "DU.."},
        {"two taps inside one frame", {true, false, true, false}, {}, "DUDU."},
        {"the same state again and again", {true, true, true}, {false, false}, "DU."},
        {"a release and a new press while held", {true}, {false, true}, "DUDH"},
    };
    for (const Case& c : cases) {
        host::Input in;
        for (bool held : c.before) in.setButton("Fire1", held);
        std::string shows;
        // The expected string also sets how many frames run, one per character.
        for (std::size_t frame = 0; frame < std::string(c.shows).size(); ++frame) {
            if (frame == 1)
                for (bool held : c.between) in.setButton("Fire1", held);
            in.beginFrame();
            char f = '.';
            if (in.buttonDown("Fire1")) f = 'D';
            else if (in.buttonUp("Fire1")) f = 'U';
            else if (in.button("Fire1")) f = 'H';
            // No expected string contains '?', so a press that does not read as held fails its
            // row.
            if (in.buttonDown("Fire1") && !in.button("Fire1")) f = '?';  // a press is held on its frame
            shows += f;
        }
        EXPECT_EQ(shows, c.shows) << c.what;
    }
}

TEST(Input, AnOnScreenControlAndASourceHoldOneButtonTogether) {
    host::Input in;
    in.setButton("Jump", true);
    in.beginFrame();
    // The on-screen press is written before the source lets go, so there is no moment between the
    // two frames when neither holds the button.
    in.setVirtualButton("Jump", true);
    in.setButton("Jump", false);
    in.beginFrame();
    EXPECT_TRUE(in.button("Jump"));
    EXPECT_FALSE(in.buttonUp("Jump") || in.buttonDown("Jump")) << "held throughout by one or the other";
    in.setVirtualButton("Jump", false);
    in.beginFrame();
    EXPECT_TRUE(in.buttonUp("Jump"));
}

// Who takes the pointer, asked where a press lands.
TEST(Input, PointerTakersAreAskedWhereAPressLands) {
    // Declared before the Input it is registered with, and so destroyed after it.
    struct LeftHalf : host::PointerTaker {
        bool takesPointerAt(glm::vec2 p) override { return p.x < 640.0f; }
    } left;
    host::Input in;
    EXPECT_FALSE(in.pointerTakenAt({100, 100})) << "nothing registered: the scene";
    in.addPointerTaker(left);
    in.addPointerTaker(left);
    EXPECT_TRUE(in.pointerTakenAt({100, 100}));
    EXPECT_FALSE(in.pointerTakenAt({900, 100}));
    in.removePointerTaker(left);
    EXPECT_FALSE(in.pointerTakenAt({100, 100})) << "registered twice, removed once: gone";
}

}  // namespace
