// The player's look speed and inverted look, set once on the input, reach the look axes from
// every source alike (the mouse, a pad's right stick, a touch drag's on-screen axes), and
// nothing else.

#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>
#include <string>
#include <vector>

#include "host/input/input.h"
#include "host/input/sdl_input.h"
#include "tests/support/sdl_events.h"

namespace {

using testsupport::motion;
using testsupport::padAxis;

// One way of looking around. Each look function must leave both look axes positive, because the
// test takes those readings as its baseline and checks their signs.
struct Source {
    const char* what;
    std::function<void(host::SdlInputMapper&, host::Input&)> look;  // right and up
};

TEST(LookSettings, EverySourceOfTheLookAxesFollowsTheLookSpeedAndInversion) {
    const std::vector<Source> sources = {
        {"the mouse, cursor locked",
         [](host::SdlInputMapper& m, host::Input& in) {
             // Needed because motion of a free cursor does not reach the look axes.
             m.setCursorLocked(true);
             m.handle(motion(30, -20), in);
         }},
        {"the pad's right stick",
         [](host::SdlInputMapper& m, host::Input& in) {
             m.handle(padAxis(SDL_CONTROLLER_AXIS_RIGHTX, 20000), in);
             // SDL's vertical axes grow downwards, so pushing up is negative here, as it is in the
             // mouse motion above.
             m.handle(padAxis(SDL_CONTROLLER_AXIS_RIGHTY, -16000), in);
         }},
        {"a touch drag's on-screen axes",
         [](host::SdlInputMapper&, host::Input& in) {
             in.setVirtualAxis("Mouse X", 1.5f);
             in.setVirtualAxis("Mouse Y", 0.5f);
         }},
    };
    struct Setting {
        float scale;
        bool invert;
    };
    for (const Source& source : sources) {
        SCOPED_TRACE(source.what);
        host::SdlInputMapper mapper;
        host::Input in;
        source.look(mapper, in);
        const float x = in.axis("Mouse X"), y = in.axis("Mouse Y");
        // A zero baseline would satisfy every scaled comparison below, so the test stops here.
        ASSERT_GT(x, 0.0f);
        ASSERT_GT(y, 0.0f) << "up reads positive as written";
        // Nothing is written to the axes between settings, so the look must apply when an axis is
        // read. Each setting also replaces the last one: after 2 and then 0.25, a touch turn of
        // 1.5 reads 0.375, not 0.75.
        for (const Setting s : {Setting{2.0f, false}, Setting{0.25f, true}, Setting{3.0f, true}}) {
            SCOPED_TRACE("scale " + std::to_string(s.scale) + (s.invert ? ", inverted" : ""));
            in.setLook(s.scale, s.invert);
            EXPECT_FLOAT_EQ(in.axis("Mouse X"), x * s.scale) << "the turn is never inverted";
            EXPECT_FLOAT_EQ(in.axis("Mouse Y"), (s.invert ? -y : y) * s.scale);
        }
        in.setLook(1.0f, false);
        EXPECT_FLOAT_EQ(in.axis("Mouse X"), x);
        EXPECT_FLOAT_EQ(in.axis("Mouse Y"), y);
    }
}

TEST(LookSettings, OtherAxesStayAsWritten) {
    host::SdlInputMapper mapper;
    host::Input in;
    in.setLook(3.0f, true);
    mapper.handle(padAxis(SDL_CONTROLLER_AXIS_LEFTX, 16000), in);
    // Read under the tripled, inverted look and again under the plain one at the end; if the look
    // touched steering, the two would differ.
    const float steer = in.axis("Horizontal");
    EXPECT_GT(steer, 0.0f);
    in.setVirtualAxis("Vertical", 0.4f);
    EXPECT_FLOAT_EQ(in.axis("Vertical"), 0.4f);
    in.setLook(1.0f, false);
    EXPECT_FLOAT_EQ(in.axis("Horizontal"), steer);
}

}  // namespace
