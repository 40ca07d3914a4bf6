/*
 * Feeds SDL events to SdlInputMapper and checks what a game then reads from host::Input. An
 * InputMapping, loaded from config/input.json or taken from the defaults, says which keys, pad
 * controls and mouse buttons drive each named axis and button. The mapper remembers what is held
 * on each device and writes the combined result into the Input. A frame runs in order:
 * beginEvents(), handle() for each event, then Input::beginFrame(), after which button changes
 * show. Axes can be read as soon as an event is handled.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/input/input.h"
#include "host/input/sdl_input.h"
#include "host/testing/harness.h"
#include "tests/support/sdl_events.h"

namespace {

using testsupport::key;
using testsupport::motion;
using testsupport::mouseButton;
using testsupport::padAxis;
using testsupport::padButton;

// Loads the mapping from the content directory in the source tree. The harness is created first so
// that a complaint from load() lands in its log. The failure message may call front() because
// gtest evaluates it only when the log is not empty.
host::InputMapping shippedMapping() {
    host::testing::Harness h;
    host::InputMapping mapping = host::InputMapping::load(REEFGUARD_SOURCE_CONTENT_DIR);
    EXPECT_TRUE(h.log().empty()) << "the shipped input.json loads without complaint: " << h.log().front();
    return mapping;
}

// What the player does on each device, and what the game then reads, with the shipped file.
TEST(SdlInputMapper, ShippedControlsReachTheNamedAxesAndButtons) {
    // Events are handled in the order listed, and sees looks at the state left after them, so a
    // row can describe a sequence such as press, release and a late repeat.
    struct Case {
        const char* does;
        std::vector<SDL_Event> events;
        std::function<bool(const host::Input&)> sees;
    };
    // Keys and full travel are compared exactly, half travel within 0.01. A stick at 16384 of
    // 32767 must read about 0.5 although 3000, about 0.09, reads zero: past the dead zone the
    // value is passed on as it is, not stretched to start from zero at the edge. A pull on the
    // left trigger counts as negative throttle, so the same half travel reads -0.5.
    const std::vector<Case> cases = {
        {"W throttles forward", {key(SDLK_w, true)}, [](auto& in) { return in.axis("Vertical") == 1.0f && in.key("w"); }},
        {"S throttles back", {key(SDLK_s, true)}, [](auto& in) { return in.axis("Vertical") == -1.0f; }},
        {"A steers left", {key(SDLK_a, true)}, [](auto& in) { return in.axis("Horizontal") == -1.0f; }},
        {"A and D cancel", {key(SDLK_a, true), key(SDLK_d, true)}, [](auto& in) { return in.axis("Horizontal") == 0.0f; }},
        {"D and Right count once", {key(SDLK_d, true), key(SDLK_RIGHT, true)},
         [](auto& in) { return in.axis("Horizontal") == 1.0f; }},
        {"Space jumps and does not fire", {key(SDLK_SPACE, true)},
         [](auto& in) { return !in.button("Fire1") && in.button("Jump") && in.key("space"); }},
        {"F fires", {key(SDLK_f, true)}, [](auto& in) { return in.button("Fire1") && !in.button("Jump"); }},
        {"pad left shoulder jumps", {padButton(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true)},
         [](auto& in) { return in.button("Jump") && !in.button("Fire1"); }},
        {"pad left stick press runs", {padButton(SDL_CONTROLLER_BUTTON_LEFTSTICK, true)},
         [](auto& in) { return in.button("Run"); }},
        {"pad X picks up", {padButton(SDL_CONTROLLER_BUTTON_X, true)}, [](auto& in) { return in.button("PickUp"); }},
        {"left click on the scene fires", {mouseButton(SDL_BUTTON_LEFT, true)},
         [](auto& in) { return in.button("Fire1") && in.mouseButton(0); }},
        {"a touch, echoed as a left click, is no mouse button", {[] { auto e = mouseButton(SDL_BUTTON_LEFT, true); e.button.which = SDL_TOUCH_MOUSEID; return e; }()},
         [](auto& in) { return !in.button("Fire1") && !in.mouseButton(0); }},
        {"the right button held is no zoom", {mouseButton(SDL_BUTTON_RIGHT, true)},
         [](auto& in) { return !in.button("Zoom") && in.mouseButton(1); }},
        {"middle click is button 2", {mouseButton(SDL_BUTTON_MIDDLE, true)}, [](auto& in) { return in.mouseButton(2); }},
        {"Shift runs", {key(SDLK_LSHIFT, true)}, [](auto& in) { return in.button("Run") && in.key("left shift"); }},
        {"Ctrl crouches", {key(SDLK_LCTRL, true)}, [](auto& in) { return in.button("Crouch") && in.key("left ctrl"); }},
        {"Escape pauses and goes back", {key(SDLK_ESCAPE, true)},
         [](auto& in) { return in.button("Pause") && in.button("Back") && in.key("escape"); }},
        {"pad B goes back and zooms", {padButton(SDL_CONTROLLER_BUTTON_B, true)},
         [](auto& in) { return in.button("Back") && in.button("Zoom") && !in.button("Pause"); }},
        {"Z zooms and does not go back", {key(SDLK_z, true)}, [](auto& in) { return in.button("Zoom") && !in.button("Back"); }},
        {"E picks up", {key(SDLK_e, true)}, [](auto& in) { return in.button("PickUp") && in.key("e"); }},
        {"C changes the view", {key(SDLK_c, true)}, [](auto& in) { return in.button("Camera"); }},
        {"pad A fires and does not jump", {padButton(SDL_CONTROLLER_BUTTON_A, true)},
         [](auto& in) { return in.button("Fire1") && !in.button("Jump"); }},
        {"pad Start pauses", {padButton(SDL_CONTROLLER_BUTTON_START, true)}, [](auto& in) { return in.button("Pause"); }},
        {"right trigger throttles", {padAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767)},
         [](auto& in) { return in.axis("Vertical") == 1.0f; }},
        {"left trigger reverses", {padAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 16384)},
         [](auto& in) { return std::abs(in.axis("Vertical") + 0.5f) < 0.01f; }},
        {"left stick pushed up walks forward", {padAxis(SDL_CONTROLLER_AXIS_LEFTY, -32768)},
         [](auto& in) { return in.axis("Vertical") == 1.0f; }},
        {"left stick steers", {padAxis(SDL_CONTROLLER_AXIS_LEFTX, 16384)},
         [](auto& in) { return std::abs(in.axis("Horizontal") - 0.5f) < 0.01f; }},
        {"a resting stick inside the dead zone reads zero", {padAxis(SDL_CONTROLLER_AXIS_LEFTX, 3000)},
         [](auto& in) { return in.axis("Horizontal") == 0.0f; }},
        {"a key repeat after the release presses nothing", {key(SDLK_w, true), key(SDLK_w, false), [] { auto e = key(SDLK_w, true); e.key.repeat = 1; return e; }()},
         [](auto& in) { return in.axis("Vertical") == 0.0f && !in.key("w"); }},
    };
    const host::InputMapping mapping = shippedMapping();
    for (const Case& c : cases) {
        // A new Input and mapper for each row, since both remember what is held; only the loaded
        // mapping is shared.
        host::Input input;
        host::SdlInputMapper mapper(mapping);
        mapper.beginEvents(input);
        for (const SDL_Event& e : c.events) mapper.handle(e, input);
        // Two frames: what is held still is, and a quick tap has come and gone.
        input.beginFrame();
        input.beginFrame();
        EXPECT_TRUE(c.sees(input)) << c.does;
    }
}

// The right button looks while held and dragged, and zooms when clicked: only a short press
// released without dragging is a click, and it presses Zoom for one frame.
TEST(SdlInputMapper, ARightClickZoomsOnceAndARightDragOnlyLooks) {
    struct Case {
        const char* does;
        int dragPixels;
        Uint32 heldMilliseconds;
        bool zooms;
    };
    const host::InputMapping mapping = shippedMapping();
    // The rows sit on both sides of the two limits: 4 pixels is still a click and 40 is a drag,
    // 120 ms is a click and 900 is a hold. Either limit alone is enough to rule a click out.
    for (const Case& c : {Case{"a click", 0, 120, true}, Case{"a click with a tremor", 4, 120, true},
                          Case{"a drag to look", 40, 120, false}, Case{"a long hold", 0, 900, false}}) {
        SCOPED_TRACE(c.does);
        host::Input input;
        host::SdlInputMapper mapper(mapping);
        mapper.beginEvents(input);
        SDL_Event down = mouseButton(SDL_BUTTON_RIGHT, true), up = mouseButton(SDL_BUTTON_RIGHT, false);
        // The hold is measured from the events' own timestamps, so the test sets them and does not
        // wait: pressed at 1000 and released at 1120 for a click, or at 1900 for the long hold.
        down.button.timestamp = 1000;
        up.button.timestamp = 1000 + c.heldMilliseconds;
        mapper.handle(down, input);
        if (c.dragPixels) mapper.handle(motion(c.dragPixels, 0), input);
        mapper.handle(up, input);
        input.beginFrame();
        // Whether it was a click is known only at the release, so Zoom goes down on the first
        // frame after that, not while the button is held.
        EXPECT_EQ(input.buttonDown("Zoom"), c.zooms);
        // No event and no beginEvents() comes between the two frames, so the press of Zoom has to
        // end by itself.
        input.beginFrame();
        EXPECT_FALSE(input.button("Zoom")) << "for one frame only";
    }
}

TEST(SdlInputMapper, ShippedFileIsTheDefaultControls) {
    const host::InputMapping shipped = shippedMapping();
    const host::InputMapping defaults = host::InputMapping::defaults();
    // The sizes are asserted before the loop because it indexes both lists with one counter.
    // Buttons are compared by position, so their order in the file has to follow the defaults too.
    ASSERT_EQ(shipped.axes.size(), defaults.axes.size());
    ASSERT_EQ(shipped.buttons.size(), defaults.buttons.size());
    for (std::size_t i = 0; i < shipped.buttons.size(); ++i) {
        EXPECT_EQ(shipped.buttons[i].name, defaults.buttons[i].name);
        EXPECT_EQ(shipped.buttons[i].keys, defaults.buttons[i].keys);
        EXPECT_EQ(shipped.buttons[i].gamepad, defaults.buttons[i].gamepad) << shipped.buttons[i].name;
        EXPECT_EQ(shipped.buttons[i].mouse, defaults.buttons[i].mouse) << shipped.buttons[i].name;
        EXPECT_EQ(shipped.buttons[i].mouseClicks, defaults.buttons[i].mouseClicks) << shipped.buttons[i].name;
    }
}

// F and pad A are both bound to Fire1 in the default mapping. The button is the union of its
// sources, so letting go of the key alone gives neither a release nor a second press; Fire1 ends
// only when the pad lets go as well.
TEST(SdlInputMapper, ButtonStaysHeldWhileAnyOfItsSourcesIs) {
    host::Input input;
    host::SdlInputMapper mapper;
    mapper.handle(key(SDLK_f, true), input);
    mapper.handle(padButton(SDL_CONTROLLER_BUTTON_A, true), input);
    input.beginFrame();
    mapper.handle(key(SDLK_f, false), input);
    input.beginFrame();
    EXPECT_TRUE(input.button("Fire1")) << "the pad still holds it";
    EXPECT_FALSE(input.buttonUp("Fire1"));
    EXPECT_FALSE(input.key("space"));
    mapper.handle(padButton(SDL_CONTROLLER_BUTTON_A, false), input);
    input.beginFrame();
    EXPECT_FALSE(input.button("Fire1"));
}

TEST(SdlInputMapper, UnpluggedPadAndLostFocusLetEverythingGo) {
    host::Input input;
    host::SdlInputMapper mapper;
    mapper.handle(padAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767), input);
    SDL_Event removed{};
    // An unplugged pad sends no event that brings its trigger back to zero, so its removal has to
    // clear what it held. Vertical is 1 before this and 0 right after.
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    removed.cdevice.which = 7;
    mapper.handle(removed, input);
    EXPECT_EQ(input.axis("Vertical"), 0.0f);

    mapper.handle(key(SDLK_w, true), input);
    mapper.handle(mouseButton(SDL_BUTTON_LEFT, true), input);
    SDL_Event focus{};
    // Once the window has lost focus, the key and button releases may never arrive, so the mapper
    // must let go of everything itself.
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    mapper.handle(focus, input);
    input.beginFrame();
    // The click and its forced release both fall before the first frame, and a button shows one
    // change per frame: pressed on the first, released on the second. After a single frame Fire1
    // would still read as held.
    input.beginFrame();
    EXPECT_EQ(input.axis("Vertical"), 0.0f);
    EXPECT_FALSE(input.key("w"));
    EXPECT_FALSE(input.button("Fire1"));
    EXPECT_FALSE(input.mouseButton(0));
}

TEST(SdlInputMapper, OwnBindingsReplaceTheDefaults) {
    host::testing::Harness h;
    // The file stands in place of the defaults as a whole and is not merged with them: W no longer
    // drives Vertical, and Space presses no Jump because the file names no such button. The line
    // starting with slashes also shows that the loader accepts comments, since the log must stay
    // empty.
    h.writeContent("config/input.json", R"({
      // a left-handed player
      "axes": [ { "name": "Vertical", "positive": ["i"], "negative": ["k"] } ],
      "buttons": [ { "name": "Fire1", "keys": ["Right Ctrl"], "gamepad": ["rightshoulder"] } ] })");
    host::Input input;
    host::SdlInputMapper mapper(host::InputMapping::load(h.contentDir()));
    EXPECT_TRUE(h.log().empty());
    mapper.handle(key(SDLK_w, true), input);
    EXPECT_EQ(input.axis("Vertical"), 0.0f);
    mapper.handle(key(SDLK_k, true), input);
    EXPECT_EQ(input.axis("Vertical"), -1.0f);
    mapper.handle(key(SDLK_RCTRL, true), input);
    mapper.handle(key(SDLK_SPACE, true), input);
    input.beginFrame();
    EXPECT_TRUE(input.button("Fire1")) << "key names are matched in lower case";
    EXPECT_FALSE(input.button("Jump"));
}

TEST(SdlInputMapper, BadFileIsOneLogLineAndTheDefaults) {
    struct Case {
        const char* text;  // null: no file at all
        // The start of the log line, not all of it. Line and column count from 1 and point at the
        // offending value: in the "ww" row, column 45 is its opening quote. Where something is
        // absent they point at what should hold it, as with the nameless button, whose object
        // opens at column 14. For the cut-off text they point just past its end, column 13 after
        // 12 characters.
        const char* logged;
    };
    const std::vector<Case> cases = {
        {nullptr, "config/input.json: cannot be read; using the default controls"},
        {"{ \"axes\": [ ", "config/input.json:1:13: not valid JSON"},
        {"[1, 2]", "config/input.json:1:1: not an object; using the default controls"},
        {R"({"axes": {"name": "Vertical"}})", "config/input.json:1:10: axes is not a list; using the default controls"},
        {R"({"axes": [{"name": "Vertical", "positive": ["ww"]}]})",
         "config/input.json:1:45: axis \"Vertical\": unknown key \"ww\"; using the default controls"},
        {R"({"axes": [{"name": "Vertical", "gamepad": [{"axis": "thumbwheel"}]}]})",
         "config/input.json:1:53: axis \"Vertical\": unknown gamepad axis \"thumbwheel\"; using the default controls"},
        {R"({"buttons": [{"name": "Fire1", "gamepad": ["z"]}]})",
         "config/input.json:1:44: button \"Fire1\": unknown gamepad button \"z\"; using the default controls"},
        {R"({"buttons": [{"name": "Fire1", "mouse": [5]}]})",
         "config/input.json:1:42: button \"Fire1\": mouse buttons are 0, 1 or 2; using the default controls"},
        {R"({"buttons": [{"keys": ["space"]}]})", "config/input.json:1:14: a button without a name; using the default controls"},
        {R"({"axes": [{"name": "Mouse X", "mouse": "x", "scale": "fast"}]})",
         "config/input.json:1:54: axis \"Mouse X\": scale is not a number; using the default controls"},
    };
    for (const Case& c : cases) {
        host::testing::Harness h;
        // With no text nothing is written, and load() meets a missing file.
        if (c.text) h.writeContent("config/input.json", c.text);
        host::Input input;
        host::SdlInputMapper mapper(host::InputMapping::load(h.contentDir()));
        // Exactly one line, asserted because the next checks index it: one bad value must not set
        // off a string of further complaints.
        ASSERT_EQ(h.log().size(), 1u) << (c.text ? c.text : "no file");
        // rfind() with position 0 can match only at the very start, which makes this a test for a
        // prefix. The ending is checked separately because in the JSON syntax row the parser's own
        // detail may stand between the two.
        EXPECT_EQ(h.log()[0].rfind(c.logged, 0), 0u) << h.log()[0];
        EXPECT_NE(h.log()[0].find("; using the default controls"), std::string::npos);
        // W and F come from the defaults. Even where the file held a valid part, such as the name
        // Vertical beside an unknown key, none of it may replace them.
        mapper.handle(key(SDLK_w, true), input);
        mapper.handle(key(SDLK_f, true), input);
        input.beginFrame();
        EXPECT_EQ(input.axis("Vertical"), 1.0f) << "defaults in force after: " << c.logged;
        EXPECT_TRUE(input.button("Fire1"));
    }
}

// "Mouse X" and "Mouse Y" are this frame's motion times the scale (0.1), upward positive.
TEST(SdlInputMapper, LockedCursorFeedsRelativeMotionToTheLookAxes) {
    host::Input input;
    host::SdlInputMapper mapper;

    mapper.beginEvents(input);
    mapper.handle(motion(30, 10), input);
    EXPECT_EQ(input.axis("Mouse X"), 0.0f) << "a free cursor only points";

    mapper.setCursorLocked(true);
    EXPECT_TRUE(mapper.cursorLocked());
    // The two motions add up to 50 across and -30 down. Times 0.1 that is 5 and, with the vertical
    // sign turned, 3. Both lie beyond 1, so they also show that the look axes escape the clamp
    // other axes have.
    mapper.handle(motion(30, 10), input);
    mapper.handle(motion(20, -40), input);
    EXPECT_FLOAT_EQ(input.axis("Mouse X"), 5.0f) << "the frame's motions add up, unclamped";
    EXPECT_FLOAT_EQ(input.axis("Mouse Y"), 3.0f) << "moving up is positive";

    // Motion belongs to one frame, and a still mouse sends no event that could zero it, so
    // beginEvents() clears the sum. It therefore has to run before a frame's events are handled,
    // not after.
    mapper.beginEvents(input);
    EXPECT_EQ(input.axis("Mouse X"), 0.0f) << "a still mouse next frame reads zero";
    EXPECT_EQ(input.axis("Mouse Y"), 0.0f);

    // Unlocked first, so that only the held right button can account for the motion that follows:
    // -10 times 0.1 is -1.
    mapper.setCursorLocked(false);
    mapper.handle(mouseButton(SDL_BUTTON_RIGHT, true), input);
    mapper.handle(motion(-10, 0), input);
    EXPECT_FLOAT_EQ(input.axis("Mouse X"), -1.0f) << "the right button held looks around";
}

TEST(SdlInputMapper, ResetAxesNeutralisesUntilTheNextEvent) {
    host::Input input;
    host::SdlInputMapper mapper;
    mapper.handle(key(SDLK_w, true), input);
    mapper.setCursorLocked(true);
    mapper.handle(motion(50, 0), input);
    // Clears the values in the Input but not the mapper's memory of what is held. The next
    // beginEvents() writes the axes again from that memory, so W gives 1 without a new key event,
    // while the 50 pixels of motion belonged to the earlier frame and do not return.
    input.resetAxes();
    EXPECT_EQ(input.axis("Vertical"), 0.0f);
    EXPECT_EQ(input.axis("Mouse X"), 0.0f);
    mapper.beginEvents(input);
    EXPECT_EQ(input.axis("Vertical"), 1.0f) << "a key still held reads again at the next frame";
    EXPECT_EQ(input.axis("Mouse X"), 0.0f);
}

}  // namespace
