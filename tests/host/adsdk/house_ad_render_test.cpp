#include <gtest/gtest.h>

#include "host/adsdk/house_ad_network.h"
#include "tests/host/render/render_fixture.h"

namespace {

using render_test::near;

// The house network's splash drawn by the real renderer over an empty scene, its close
// button read back pixel by pixel.
class HouseAdRender : public render_test::RenderTest {
protected:
    host::FrameImage frame(float realSeconds) {
        harness->step();
        runtime().gui().setScreenSize(640, 360);  // the window's size, as its event poll would set it
        network.onGui(runtime().gui(), runtime().input(), realSeconds);
        presenter->present(runtime());
        return presenter->lastFrame();
    }

    host::HouseAdNetwork network{[] {
        host::HouseAdSettings s;
        s.splashSeconds = 10.0f;
        s.closeAfterSeconds = 2.0f;
        return s;
    }()};
};

const glm::ivec3 kFoam{217, 242, 255};
const glm::ivec3 kCoral{242, 115, 77};

TEST_F(HouseAdRender, CrossIsDrawnCentredInItsButtonOnceTheCountEnds) {
    REQUIRE_GL(start(640, 360));
    network.showSplash("app");
    const host::ScreenRect box = host::HouseAdNetwork::closeButtonRect(640, 360);
    const auto at = [&](const host::FrameImage& f, float u, float v) {
        return f.at(static_cast<int>(box.x + box.width * u), static_cast<int>(box.y + box.height * v));
    };

    const host::FrameImage counting = frame(0.0f);
    EXPECT_FALSE(near(at(counting, 0.5f, 0.5f), kCoral)) << "no coral button while counting";
    EXPECT_FALSE(near(at(counting, 0.35f, 0.35f), kFoam)) << "no cross while counting";

    const host::FrameImage closable = frame(2.0f);
    ASSERT_TRUE(network.closable());
    // Both strokes cross at the centre and run out to the four diagonals, equally far.
    for (const glm::vec2 p : {glm::vec2{0.5f, 0.5f}, glm::vec2{0.35f, 0.35f}, glm::vec2{0.65f, 0.35f},
                              glm::vec2{0.35f, 0.65f}, glm::vec2{0.65f, 0.65f}}) {
        SCOPED_TRACE(std::to_string(p.x) + ", " + std::to_string(p.y));
        EXPECT_TRUE(near(at(closable, p.x, p.y), kFoam));
    }
    // Between the strokes, and in the margins, the button itself.
    for (const glm::vec2 p : {glm::vec2{0.5f, 0.3f}, glm::vec2{0.7f, 0.5f}, glm::vec2{0.5f, 0.7f}, glm::vec2{0.3f, 0.5f},
                              glm::vec2{0.15f, 0.15f}, glm::vec2{0.85f, 0.85f}, glm::vec2{0.15f, 0.85f}, glm::vec2{0.85f, 0.15f}}) {
        SCOPED_TRACE(std::to_string(p.x) + ", " + std::to_string(p.y));
        EXPECT_TRUE(near(at(closable, p.x, p.y), kCoral));
    }
}

}  // namespace
