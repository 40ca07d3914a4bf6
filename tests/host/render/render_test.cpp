/*
 * Draws small scenes and compares single pixels, counters and log lines with what the scene should
 * give. The first tests cover the 3D pass, the next ones the widgets and immediate GUI calls of
 * the 2D pass, and the last ones screenshots and their command-line option. Tests that draw
 * through gui() call step(), queue their drawing and then present() by hand instead of using
 * frame(), so that no step falls between queueing and drawing.
 */
#include <stb/stb_image.h>

#include "host/ui/raw_image.h"
#include "host/ui/rect_transform.h"
#include "tests/host/render/render_fixture.h"

namespace {

using render_test::near;
using render_test::RenderTest;

// A red box at the origin, five metres in front of the camera.
host::MeshRenderer& redBox(host::Runtime& runtime) {
    // The component is returned by reference so that a test can change its shape or colour between
    // frames.
    host::SceneObject& box = runtime.createObject("Box");
    return box.addComponent<host::MeshRenderer>([](host::MeshRenderer& m) {
        m.shape = "box";
        m.color = {1, 0, 0, 1};
    });
}

TEST_F(RenderTest, ColouredBoxAtTheCentreOfTheViewWithSkyAroundIt) {
    REQUIRE_GL(start(320, 180));
    camera({0, 0, -5});
    redBox(runtime());
    const host::FrameImage image = frame();
    ASSERT_EQ(image.width, 320);
    ASSERT_EQ(image.height, 180);
    const glm::u8vec4 centre = image.at(160, 90);
    // The bounds are loose because lighting scales the red; only the hue and a minimum brightness
    // are fixed.
    EXPECT_GT(centre.r, 80) << "red face in the sun's shade: ambient light only";
    EXPECT_LT(centre.g, 40);
    EXPECT_LT(centre.b, 40);
    const glm::u8vec4 corner = image.at(5, 5);
    EXPECT_GT(corner.b, corner.r) << "sky above";
    EXPECT_EQ(presenter->renderer().drawCalls(), 1) << "one batch for the box";
}

TEST_F(RenderTest, FieldOfViewDecidesHowMuchOfTheViewTheBoxFills) {
    // A pixel 60 of 160 half-widths off centre: sky at a wide view, box at a narrow one.
    struct Case { float fieldOfView; bool red; } cases[] = {{60.0f, false}, {90.0f, false}, {12.0f, true}};
    REQUIRE_GL(start(320, 180));
    camera({0, 0, -5});
    redBox(runtime());
    // The near face is 4.5 away and reaches 0.5 to each side. With the angle spanning the 180
    // rows, 60° puts its edge at 90 / tan(30°) * 0.5 / 4.5, about 17 pixels from the centre, and
    // 12° puts it at about 95. The probe is 60 pixels out, between the two.
    for (const Case& c : cases) {
        runtime().findWithTag("MainCamera")->getComponent<host::Camera>()->fieldOfView = c.fieldOfView;
        const glm::u8vec4 p = frame().at(220, 90);
        EXPECT_EQ(p.r > 80 && p.g < 40, c.red) << "field of view " << c.fieldOfView;
    }
}

TEST_F(RenderTest, ManyModelsOfOneMaterialAreOneDrawCall) {
    REQUIRE_GL(start(160, 90));
    camera({0, 0, -30});
    for (int i = 0; i < 200; ++i) {
        host::SceneObject& o = runtime().createObject("Fish");
        // A grid of 20 columns and 10 rows, x from -10 to 9 and y from -5 to 4, at a distance that
        // keeps it in front of the camera.
        o.transform().setPosition({static_cast<float>(i % 20) - 10.0f, static_cast<float>(i / 20) - 5.0f, 0});
        o.addComponent<host::MeshRenderer>([&](host::MeshRenderer& m) {
            // Shapes alternate, so batching must gather objects that were not created next to each
            // other: 100 of each shape end up in two calls.
            m.shape = i % 2 ? "sphere" : "cone";
            m.color = {0.2f, 0.3f, static_cast<float>(i) / 200.0f, 1};
        });
    }
    frame();
    EXPECT_EQ(presenter->renderer().drawCalls(), 2) << "one per shape; colours ride along per instance";
}

TEST_F(RenderTest, WaterAndParticlesDrawBelowAndAroundTheHorizon) {
    REQUIRE_GL(start(320, 180));
    host::SceneObject& eye = camera({0, 3, 0});
    // A positive x angle tilts the view down, which brings the sea into the lower part of the
    // picture.
    eye.transform().setLocalEulerDegrees({10, 0, 0});
    runtime().createObject("Sea").addComponent<host::WaterSurface>([](host::WaterSurface& w) {
        w.color = {0.0f, 0.3f, 0.45f, 1.0f};
    });
    host::SceneObject& spray = runtime().createObject("Spray");
    // From the eye at height 3 the burst lies atan(2 / 8), about 14°, below the horizontal. Less
    // the camera's 10° tilt that leaves 4°, or 156 * tan(4°), about 11 rows under the centre row
    // 90: hence the probe at row 101.
    spray.transform().setPosition({0, 1, 8});
    auto& emitter = spray.addComponent<host::ParticleEmitter>([](host::ParticleEmitter& e) {
        e.color = {1, 0.1f, 0.1f, 1};
        // Without speed the particles stay at the emitter, so the probed pixel does not depend on
        // random directions.
        e.speed = 0.0f;
        e.size = 2.0f;
    });
    // The burst waits in the emitter until a frame consumes it; the last check expects nothing
    // left pending.
    emitter.emit(30);
    const host::FrameImage image = frame();
    const glm::u8vec4 sea = image.at(160, 170);
    EXPECT_LT(sea.r, sea.b) << "sea blue at the bottom of the view";
    EXPECT_LT(sea.b, 200);
    const glm::u8vec4 burst = image.at(160, 101);  // 4° below the view's centre
    EXPECT_GT(burst.r, burst.b) << "the burst's red billboards in front of the camera";
    EXPECT_EQ(emitter.pendingBurst(), 0);
}

TEST_F(RenderTest, BadSceneDataDrawsNothingAndSaysSo) {
    REQUIRE_GL(start(160, 90));
    camera({0, 0, -5});
    redBox(runtime()).shape = "blob";
    host::SceneObject& canvas = runtime().createObject("Canvas");
    host::SceneObject& icon = runtime().createObject("Icon", &canvas);
    icon.addComponent<host::RectTransform>();
    icon.addComponent<host::Image>([](host::Image& i) { i.picture = "missing.png"; });
    // Empty text is queued as well, to show that it does not upset the frame.
    runtime().gui().drawText({10, 10, 100, 20}, "");
    // Several frames, because each complaint must be logged once and not again on every frame.
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(harness->loggedCount("MeshRenderer shape \"blob\" is unknown; it is not drawn"), 1);
    EXPECT_EQ(harness->loggedCount("Texture missing.png could not be read; it is drawn as plain colour"), 1);
    EXPECT_GT(frame().at(80, 45).b, 150) << "sky where the unknown shape would be";
}

// ---- the 2D pass ----

// A bar 640×100 reference pixels at the centre of the canvas, drawn on a 640×360 window
// (half scale): it covers x 160..480 and y 155..205.
struct FillCase {
    const char* name;
    host::FillMethod method;
    // One window pixel that must be covered at half fill and one that must not. Together they fix
    // the direction: horizontal fills from the left, vertical from the bottom, and radial covers
    // the right half first.
    glm::ivec2 filled, empty;
};

TEST_F(RenderTest, HalfFilledBarCoversHalfItsRectangle) {
    const FillCase cases[] = {
        {"horizontal", host::FillMethod::Horizontal, {200, 180}, {440, 180}},
        {"vertical", host::FillMethod::Vertical, {320, 200}, {320, 160}},
        {"radial", host::FillMethod::Radial, {400, 170}, {240, 170}},
    };
    REQUIRE_GL(start(640, 360));
    host::SceneObject& canvas = runtime().createObject("Canvas");
    host::SceneObject& bar = runtime().createObject("Bar", &canvas);
    bar.addComponent<host::RectTransform>([](host::RectTransform& r) { r.size = {640, 100}; });
    auto& image = bar.addComponent<host::Image>([](host::Image& i) { i.color = {0, 1, 0, 1}; });
    image.setFillAmount(0.5f);
    for (const FillCase& c : cases) {
        // The method changes on the live image while the amount stays at 0.5, so each pass redraws
        // the same bar.
        image.fillMethod = c.method;
        const host::FrameImage f = frame();
        EXPECT_TRUE(near(f.at(c.filled.x, c.filled.y), {0, 255, 0})) << c.name;
        EXPECT_FALSE(near(f.at(c.empty.x, c.empty.y), {0, 255, 0})) << c.name;
        int green = 0;
        // The loops leave out the outermost pixels, where edges may blend, and visit 319 * 49 of
        // them, the divisor below. The 0.03 allowance is about nine columns or one and a half
        // rows.
        for (int y = 156; y < 205; ++y)
            for (int x = 161; x < 480; ++x) green += near(f.at(x, y), {0, 255, 0}) ? 1 : 0;
        EXPECT_NEAR(green / (319.0 * 49.0), 0.5, 0.03) << c.name;
        EXPECT_FALSE(near(f.at(150, 180), {0, 255, 0})) << c.name << ": nothing outside the rectangle";
    }
}

TEST_F(RenderTest, WidgetsNeedPlacementAndFadeWithTheirImage) {
    REQUIRE_GL(start(640, 360));
    host::SceneObject& canvas = runtime().createObject("Canvas");
    host::SceneObject& unplaced = runtime().createObject("Unplaced", &canvas);
    // Magenta and without a RectTransform: if it were drawn anywhere at the centre, the last check
    // would see it.
    unplaced.addComponent<host::Image>([](host::Image& i) { i.color = {1, 0, 1, 1}; });
    host::SceneObject& panel = runtime().createObject("Panel", &canvas);
    panel.addComponent<host::RectTransform>([](host::RectTransform& r) {
        r.anchorMin = {0, 0};
        r.anchorMax = {1, 1};
        r.size = {0, 0};
    });
    auto& image = panel.addComponent<host::Image>([](host::Image& i) { i.color = {0, 0, 0, 1}; });
    // A match is checked with a tight tolerance and a mismatch, further down, with a wide one;
    // both choices make the check stricter.
    EXPECT_TRUE(near(frame().at(320, 180), {0, 0, 0}, 5)) << "stretched over the window";
    // With a duration of 0 the fade must be complete by the next frame. The magenta check has to
    // wait for it, since an opaque panel could hide the other image.
    image.crossFadeAlpha(0.0f, 0.0f, false);
    const glm::u8vec4 p = frame().at(320, 180);
    EXPECT_FALSE(near(p, {0, 0, 0}, 40)) << "faded out";
    EXPECT_FALSE(near(p, {255, 0, 255}, 60)) << "the unplaced image is not drawn";
}

TEST_F(RenderTest, HealthBarAboveAnAnimalFollowsItOnTheScreen) {
    REQUIRE_GL(start(640, 360));
    camera({0, 0, -10});
    host::SceneObject& animal = runtime().createObject("Animal");
    // The parent is a scene object and not a canvas, so the bar is placed at the animal's
    // projected position. Its 80×20 reference size is 40×10 pixels here.
    host::SceneObject& bar = runtime().createObject("HealthBar", &animal);
    bar.addComponent<host::RectTransform>([](host::RectTransform& r) { r.size = {80, 20}; });
    bar.addComponent<host::Image>([](host::Image& i) { i.color = {1, 0, 0, 1}; });
    EXPECT_TRUE(near(frame().at(320, 180), {255, 0, 0})) << "straight ahead: the centre";
    animal.transform().setPosition({-3, 0, 0});
    const host::FrameImage moved = frame();
    EXPECT_FALSE(near(moved.at(320, 180), {255, 0, 0}));
    // Starts beyond the last column, so a bar that is not found at all fails the check below. At x
    // = -3 and distance 10 the bar's centre should be about 312 * 0.3 = 94 pixels left of 320.
    int leftmost = 640;
    for (int x = 0; x < 640; ++x)
        if (near(moved.at(x, 180), {255, 0, 0})) leftmost = std::min(leftmost, x);
    EXPECT_LT(leftmost, 320) << "moved left with the animal";
    // Ten units behind the camera and on its axis. Dividing by the negative depth would still
    // project it to the screen centre, so it must be rejected by depth.
    animal.transform().setPosition({0, 0, -20});
    EXPECT_FALSE(near(frame().at(320, 180), {255, 0, 0})) << "behind the camera: not drawn";
}

TEST_F(RenderTest, GuiTextIsDrawnWhereItWasPlaced) {
    REQUIRE_GL(start(640, 360));
    harness->step();
    // GUI rectangles are in window pixels, not in the 1280×720 reference space: this one covers x
    // 40..340 and y 200..240, the bounds used in the count below.
    runtime().gui().drawText({40, 200, 300, 40}, "Level 3 complete", {0, 0, 0, 1});
    presenter->present(runtime());
    const host::FrameImage f = presenter->lastFrame();
    int inside = 0, outside = 0, firstX = 640;
    for (int y = 0; y < 360; ++y)
        for (int x = 0; x < 640; ++x) {
            // The wide tolerance also counts the softened edges of glyphs, so faint spill outside
            // the rectangle is noticed too.
            if (!near(f.at(x, y), {0, 0, 0}, 90)) continue;
            const bool in = x >= 40 && x < 340 && y >= 200 && y < 240;
            (in ? inside : outside) += 1;
            if (in) firstX = std::min(firstX, x);
        }
    EXPECT_GT(inside, 150) << "glyph pixels inside the text's rectangle";
    EXPECT_EQ(outside, 0);
    EXPECT_LT(firstX, 50) << "starts at the rectangle's left edge";
}

TEST_F(RenderTest, GuiTexturesAreStretchedIntoTheirRectangle) {
    REQUIRE_GL(start(640, 360));
    // A 2×2 blue picture written as a PNG into the content folder.
    host::FrameImage picture{2, 2, std::vector<std::uint8_t>(16, 0)};
    // Four RGBA pixels in a zeroed buffer: setting bytes 2 and 3 of each gives opaque blue.
    for (int i = 0; i < 4; ++i) picture.rgba[i * 4 + 2] = picture.rgba[i * 4 + 3] = 255;
    ASSERT_TRUE(picture.writePng(harness->contentDir() / "pictures/blue.png"));
    harness->step();
    runtime().gui().drawTexture({100, 100, 200, 50}, host::Texture{"pictures/blue.png", 2, 2});
    presenter->present(runtime());
    const host::FrameImage f = presenter->lastFrame();
    // The rectangle spans x 100..300 and y 100..150. The probes sit five pixels inside two
    // opposite corners, so a picture left at 2×2 fails, and five pixels past the right edge.
    EXPECT_TRUE(near(f.at(105, 105), {0, 0, 255}, 10));
    EXPECT_TRUE(near(f.at(295, 145), {0, 0, 255}, 10));
    EXPECT_FALSE(near(f.at(305, 145), {0, 0, 255}, 10));
}

TEST_F(RenderTest, GuiTexturesOutsideTheContentFolderAreRefused) {
    REQUIRE_GL(start(640, 360));
    host::FrameImage picture{2, 2, std::vector<std::uint8_t>(16, 0)};
    for (int i = 0; i < 4; ++i) picture.rgba[i * 4 + 2] = picture.rgba[i * 4 + 3] = 255;
    // The file really exists beside the content folder, so the missing blue below comes from the
    // refusal and not from a failed read.
    const std::filesystem::path outside = harness->contentDir().parent_path() / "blue.png";
    ASSERT_TRUE(picture.writePng(outside));
    harness->step();
    runtime().gui().drawTexture({100, 100, 200, 50}, host::Texture{"../blue.png", 2, 2});
    // The same file by its absolute path, in a second rectangle so that each route has its own
    // probe.
    runtime().gui().drawTexture({100, 200, 200, 50}, host::Texture{outside.string(), 2, 2});
    presenter->present(runtime());
    const host::FrameImage f = presenter->lastFrame();
    EXPECT_FALSE(near(f.at(150, 120), {0, 0, 255}, 10));
    EXPECT_FALSE(near(f.at(150, 220), {0, 0, 255}, 10));
    EXPECT_TRUE(harness->logged("Texture ../blue.png is refused: \"..\" leaves the content folder; it is drawn as plain colour"));
    EXPECT_TRUE(harness->logged("Texture " + outside.string() +
                                " is refused: an absolute path leaves the content folder; it is drawn as plain colour"));
}

TEST_F(RenderTest, GuiRectanglesAreFilledWithTheirColour) {
    REQUIRE_GL(start(640, 360));
    harness->step();
    runtime().gui().drawRect({100, 300, 440, 40}, {0, 0, 0, 1});  // an ad banner's strip
    presenter->present(runtime());
    const host::FrameImage f = presenter->lastFrame();
    // The strip covers x 100..540 and y 300..340; the probes are five pixels inside two opposite
    // corners and five pixels left of it.
    EXPECT_TRUE(near(f.at(105, 305), {0, 0, 0}, 10));
    EXPECT_TRUE(near(f.at(535, 335), {0, 0, 0}, 10));
    EXPECT_FALSE(near(f.at(95, 305), {0, 0, 0}, 10));
}

TEST_F(RenderTest, RawImagesShowTheirPictureStretched) {
    REQUIRE_GL(start(640, 360));
    host::FrameImage picture{2, 2, std::vector<std::uint8_t>(16, 0)};
    for (int i = 0; i < 4; ++i) picture.rgba[i * 4 + 1] = picture.rgba[i * 4 + 3] = 255;
    ASSERT_TRUE(picture.writePng(harness->contentDir() / "pictures/green.png"));
    host::SceneObject& canvas = runtime().createObject("Canvas");
    host::SceneObject& icon = runtime().createObject("Icon", &canvas);
    icon.addComponent<host::RectTransform>([](host::RectTransform& r) {
        // All three at the top left make the offset the picture's own corner: (64, 36) halves to
        // (32, 18), and the picture ends at (160, 90).
        r.anchorMin = r.anchorMax = r.pivot = {0.0f, 0.0f};
        r.offset = {64, 36};
        r.size = {256, 144};
    });
    icon.addComponent<host::RawImage>().setTexture(host::Texture{"pictures/green.png", 2, 2});
    harness->step();
    presenter->present(runtime());
    const host::FrameImage f = presenter->lastFrame();
    // The reference space is 1280x720, so the 256x144 picture covers 128x72 pixels here.
    EXPECT_TRUE(near(f.at(40, 25), {0, 255, 0}, 12));
    EXPECT_TRUE(near(f.at(150, 85), {0, 255, 0}, 12));
    EXPECT_FALSE(near(f.at(170, 100), {0, 255, 0}, 12));
}

TEST_F(RenderTest, PicturesMadeInMemoryDrawLikeFiles) {
    REQUIRE_GL(start(640, 360));
    const auto solid = [](std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        std::vector<unsigned char> rgba;
        for (int i = 0; i < 4; ++i) rgba.insert(rgba.end(), {r, g, b, 255});
        // Every picture gets the same name, so the name alone cannot tell them apart. The 16 bytes
        // are 2 * 2 pixels of 4 bytes; the 3-byte buffer at the end of the test gives an invalid
        // texture.
        return host::Texture::fromPixels("https://example.com/thumb.png", 2, 2, std::move(rgba));
    };
    host::SceneObject& canvas = runtime().createObject("Canvas");
    host::SceneObject& icon = runtime().createObject("Icon", &canvas);
    icon.addComponent<host::RectTransform>([](host::RectTransform& r) {
        r.anchorMin = r.anchorMax = r.pivot = {0.0f, 0.0f};
        r.offset = {64, 36};
        r.size = {256, 144};
    });
    auto& raw = icon.addComponent<host::RawImage>();
    raw.setTexture(solid(255, 0, 0));
    harness->step();
    presenter->present(runtime());
    EXPECT_TRUE(near(presenter->lastFrame().at(100, 60), {255, 0, 0}, 12));
    // A second download of the same address is a picture of its own, not the cached first one.
    raw.setTexture(solid(0, 0, 255));
    // A third picture under that name, shown in the same frame as the second: both must keep their
    // own pixels.
    runtime().gui().drawTexture({400, 200, 100, 100}, solid(0, 255, 0));
    presenter->present(runtime());
    const host::FrameImage f = presenter->lastFrame();
    EXPECT_TRUE(near(f.at(100, 60), {0, 0, 255}, 12));
    EXPECT_TRUE(near(f.at(450, 250), {0, 255, 0}, 12));
    EXPECT_FALSE(host::Texture::fromPixels("short", 2, 2, std::vector<unsigned char>(3)).valid());
}

// ---- screenshots ----

TEST_F(RenderTest, ScreenshotIsThePngOfTheRequestedFrame) {
    const auto file = harness->dataDir() / "shots" / "frame3.png";
    host::PresenterOptions options;
    options.screenshot = file;
    // Frames count from 1, so the third frame() call writes the file.
    options.screenshotFrame = 3;
    REQUIRE_GL(start(320, 180, options));
    camera({0, 0, -5});
    host::MeshRenderer& box = redBox(runtime());
    frame();
    frame();
    EXPECT_FALSE(std::filesystem::exists(file));
    // Each stage has its own colour, so the saved pixel tells which frame was captured.
    box.color = {0, 1, 0, 1};
    frame();
    ASSERT_TRUE(std::filesystem::exists(file));
    box.color = {0, 0, 1, 1};
    // A fourth frame, after the file exists, shows that later frames do not overwrite it.
    frame();
    int w = 0, h = 0, n = 0;
    // Asking for 4 channels makes the pixels four bytes wide whatever the file holds; n only
    // reports the file's own count.
    stbi_uc* pixels = stbi_load(file.c_str(), &w, &h, &n, 4);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 180);
    // Row 90, column 160: pixel 90 * 320 + 160 = 28960, byte 115840.
    const stbi_uc* centre = pixels + (90 * 320 + 160) * 4;
    EXPECT_GT(centre[1], 80) << "the green box of frame 3, not the red before or the blue after";
    EXPECT_LT(centre[0], 40);
    EXPECT_LT(centre[2], 40);
    stbi_image_free(pixels);
    EXPECT_TRUE(harness->logged("Screenshot of frame 3 written to " + file.string()));
}

TEST(ScreenshotOption, CommandLineTakesAFileAndNeedsOne) {
    host::CommandLine c;
    // parse returns the error text, and something that tests false when the arguments are good.
    EXPECT_FALSE(host::CommandLine::parse({"--headless", "--frames", "60", "--screenshot", "docs/shot.png"}, c));
    EXPECT_EQ(c.screenshot, "docs/shot.png");
    EXPECT_EQ(c.frames, 60);
    // A fresh object, so nothing parsed above carries over.
    host::CommandLine missing;
    EXPECT_EQ(host::CommandLine::parse({"--screenshot"}, missing), "--screenshot needs a value");
}

}  // namespace
