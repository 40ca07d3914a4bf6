/*
 * Checks the list of drawing commands that the GUI holds for a frame, filled here by a component's
 * onGui and by the runtime's busy indicator. The tests step the harness and then read the list,
 * which must start afresh each frame instead of growing. Loading is covered as well: a missing
 * texture fails the scene, and a new scene stops the indicator.
 */
#include <gtest/gtest.h>

#include <stb/stb_image_write.h>

#include "host/testing/harness.h"
#include "host/ui/gui.h"

namespace {

struct Crosshair : host::Component {
    host::Texture picture;
    void onGui(host::Gui& gui) override {
        gui.drawTexture({float(gui.screenWidth() / 2), float(gui.screenHeight() / 2), 10, 10}, picture);
    }
    static void describe(host::TypeBuilder<Crosshair>& t) { t.field("picture", &Crosshair::picture); }
};

TEST(Gui, CollectsEachFramesDrawingWithTexturesFromSceneData) {
    host::testing::HarnessOptions o;
    o.registerTypes = [](host::TypeRegistry& t) { t.add<Crosshair>("Crosshair"); };
    host::testing::Harness h(o);
    // Opaque white RGBA. Width and height differ so that swapping them would show.
    std::vector<unsigned char> pixels(12 * 7 * 4, 255);
    // The folder has to exist first, as the image writer only opens the file.
    std::filesystem::create_directories(h.contentDir() / "ui");
    ASSERT_TRUE(stbi_write_png((h.contentDir() / "ui/cross.png").c_str(), 12, 7, 4, pixels.data(), 12 * 4));
    h.writeContent("scenes/Aim.json", R"({"objects": [{"name": "Hud", "components": [{"type": "Crosshair", "picture": "ui/cross.png"}]}]})");
    ASSERT_TRUE(h.loadScene("Aim"));
    const auto& commands = h.runtime().gui().commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].texture.width, 12);
    EXPECT_EQ(commands[0].texture.height, 7);
    EXPECT_EQ(commands[0].rect, (host::ScreenRect{640, 360, 10, 10}));
    h.step(3);
    EXPECT_EQ(h.runtime().gui().commands().size(), 1u) << "a fresh list every frame";

    h.writeContent("scenes/Broken.json", R"({"objects": [{"name": "Hud", "components": [{"type": "Crosshair", "picture": "ui/none.png"}]}]})");
    EXPECT_FALSE(h.loadScene("Broken"));
    // Column 78, counted from 1, is where the value "ui/none.png" starts, so any change of spacing
    // in the scene text moves it.
    EXPECT_TRUE(h.logged("scenes/Broken.json:1:78: /Hud: Crosshair.picture: texture \"ui/none.png\" could not be read"));
}

TEST(BusyIndicator, SpinsInTheGuiListUntilTheNextSceneComesIn) {
    host::testing::Harness h;
    h.writeContent("scenes/Next.json", R"({"objects": [{"name": "Anything"}]})");
    host::BusyIndicator& busy = h.runtime().busyIndicator();
    h.step();
    EXPECT_TRUE(h.runtime().gui().commands().empty());
    busy.setStyle(host::BusyIndicator::Style::Large);
    busy.start();
    h.step();
    // A copy, because the list is refilled on later frames and the first colour is compared again
    // below.
    const auto dots = h.runtime().gui().commands();
    ASSERT_FALSE(dots.empty());
    for (const auto& c : dots) {
        EXPECT_EQ(c.kind, host::Gui::Command::Kind::Rect);
        EXPECT_NEAR(c.rect.x, 640, 60);
        EXPECT_NEAR(c.rect.y, 360, 60);
    }
    h.step(20);
    EXPECT_NE(h.runtime().gui().commands().front().color, dots.front().color) << "it turns";
    ASSERT_TRUE(h.loadScene("Next"));
    EXPECT_FALSE(busy.running());
    EXPECT_TRUE(h.runtime().gui().commands().empty());
}

}  // namespace
