/*
 * Drives two components through a host harness and checks what comes out: the draw commands the
 * GUI records and the gun's local position. The crosshair cases size the screen, add the component
 * and step one frame before reading the commands. The sway tests share a rig, a gun parented to a
 * camera; they set the mouse axes, step frames and compare the gun's offset from rest. Screen size
 * and axes have to be set before the step that should see them.
 */
#include <gtest/gtest.h>

#include <string>

#include "creatures/crosshair_simple.h"
#include "creatures/delay_effect.h"
#include "support/game_harness.h"

namespace {

using game::CrosshairSimple;
using game::DelayEffect;
using host::SceneObject;
using host::testing::Harness;

// ---- crosshair ----

struct CrosshairCase {
    const char* name;
    int screenWidth, screenHeight;
    int textureWidth, textureHeight;
    // Expected x is the whole half of the screen width less textureWidth / 5.4, and y the whole
    // half of the height less textureHeight / 5.2. For 1081 x 607 and a 5 x 7 texture that is 540
    // - 0.9259 = 539.0741 and 303 - 1.3462 = 301.6538. Width and height are integer halves, 2 and
    // 3.
    host::ScreenRect rect;
};

class CrosshairRect : public ::testing::TestWithParam<CrosshairCase> {};

TEST_P(CrosshairRect, DrawsHalfSizeJustOffTheScreenCentre) {
    const CrosshairCase c = GetParam();
    Harness h(testsupport::gameOptions());
    h.runtime().gui().setScreenSize(c.screenWidth, c.screenHeight);
    h.runtime().createObject("Hud").addComponent<CrosshairSimple>([&](CrosshairSimple& x) {
        x.crosshair = host::Texture{"ui/crosshair.png", c.textureWidth, c.textureHeight};
    });
    h.step();

    const auto& commands = h.runtime().gui().commands();
    ASSERT_EQ(commands.size(), 1u);
    const host::ScreenRect& r = commands[0].rect;
    EXPECT_NEAR(r.x, c.rect.x, 1e-3f);
    EXPECT_NEAR(r.y, c.rect.y, 1e-3f);
    EXPECT_EQ(r.width, c.rect.width);
    EXPECT_EQ(r.height, c.rect.height);
    EXPECT_EQ(commands[0].texture.path, "ui/crosshair.png");
}

INSTANTIATE_TEST_SUITE_P(
    Table, CrosshairRect,
    ::testing::Values(CrosshairCase{"Reference", 1280, 720, 64, 64, {628.1481f, 347.6923f, 32, 32}},
                      CrosshairCase{"OddScreenAndTexture", 1081, 607, 5, 7, {539.0741f, 301.6538f, 2, 3}},
                      CrosshairCase{"WideTexture", 1920, 1080, 100, 40, {941.4815f, 532.3077f, 50, 20}},
                      CrosshairCase{"OnePixel", 1, 1, 1, 1, {-0.1852f, -0.1923f, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CrosshairSimple, DrawsNothingWithoutAPicture) {
    Harness h(testsupport::gameOptions());
    h.runtime().createObject("Hud").addComponent<CrosshairSimple>();
    h.step(2);
    EXPECT_TRUE(h.runtime().gui().commands().empty());
}

// ---- weapon sway ----

struct Weapon {
    explicit Weapon(const std::function<void(DelayEffect&)>& configure = {}) : h(testsupport::gameOptions()) {
        SceneObject& camera = h.runtime().createObject("Camera");
        // Away from the origin, so mixing up world and local space would show as a large offset.
        camera.transform().setPosition({100.0f, 50.0f, -20.0f});
        gun = &h.runtime().createObject("Gun", &camera);
        gun->transform().setLocalPosition(kRest);
        gun->addComponent<DelayEffect>([&](DelayEffect& d) {
            if (configure) configure(d);
        });
    }

    void look(float x, float y) {
        h.runtime().input().setAxis("Mouse X", x);
        h.runtime().input().setAxis("Mouse Y", y);
    }
    glm::vec3 offset() const { return gun->transform().localPosition() - kRest; }

    static constexpr glm::vec3 kRest{0.3f, -0.2f, 0.5f};
    Harness h;
    SceneObject* gun = nullptr;
};

struct SwayCase {
    const char* name;
    float mouseX, mouseY;
    glm::vec2 settled;  // offset from rest on x and y once eased in
};

class WeaponSway : public ::testing::TestWithParam<SwayCase> {};

TEST_P(WeaponSway, ShiftsAgainstTheLookWithinTheLimit) {
    const SwayCase c = GetParam();
    Weapon w;
    w.look(c.mouseX, c.mouseY);
    // The offset eases in, so it is read only once the remainder is below the 1e-5 tolerance.
    w.h.stepSeconds(5.0);
    EXPECT_NEAR(w.offset().x, c.settled.x, 1e-5f);
    EXPECT_NEAR(w.offset().y, c.settled.y, 1e-5f);
    EXPECT_NEAR(w.offset().z, 0.0f, 1e-6f) << "z is never offset";
}

// One unit of mouse axis shifts the gun 0.02 the other way, up to 0.03 per axis: 1.5 gives exactly
// 0.03, and -40 would give 0.8 but stops at 0.03.
INSTANTIATE_TEST_SUITE_P(Table, WeaponSway,
                         ::testing::Values(SwayCase{"Still", 0.0f, 0.0f, {0.0f, 0.0f}},
                                           SwayCase{"RightShiftsLeft", 1.0f, 0.0f, {-0.02f, 0.0f}},
                                           SwayCase{"UpShiftsDown", 0.0f, 0.5f, {0.0f, -0.01f}},
                                           SwayCase{"AtTheLimit", 1.5f, -1.5f, {-0.03f, 0.03f}},
                                           SwayCase{"FarBeyondTheLimit", -40.0f, 9.0f, {0.03f, -0.03f}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DelayEffect, EasesTowardTheTargetAtSmoothPerSecondAndBackToRest) {
    Weapon w([](DelayEffect& d) { d.smooth = 6.0f; });
    w.h.step();  // captures the rest position
    w.look(1.0f, 0.0f);
    w.h.step();
    // One 1/60 s frame covers a tenth of the way at smooth 6.
    EXPECT_NEAR(w.offset().x, -0.002f, 1e-6f);
    // A tenth of the remaining 0.018 is added: -0.002 - 0.0018 = -0.0038.
    w.h.step();
    EXPECT_NEAR(w.offset().x, -0.0038f, 1e-6f);

    w.look(0.0f, 0.0f);
    // The target is rest again, so a tenth of the offset goes: -0.0038 x 0.9 = -0.00342.
    w.h.step();
    EXPECT_NEAR(w.offset().x, -0.00342f, 1e-6f) << "heading back at once";
    w.h.stepSeconds(3.0);
    EXPECT_LT(glm::length(w.offset()), 1e-6f);
}

TEST(DelayEffect, AFastRateSnapsRatherThanOvershooting) {
    // 600 / 60 gives a factor of 10; unclamped, one frame would land at 0.2 instead of 0.02.
    Weapon w([](DelayEffect& d) { d.smooth = 600.0f; });
    w.h.step();
    w.look(0.0f, -1.0f);
    w.h.step();
    EXPECT_NEAR(w.offset().y, 0.02f, 1e-6f) << "the factor is clamped to 1";
}

}  // namespace
