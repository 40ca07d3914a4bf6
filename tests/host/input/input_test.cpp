#include <gtest/gtest.h>

#include "host/input/input.h"

namespace {

TEST(Input, AxesAddSourceAndOnScreenValuesWithinRange) {
    host::Input in;
    in.setAxis("Horizontal", 0.75f);
    in.setVirtualAxis("Horizontal", 0.5f);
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

}  // namespace
