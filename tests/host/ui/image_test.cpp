/*
 * Checks filling, fading and tweening of an image and the range of a slider, on components added
 * straight to runtime objects without a scene file. The timed tests fix the frame length, so a
 * number of steps is an exact stretch of time. Setting the clock's time scale to 0 separates game
 * time, which stops, from real time, which runs on.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/testing/harness.h"
#include "host/ui/image.h"
#include "host/ui/slider.h"

namespace {

using host::testing::Harness;

TEST(Image, FillAmountClampsOnEverySet) {
    Harness h;
    auto& bar = h.runtime().createObject("Bar").addComponent<host::Image>();
    EXPECT_FLOAT_EQ(bar.fillAmount(), 1.0f);
    bar.setFillAmount(1.5f);
    EXPECT_FLOAT_EQ(bar.fillAmount(), 1.0f);
    bar.setFillAmount(bar.fillAmount() - 2.0f);
    EXPECT_EQ(bar.fillAmount(), 0.0f);
    // Single precision: five steps of 0.2 leave a remainder above zero.
    bar.setFillAmount(1.0f);
    for (int i = 0; i < 5; ++i) bar.setFillAmount(bar.fillAmount() - 0.2f);
    EXPECT_GT(bar.fillAmount(), 0.0f);
    // The sixth step would go below zero and is clamped, so the result is exactly 0 and can be
    // compared without a tolerance.
    bar.setFillAmount(bar.fillAmount() - 0.2f);
    EXPECT_EQ(bar.fillAmount(), 0.0f);
}

TEST(Image, CrossFadeRunsInGameOrRealTime) {
    Harness h(host::testing::withFrameDelta(0.05f));
    auto& flash = h.runtime().createObject("Flash").addComponent<host::Image>();
    h.step();
    flash.crossFadeAlpha(0.0f, 0.0f, true);
    EXPECT_FLOAT_EQ(flash.fadeAlpha(), 0.0f) << "zero duration is immediate";

    h.runtime().clock().setTimeScale(0.0f);
    flash.crossFadeAlpha(1.0f, 1.0f, /*realTime=*/true);
    // Ten frames of 0.05 s are half of the one-second fade, giving 0.5 even though game time is
    // stopped.
    h.step(10);
    EXPECT_NEAR(flash.fadeAlpha(), 0.5f, 1e-5f);
    h.step(10);
    EXPECT_FLOAT_EQ(flash.fadeAlpha(), 1.0f);

    flash.crossFadeAlpha(0.0f, 2.0f, /*realTime=*/false);
    h.step(20);
    EXPECT_FLOAT_EQ(flash.fadeAlpha(), 1.0f) << "game-time fades wait while the scale is 0";
    h.runtime().clock().setTimeScale(1.0f);
    // The fade lasts 2 s and the stopped frames did not count: 20 frames of 0.05 s bring it from 1
    // to 0.5.
    h.step(20);
    EXPECT_NEAR(flash.fadeAlpha(), 0.5f, 1e-5f);
}

TEST(Image, FillTweenIsLinearInGameTimeAndCallsBackOnce) {
    Harness h(host::testing::withFrameDelta(0.1f));
    auto& bar = h.runtime().createObject("Bar").addComponent<host::Image>();
    bar.setFillAmount(0.0f);
    h.step();
    int done = 0;
    bar.tweenFill(0.8f, 1.0f, [&] { ++done; });
    h.step(5);
    EXPECT_NEAR(bar.fillAmount(), 0.4f, 1e-5f);
    h.runtime().clock().setTimeScale(0.0f);
    h.step(5);
    EXPECT_NEAR(bar.fillAmount(), 0.4f, 1e-5f) << "game time stands still";
    h.runtime().clock().setTimeScale(1.0f);
    // Five frames ran before the stop, so these four reach 0.9 s of 1 s; the callback must wait
    // for the tenth.
    h.step(4);
    EXPECT_EQ(done, 0);
    h.step();
    EXPECT_FLOAT_EQ(bar.fillAmount(), 0.8f);
    EXPECT_EQ(done, 1);
    h.step(10);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(bar.fillTweening());
}

TEST(Image, AFillTweenCanChainAndAReplacedOneNeverCallsBack) {
    Harness h(host::testing::withFrameDelta(0.1f));
    auto& bar = h.runtime().createObject("Bar").addComponent<host::Image>();
    bar.setFillAmount(0.0f);
    h.step();
    std::vector<std::string> calls;
    bar.tweenFill(1.0f, 1.0f, [&] { calls.push_back("replaced"); });
    h.step(2);
    // The callback starts the next step, as a loader's bar does.
    bar.tweenFill(0.5f, 0.3f, [&] {
        calls.push_back("first");
        bar.tweenFill(0.0f, 0.2f, [&] { calls.push_back("second"); });
    });
    h.step(6);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(bar.fillAmount(), 0.0f);
}

TEST(Image, AFillTweenEndsWithItsObject) {
    Harness h(host::testing::withFrameDelta(0.1f));
    host::SceneObject& o = h.runtime().createObject("Bar");
    auto& bar = o.addComponent<host::Image>();
    h.step();
    bool called = false;
    bar.tweenFill(0.0f, 0.5f, [&] { called = true; });
    // Both o and bar refer to the removed object and must not be used after this.
    h.runtime().remove(o);
    h.step(10);
    EXPECT_FALSE(called);
}

TEST(Slider, KeepsItsValueInItsRange) {
    Harness h;
    // The range is set in the initialiser, before the first value is clamped to it.
    auto& health = h.runtime().createObject("Health").addComponent<host::Slider>([](host::Slider& s) {
        s.minValue = 0.0f;
        s.maxValue = 100.0f;
    });
    health.setValue(40.0f);
    health.setValue(health.value() - 15.0f);
    EXPECT_FLOAT_EQ(health.value(), 25.0f);
    health.setValue(-3.0f);
    EXPECT_FLOAT_EQ(health.value(), 0.0f);
    health.setValue(250.0f);
    EXPECT_FLOAT_EQ(health.value(), 100.0f);
    EXPECT_FLOAT_EQ(health.normalizedValue(), 1.0f);
}

}  // namespace
