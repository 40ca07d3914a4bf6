/*
 * Sets up what a pixel test needs: a harness with the drawable types registered and an empty scene
 * loaded, then a presenter of the size the test asks for. A test calls start() inside REQUIRE_GL
 * before anything else that draws, adds objects through runtime(), and reads pixels from the image
 * frame() returns.
 */
#pragma once
// A harness run drawn by the real renderer on SDL's offscreen driver, for pixel checks.

#include <gtest/gtest.h>

#include "host/app/command_line.h"
#include "host/app/sdl_presenter.h"
#include "host/render/camera.h"
#include "host/render/mesh_renderer.h"
#include "host/render/particle_emitter.h"
#include "host/render/water_surface.h"
#include "host/testing/harness.h"
#include "host/ui/image.h"
#include "host/ui/rect_transform.h"
#include "host/ui/slider.h"

namespace render_test {

inline void registerDrawnTypes(host::TypeRegistry& t) {
    t.add<host::MeshRenderer>("MeshRenderer");
    t.add<host::Camera>("Camera");
    t.add<host::Image>("Image");
    t.add<host::Slider>("Slider");
    t.add<host::RectTransform>("RectTransform");
    t.add<host::WaterSurface>("WaterSurface");
    t.add<host::ParticleEmitter>("ParticleEmitter");
}

/// Skips the test when no GL context can be made at all (no driver on this machine).
inline std::unique_ptr<host::SdlPresenter> offscreenPresenter(int width, int height, host::PresenterOptions options = {}) {
    // These three override whatever the caller passed; other options, such as a screenshot path,
    // are kept.
    options.offscreen = true;
    options.width = width;
    options.height = height;
    return host::SdlPresenter::create(options);
}

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::testing::HarnessOptions o;
        o.registerTypes = registerDrawnTypes;
        harness = std::make_unique<host::testing::Harness>(o);
        harness->writeContent("scenes/Empty.json", R"({ "objects": [] })");
        ASSERT_TRUE(harness->loadScene("Empty"));
    }
    bool start(int width, int height, host::PresenterOptions options = {}) {
        presenter = offscreenPresenter(width, height, std::move(options));
        return presenter != nullptr;
    }
    host::Runtime& runtime() { return harness->runtime(); }
    /// Runs a frame and draws it.
    host::FrameImage frame() {
        // The step comes first, so the picture shows the state after this frame's update.
        harness->step();
        presenter->present(runtime());
        return presenter->lastFrame();
    }
    host::SceneObject& camera(glm::vec3 position, float fieldOfView = 60.0f) {
        host::SceneObject& o = runtime().createObject("MainCamera");
        o.setTag("MainCamera");
        o.transform().setPosition(position);
        o.addComponent<host::Camera>([&](host::Camera& c) { c.fieldOfView = fieldOfView; });
        return o;
    }

    // Members are destroyed in reverse order, so the presenter goes before the harness whose
    // runtime it draws.
    std::unique_ptr<host::testing::Harness> harness;
    std::unique_ptr<host::SdlPresenter> presenter;
};

// This has to be a macro: GTEST_SKIP returns from the function it is written in, which must be the
// test body.
#define REQUIRE_GL(started) \
    if (!(started)) GTEST_SKIP() << "no GL context can be made on this machine"

// Each channel may differ by the tolerance inclusive, so 215 matches 255 and 214 does not. Alpha
// is ignored.
inline bool near(glm::u8vec4 pixel, glm::ivec3 expected, int tolerance = 40) {
    return std::abs(pixel.r - expected.r) <= tolerance && std::abs(pixel.g - expected.g) <= tolerance &&
           std::abs(pixel.b - expected.b) <= tolerance;
}

}  // namespace render_test
