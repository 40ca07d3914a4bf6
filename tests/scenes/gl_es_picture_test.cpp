// A scene drawn twice on this machine's GL driver, once through desktop OpenGL 3.3 and once
// through OpenGL ES 3.0 (the phones' GL), must come out as the same picture: every shader,
// texture format and read-back the renderer uses has to work on ES.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <epoxy/gl.h>

#include "host/app/sdl_presenter.h"
#include "support/game_harness.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;
// Enough for the boat to move, the wake to spray and the HUD to settle.
constexpr int kFrames = 40;

// The showcase has no text and no pictures: this fixture draws the glyph atlas, a picture in
// the UI and a mipmapped texture on a model.
constexpr const char* kTextAndPictures = R"({ "objects": [
  { "name": "Eye", "tag": "MainCamera", "position": [0, 1, -4], "components": [ { "type": "Camera" } ] },
  { "name": "Crate", "position": [0, 1, 0], "rotation": [25, 40, 0],
    "components": [ { "type": "MeshRenderer", "shape": "box", "size": [1.6, 1.6, 1.6], "texture": "ui/lock.png" } ] },
  { "name": "Canvas", "layer": "UI", "children": [
    { "name": "Badge", "components": [
      { "type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "offset": [24, -24], "size": [160, 160] },
      { "type": "Image", "picture": "ui/lock.png" } ] },
    { "name": "Title", "components": [
      { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0] },
      { "type": "Text", "text": "Guard the reef 0123456789", "fontSize": 64, "color": [1, 1, 1, 1], "alignment": 7 } ] }
  ] }
] })";

struct Drawn {
    std::string error;  // why no presenter was made
    host::FrameImage image;
    bool es = false;
    std::string gl;
    std::vector<std::string> problems;  // shader lines of the log, GL errors of the frames
};

// A fresh run of `scene` (a shipped one, or the fixture), drawn every frame on a context of
// the asked kind.
Drawn draw(const std::string& scene, bool es) {
    const bool shipped = scene == "Showcase";
    host::testing::Harness harness(testsupport::gameOptions(shipped));
    if (!shipped) {
        harness.writeContent("scenes/" + scene + ".json", kTextAndPictures);
        harness.writeContent("ui/lock.png", testsupport::shippedContent("ui/lock.png"));
    }
    Drawn drawn;
    if (!harness.loadScene(scene)) {
        drawn.error = "the scene " + scene + " did not load";
        return drawn;
    }
    host::PresenterOptions options;
    options.offscreen = true;
    options.width = kWidth;
    options.height = kHeight;
    options.glEs = es;
    const std::unique_ptr<host::SdlPresenter> presenter = host::SdlPresenter::create(options, &drawn.error);
    if (!presenter) return drawn;
    drawn.es = presenter->glEs();
    drawn.gl = presenter->graphicsDescription();
    for (int i = 0; i < kFrames; ++i) {
        harness.step();
        presenter->present(harness.runtime());
    }
    drawn.image = presenter->lastFrame();
    // A call that ES does not have, or a format it does not take, fails only with an error code.
    for (GLenum code = glGetError(); code != GL_NO_ERROR && drawn.problems.size() < 8; code = glGetError())
        drawn.problems.push_back("GL error " + std::to_string(code));
    for (const std::string& line : harness.log())
        if (line.find("shader") != std::string::npos || line.find("Texture") != std::string::npos)
            drawn.problems.push_back(line);
    return drawn;
}

// Per pixel, the largest difference of its three colour channels (0..255).
std::vector<int> differences(const host::FrameImage& a, const host::FrameImage& b) {
    std::vector<int> out(a.rgba.size() / 4);
    for (std::size_t p = 0; p < out.size(); ++p)
        for (std::size_t c = 0; c < 3; ++c)
            out[p] = std::max(out[p], std::abs(int(a.rgba[p * 4 + c]) - int(b.rgba[p * 4 + c])));
    return out;
}

// With REEFGUARD_RENDER_PICTURES naming a folder, both frames and their difference (times 8)
// are written there for a person to look at.
void keepPictures(const std::string& scene, const host::FrameImage& desktop, const host::FrameImage& es,
                  const std::vector<int>& diff) {
    const char* folder = std::getenv("REEFGUARD_RENDER_PICTURES");
    if (!folder || !*folder) return;
    const std::filesystem::path dir(folder);
    host::FrameImage picture = desktop;
    for (std::size_t p = 0; p < diff.size(); ++p)
        for (std::size_t c = 0; c < 3; ++c) picture.rgba[p * 4 + c] = static_cast<std::uint8_t>(std::min(diff[p] * 8, 255));
    EXPECT_TRUE(desktop.writePng(dir / (scene + "_desktop_gl.png")));
    EXPECT_TRUE(es.writePng(dir / (scene + "_gl_es.png")));
    EXPECT_TRUE(picture.writePng(dir / (scene + "_difference_x8.png")));
}

class DrawnOnGlEs : public ::testing::TestWithParam<const char*> {};

TEST_P(DrawnOnGlEs, LooksTheSameAsOnDesktopGl) {
    const std::string scene = GetParam();
    const Drawn desktop = draw(scene, false);
    if (desktop.image.width == 0) GTEST_SKIP() << "no GL context can be made on this machine: " << desktop.error;
    const Drawn es = draw(scene, true);
    ASSERT_TRUE(es.error.empty()) << "the ES presenter did not start: " << es.error;
    if (!es.es) GTEST_SKIP() << "this GL driver makes no OpenGL ES 3.0 context (got " << es.gl << ")";
    EXPECT_FALSE(desktop.es) << desktop.gl;
    // A shader an ES compiler refuses draws nothing, a texture it cannot take stays black; the
    // log or the error codes say which.
    for (const Drawn* run : {&desktop, &es})
        for (const std::string& line : run->problems) ADD_FAILURE() << run->gl << ": " << line;

    ASSERT_EQ(es.image.width, desktop.image.width);
    ASSERT_EQ(es.image.height, desktop.image.height);
    const std::vector<int> diff = differences(desktop.image, es.image);
    keepPictures(scene, desktop.image, es.image, diff);
    // Both pictures come from one rasteriser, so they may differ only where the two compilers
    // round a float differently: by a step or two, on scattered pixels (Mesa's llvmpipe draws
    // them bit for bit alike). A missing label, a texture gone black or a darker sea moves the
    // mean or puts well over a thousandth of the pixels more than 8 of 255 apart.
    double sum = 0.0;
    int far = 0;
    for (int d : diff) {
        sum += d;
        if (d > 8) ++far;
    }
    EXPECT_LT(sum / static_cast<double>(diff.size()), 1.0) << "mean difference per pixel (of 255)";
    EXPECT_LE(far, static_cast<int>(diff.size() / 1000)) << "pixels more than 8 of 255 apart, of " << diff.size();
}

INSTANTIATE_TEST_SUITE_P(Scenes, DrawnOnGlEs, ::testing::Values("Showcase", "TextAndPictures"));

}  // namespace
