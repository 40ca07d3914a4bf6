/*
 * Loads a scene whose panel of buttons starts inactive, then checks how keys, the pad, the stick
 * and the pointer move the focus and press the focused button. Each test builds a PanelFixture and
 * calls open(), which shows the panel and fetches the ButtonFocus that focused() reads. Input is
 * set on the runtime and takes effect when the harness steps a frame. Results come back by two
 * routes: the name of the focused button's object, and the list that Presses gathers through the
 * onClick bindings.
 */
#include "host/ui/button_focus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/scene/scene.h"
#include "host/testing/harness.h"
#include "host/ui/button.h"
#include "host/ui/image.h"
#include "host/ui/pointer_router.h"
#include "host/ui/rect_transform.h"

namespace {

using host::Button;
using host::ButtonFocus;
using host::testing::Harness;

// What the buttons reach: the names of the buttons pressed, in order. "open" hides the HUD
// and opens the panel, as a game's pause button does.
class Presses : public host::Component {
public:
    // Keeps order and duplicates, so comparing the whole list also catches a press that fired
    // twice.
    std::vector<std::string> names;
    void press(const std::string& name) { names.push_back(name); }
    // Runs inside the click of the HUD's button, so the panel becomes active in the middle of a
    // frame in which "Pause" has just gone down.
    void open() {
        names.push_back("open");
        services().activeScene()->findPath("/Canvas/Hud")->setActive(false);
        services().activeScene()->findPath("/Canvas/Panel")->setActive(true);
    }
    // The scene text refers to these operations by string in "call"; a name changed here must
    // change there too.
    static void describe(host::TypeBuilder<Presses>& t) {
        t.operation("press", &Presses::press);
        t.operation("open", &Presses::open);
    }
};

// The strings must match the "type" entries and the "#Button" and "#Presses" suffixes in the scene
// text.
void registerTypes(host::TypeRegistry& t) {
    t.add<host::RectTransform>("RectTransform");
    t.add<host::Image>("Image");
    t.add<Button>("Button");
    t.add<host::PointerRouter>("PointerRouter");
    t.add<ButtonFocus>("ButtonFocus");
    t.add<Presses>("Presses");
}

// The offset is measured from the parent's centre, with y growing downwards: y 150 is below the
// middle row. The extra text is spliced in ahead of "onClick", so it has to end with a comma, as
// the greyed button's does.
std::string button(const std::string& name, int x, int y, const std::string& extra = "") {
    return R"({"name": ")" + name + R"(", "components": [
      {"type": "RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "offset": [)" +
           std::to_string(x) + ", " + std::to_string(y) + R"(], "size": [160, 60]},
      {"type": "Button", )" + extra + R"("onClick": [{"target": "/Game#Presses", "call": "press", "arg": ")" + name +
           R"("}]}]})";
}

// A panel, closed at first, with three buttons in a row, one under the middle one, a greyed
// one and a backdrop that only blocks the pointer; a HUD button opens it with "Pause".
std::string panelScene() {
    // The order of the children matters: Tab follows it. "Pause" is deliberately both the shortcut
    // of the HUD's button and a cancel button of the panel, which lets one press reach both.
    return R"({"objects": [
      {"name": "Game", "components": [{"type": "Presses"}]},
      {"name": "Canvas", "components": [{"type": "PointerRouter"}], "children": [
        {"name": "Hud", "children": [{"name": "Open", "components": [
          {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "size": [50, 50]},
          {"type": "Button", "shortcuts": ["Pause"], "onClick": [{"target": "/Game#Presses", "call": "open"}]}]}]},
        {"name": "Panel", "active": false, "components": [
          {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
          {"type": "ButtonFocus", "first": "Middle#Button", "cancel": "Left#Button", "submitButtons": ["Submit"],
           "cancelButtons": ["Pause"], "armSeconds": 0.25}],
         "children": [
          {"name": "Backdrop", "components": [
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}, {"type": "Button"}]},
          )" + button("Left", -300, 0) + ",\n" + button("Middle", 0, 0) + ",\n" + button("Right", 300, 0) + ",\n" +
           button("Below", 40, 150) + ",\n" + button("Greyed", 0, -150, R"("interactable": false, )") + R"(
        ]}
      ]}
    ]})";
}

// One loaded panel scene with helpers that turn an input into whole frames. A test that needs a
// clean press list or a fresh focus makes a new fixture.
struct PanelFixture {
    // The types are handed over in the options because the scene can only be loaded once its
    // component names are registered.
    PanelFixture() : h([] {
          host::testing::HarnessOptions o;
          o.registerTypes = registerTypes;
          return o;
      }()) {
        h.writeContent("scenes/Panel.json", panelScene());
        // Shows the last log line when loading fails; the empty check is needed because back() on
        // an empty vector is undefined.
        EXPECT_TRUE(h.loadScene("Panel")) << (h.log().empty() ? "" : h.log().back());
        h.step();
        presses = h.runtime().findComponent<Presses>();
    }

    // Until this has run, focus is null and focused() answers "(none)". The step gives ButtonFocus
    // a frame to choose its first button.
    void open() {
        h.runtime().find("/Canvas/Panel")->setActive(true);
        h.step();
        focus = h.runtime().find("/Canvas/Panel")->getComponent<ButtonFocus>();
    }
    /// Past the panel's arming time.
    void settle() { h.stepSeconds(0.3); }
    // Gives "(none)" both before open() and when no button has the focus, so a failed comparison
    // prints readable text instead of dereferencing null.
    [[nodiscard]] std::string focused() const {
        const Button* b = focus ? focus->focused() : nullptr;
        return b ? b->object().name() : "(none)";
    }
    // One frame down and one frame up. The second frame lets the next call with the same key count
    // as a new press, which the repeated Tab presses depend on.
    void pressKey(const std::string& key) {
        h.runtime().input().setKey(key, true);
        h.step();
        h.runtime().input().setKey(key, false);
        h.step();
    }
    void pressButton(const std::string& name) {
        h.runtime().input().setButton(name, true);
        h.step();
        h.runtime().input().setButton(name, false);
        h.step();
    }
    /// A tap at screen pixels (the harness screen is 1280 x 720).
    void tap(glm::vec2 at) {
        // Press and release happen at the same point on separate frames, which makes a full click
        // on whatever lies there.
        h.runtime().input().setPointer(at, true);
        h.step();
        h.runtime().input().setPointer(at, false);
        h.step();
    }
    // The axis goes back to zero for a frame, so that two calls in a row are two pushes and not
    // one long one.
    void push(const std::string& axis, float value) {
        h.runtime().input().setAxis(axis, value);
        h.step();
        h.runtime().input().setAxis(axis, 0.0f);
        h.step();
    }

    Harness h;
    // Borrowed from objects of the scene that h runs; the fixture does not own either pointer.
    Presses* presses = nullptr;
    ButtonFocus* focus = nullptr;
};

using Names = std::vector<std::string>;

TEST(ButtonFocus, OpensOnItsFirstButtonAndASubmitPressesIt) {
    struct Case {
        const char* what;
        bool key;
        const char* name;
    };
    for (const Case& c : {Case{"Enter", true, "return"}, Case{"keypad Enter", true, "keypad enter"},
                          Case{"the pad's submit button", false, "Submit"}}) {
        SCOPED_TRACE(c.what);
        PanelFixture f;
        f.open();
        EXPECT_EQ(f.focused(), "Middle");
        // Waits 0.3 s, longer than the panel's "armSeconds" of 0.25; a submit sent earlier would
        // be ignored.
        f.settle();
        c.key ? f.pressKey(c.name) : f.pressButton(c.name);
        EXPECT_EQ(f.presses->names, Names{"Middle"});
    }
}

TEST(ButtonFocus, NothingPressesUntilThePanelHasBeenOpenForItsArmingTime) {
    PanelFixture f;
    f.open();
    // The screen's centre (640, 360) plus the Right button's offset of 300.
    const glm::vec2 right{640 + 300, 360};
    // The fire key and the fire button a player is still hammering as the panel appears.
    f.pressKey("return");
    f.tap(right);
    // The key press and the tap before this use four frames, which must fit within the arming time
    // for the empty list to prove anything.
    EXPECT_TRUE(f.presses->names.empty());
    f.settle();
    f.tap(right);
    f.pressKey("return");  // the focus followed the pointer onto Right
    // The extra parentheses keep the macro from splitting the braced list at its comma.
    EXPECT_EQ(f.presses->names, (Names{"Right", "Right"}));
}

TEST(ButtonFocus, TheStickAndArrowsMoveToTheNearestButtonThatWay) {
    struct Case {
        Names pushes;  // "right", "left", "up", "down"
        const char* lands;
    };
    // Offsets from the centre: Left -300,0; Middle 0,0; Right 300,0; Below 40,150; Greyed 0,-150.
    // Going up from Below, Middle is 40 to the side while Right is 260 and Left 340, so Middle
    // wins. Going down from Left, Below is taken although it lies 340 across.
    const std::vector<Case> cases = {
        {{"right"}, "Right"},
        {{"left"}, "Left"},
        {{"down"}, "Below"},
        {{"down", "up"}, "Middle"},
        {{"right", "right"}, "Right"},        // nothing further that way: it stays
        {{"up"}, "Middle"},                   // the greyed button above takes no focus
        {{"left", "down"}, "Below"},          // the only button below the left one
        {{"right", "left", "left"}, "Left"},
    };
    for (const Case& c : cases) {
        PanelFixture f;
        // No settle() here: the arming time holds back presses, while the focus may move at once.
        f.open();
        std::string trace;
        for (const std::string& p : c.pushes) {
            trace += p + " ";
            if (p == "right") f.push("Horizontal", 1.0f);
            if (p == "left") f.push("Horizontal", -1.0f);
            if (p == "up") f.push("Vertical", 1.0f);
            // Less than a full push, to show that the stick need not reach its end.
            if (p == "down") f.push("Vertical", -0.8f);
        }
        EXPECT_EQ(f.focused(), c.lands) << trace;
    }
}

TEST(ButtonFocus, AStickHeldOverMovesOnceAndOneHeldAsThePanelOpensNotAtAll) {
    PanelFixture f;
    f.h.runtime().input().setAxis("Horizontal", 1.0f);  // still steering when the panel opens
    f.open();
    f.h.step(10);
    EXPECT_EQ(f.focused(), "Middle");
    // The stick must pass through the centre before a new push counts, since the one held during
    // opening was ignored.
    f.h.runtime().input().setAxis("Horizontal", 0.0f);
    f.h.step();
    f.h.runtime().input().setAxis("Horizontal", -1.0f);
    f.h.step(10);
    EXPECT_EQ(f.focused(), "Left") << "one step per push, however long it is held";
}

TEST(ButtonFocus, TabStepsThroughTheButtonsInOrderAndShiftTabBack) {
    PanelFixture f;
    f.open();
    Names seen;
    // Starts on Middle and follows the scene's order: Right, Below, past Greyed and around the
    // end, past Backdrop to Left, then Middle again.
    for (int i = 0; i < 4; ++i) {
        f.pressKey("tab");
        seen.push_back(f.focused());
    }
    EXPECT_EQ(seen, (Names{"Right", "Below", "Left", "Middle"})) << "the backdrop and the greyed button are skipped";
    // Stays down while pressKey() taps Tab, so the same key now goes back from Middle to Left.
    f.h.runtime().input().setKey("left shift", true);
    f.pressKey("tab");
    EXPECT_EQ(f.focused(), "Left");
}

TEST(ButtonFocus, ThePointerMovingOntoAButtonTakesTheFocusButRestingThereDoesNotHoldIt) {
    PanelFixture f;
    f.open();
    host::Input& input = f.h.runtime().input();
    const host::Gui& gui = f.h.runtime().gui();
    // Asks the layout for the rectangle instead of repeating the scene's numbers. The result can
    // be empty, hence the assertion before it is dereferenced.
    const auto rect = host::layoutRect(*f.h.runtime().find("/Canvas/Panel/Right"), static_cast<float>(gui.screenWidth()),
                                       static_cast<float>(gui.screenHeight()));
    ASSERT_TRUE(rect);
    // Not pressed: moving over the button is enough to take the focus.
    input.setPointer({rect->x + rect->width / 2, rect->y + rect->height / 2}, false);
    f.h.step(2);
    EXPECT_EQ(f.focused(), "Right");
    f.push("Horizontal", -1.0f);
    // Extra frames with the pointer still on Right, in which a focus that followed position
    // instead of movement would jump back.
    f.h.step(3);
    EXPECT_EQ(f.focused(), "Middle") << "the key moved it on although the pointer still rests on Right";
}

TEST(ButtonFocus, ThePressThatOpensThePanelDoesNotAlsoCancelItAndTheNextOneDoes) {
    PanelFixture f;
    // Opened and closed once, so the panel's own input is live when the HUD's button runs.
    f.open();
    // With no arming time, the arming rule cannot be what stops the opening press from cancelling.
    f.focus->armSeconds = 0.0f;
    f.h.runtime().find("/Canvas/Panel")->setActive(false);
    f.h.step();

    f.pressButton("Pause");  // the HUD's button opens the panel inside the frame
    EXPECT_EQ(f.presses->names, Names{"open"});
    EXPECT_TRUE(f.h.runtime().find("/Canvas/Panel")->activeSelf());
    // The HUD is hidden by now, so its shortcut no longer answers and only the panel's cancel can
    // add a name.
    f.pressButton("Pause");
    EXPECT_EQ(f.presses->names, (Names{"open", "Left"})) << "the next press cancels: the cancel button";
}

TEST(ButtonFocus, DrawsARingAroundTheFocusedButtonOnly) {
    PanelFixture f;
    f.open();
    f.push("Horizontal", 1.0f);
    const host::Gui& gui = f.h.runtime().gui();
    const auto right = host::layoutRect(*f.h.runtime().find("/Canvas/Panel/Right"),
                                        static_cast<float>(gui.screenWidth()), static_cast<float>(gui.screenHeight()));
    ASSERT_TRUE(right);
    int rects = 0;
    for (const host::Gui::Command& c : gui.commands()) {
        // Only rectangles are counted; other kinds of command may be in the list without affecting
        // the test.
        if (c.kind != host::Gui::Command::Kind::Rect) continue;
        ++rects;
        // Every piece of the ring lies just outside the focused button.
        EXPECT_GE(c.rect.x, right->x - 10);
        EXPECT_LE(c.rect.x + c.rect.width, right->x + right->width + 10);
        EXPECT_GE(c.rect.y, right->y - 10);
        EXPECT_LE(c.rect.y + c.rect.height, right->y + right->height + 10);
    }
    // One rectangle for each side of the ring; a second ring around another button would raise the
    // count and break the bounds above.
    EXPECT_EQ(rects, 4);

    f.h.runtime().find("/Canvas/Panel")->setActive(false);
    f.h.step();
    EXPECT_TRUE(f.h.runtime().gui().commands().empty()) << "a closed panel draws no ring";
}

}  // namespace
