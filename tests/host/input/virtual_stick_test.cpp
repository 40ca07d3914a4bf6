/*
 * Drives an on-screen stick by calling press, drag and release directly and checks what reaches
 * the input axes. The fixture builds a runtime with one stick on its own object and steps a frame
 * before the test body runs. Results are read through the runtime's input, as a game would see
 * them, so the tests cover the stick and the way its value is added to other axis sources.
 */
#include <gtest/gtest.h>

#include <vector>

#include "host/input/virtual_stick.h"
#include "host/testing/harness.h"

namespace {

struct VirtualStickTest : ::testing::Test {
    host::testing::Harness h;
    host::VirtualStick* stick = nullptr;
    void SetUp() override {
        stick = &h.runtime().createObject("Stick").addComponent<host::VirtualStick>();
        h.step();
    }
    [[nodiscard]] glm::vec2 axes() {
        return {h.runtime().input().axis("Horizontal"), h.runtime().input().axis("Vertical")};
    }
};

// Radius 80 reference pixels; screen y grows downward, so dragging up is forward.
TEST_F(VirtualStickTest, DragFromThePressPointSteersTheAxes) {
    // The drag target is a screen point, not an offset. An offset of (160, -160) is 226 long, so
    // it is cut to 80 and gives 0.7071 on both axes.
    struct Case {
        const char* drag;
        glm::vec2 to;
        glm::vec2 axes;
    };
    const glm::vec2 press{200.0f, 600.0f};
    const std::vector<Case> cases = {
        {"not moved", press, {0.0f, 0.0f}},
        {"full right", press + glm::vec2(80, 0), {1.0f, 0.0f}},
        {"half up", press + glm::vec2(0, -40), {0.0f, 0.5f}},
        {"quarter down-left", press + glm::vec2(-20, 20), {-0.25f, -0.25f}},
        {"beyond the rim stays on it", press + glm::vec2(300, 0), {1.0f, 0.0f}},
        {"diagonal past the rim keeps its direction", press + glm::vec2(160, -160), {0.7071f, 0.7071f}},
    };
    for (const Case& c : cases) {
        stick->press(press);
        stick->drag(c.to);
        EXPECT_NEAR(axes().x, c.axes.x, 1e-3f) << c.drag;
        EXPECT_NEAR(axes().y, c.axes.y, 1e-3f) << c.drag;
        EXPECT_NEAR(stick->value().x, c.axes.x, 1e-3f) << c.drag;
        stick->release();
    }
}

TEST_F(VirtualStickTest, ReleaseAndSwitchingOffSpringBackToNeutral) {
    stick->press({100, 100});
    stick->drag({150, 60});
    // The offset (50, -40) gives x = 50 / 80 = 0.625, which proves the stick was steering before
    // the release.
    ASSERT_GT(axes().x, 0.5f);
    stick->release();
    EXPECT_EQ(axes(), glm::vec2(0.0f));
    EXPECT_FALSE(stick->held());

    stick->drag({300, 100});
    EXPECT_EQ(axes(), glm::vec2(0.0f)) << "a drag without a press moves nothing";

    stick->press({100, 100});
    stick->drag({180, 100});
    stick->setEnabled(false);
    EXPECT_EQ(axes(), glm::vec2(0.0f)) << "a stick switched off mid-drag stops steering";
}

TEST_F(VirtualStickTest, AddsToTheKeyboardAndObeysResetAxes) {
    host::Input& input = h.runtime().input();
    input.setAxis("Horizontal", -0.25f);
    stick->press({0, 0});
    stick->drag({40, 0});
    // The sources are summed: -0.25 from setAxis plus 40 / 80 from the stick.
    EXPECT_FLOAT_EQ(input.axis("Horizontal"), 0.25f);
    // The reset must clear the stick's share too, although it is still pressed.
    input.resetAxes();
    EXPECT_EQ(axes(), glm::vec2(0.0f));
}

TEST_F(VirtualStickTest, OwnAxisNamesAndAnEmptyNameWriteNothingElse) {
    stick->horizontalAxis = "Mouse X";
    stick->verticalAxis = "";
    stick->press({0, 0});
    stick->drag({80, -80});
    EXPECT_NEAR(h.runtime().input().axis("Mouse X"), 0.7071f, 1e-3f);
    EXPECT_EQ(axes(), glm::vec2(0.0f));
}

}  // namespace
