// What the bot sees: animals where the main camera draws them, the buttons a tap would really
// press (not hidden, not covered, not greyed out), the HUD's bars, and a full-screen ad's
// close box.

#include <gtest/gtest.h>

#include <cmath>

#include "bot/sight.h"
#include "support/game_harness.h"

namespace {

using host::testing::Harness;

// A camera at the origin looking along +z with a 60-degree view; animals 20 units ahead, as
// far to the right as the view's half-height reaches, as high, and one behind; the boat
// turned to face +x; a canvas with a panel of buttons, one of them covered by a later one.
constexpr const char* kBay = R"({"objects": [
  {"name": "MainCamera", "tag": "MainCamera", "components": [{"type": "Camera", "fieldOfView": 60}]},
  {"name": "Ahead", "tag": "Animal", "position": [0, 0, 20], "children": [
    {"name": "Bar", "components": [{"type": "RectTransform", "size": [70, 8]}, {"type": "Image", "fillAmount": 0.4}]}]},
  {"name": "Right", "tag": "Animal", "position": [11.547, 0, 20]},
  {"name": "High", "tag": "Animal", "position": [0, 11.547, 20]},
  {"name": "Behind", "tag": "Animal", "position": [0, 0, -10]},
  {"name": "Boat", "tag": "Player", "position": [0, 0, 5], "rotation": [0, 90, 0]},
  {"name": "Yacht", "position": [30, 0, 30]},
  {"name": "Canvas", "components": [{"type": "PointerRouter"}], "children": [
    {"name": "Hud", "children": [
      {"name": "BoatHealth", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "size": [320, 24]},
        {"type": "Image", "fillAmount": 0.7}]}]},
    {"name": "Menu", "children": [
      {"name": "Go", "components": [
        {"type": "RectTransform", "offset": [-300, 0], "size": [200, 80]},
        {"type": "Button", "onClick": [{"target": "/Canvas/Stick#VirtualStick", "call": "release", "arg": 4}]},
        {"type": "Text", "text": "Go"}]},
      {"name": "Greyed", "components": [
        {"type": "RectTransform", "offset": [0, 200], "size": [200, 80]},
        {"type": "Button", "interactable": false, "onClick": [{"target": "/Canvas/Stick#VirtualStick", "call": "release"}]}]},
      {"name": "Covered", "components": [
        {"type": "RectTransform", "offset": [300, 0], "size": [200, 80]},
        {"type": "Button", "onClick": [{"target": "/Canvas/Stick#VirtualStick", "call": "release"}]}]},
      {"name": "Cover", "components": [
        {"type": "RectTransform", "offset": [300, 0], "size": [400, 200]},
        {"type": "Button", "onClick": [{"target": "/Canvas/Stick#VirtualStick", "call": "release", "arg": 9}]}]}]},
    {"name": "Closed", "active": false, "children": [
      {"name": "Back", "components": [
        {"type": "RectTransform", "offset": [0, -200], "size": [200, 80]},
        {"type": "Button", "onClick": [{"target": "/Canvas/Stick#VirtualStick", "call": "release"}]}]}]},
    {"name": "Stick", "components": [
      {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "size": [10, 10]},
      {"type": "VirtualStick"}]}]}
]})";

class SightTest : public ::testing::Test {
protected:
    // The scene file has to be written before it is loaded by name. A fatal failure here makes
    // gtest skip the test body, so the tests can rely on a loaded Bay.
    void SetUp() override {
        h.writeContent("scenes/Bay.json", kBay);
        // The log is tested for emptiness first because `back()` on an empty vector is undefined.
        ASSERT_TRUE(h.loadScene("Bay")) << (h.log().empty() ? "" : h.log().back());
    }
    // The result refers into `sight.animals`, so the Sight must outlive it; a temporary Sight
    // would leave it dangling.
    const bot::SeenAnimal& animal(const bot::Sight& sight, const std::string& name) {
        for (const bot::SeenAnimal& a : sight.animals)
            if (a.name == name) return a;
        ADD_FAILURE() << name << " not seen";
        // `ADD_FAILURE` does not leave the function, so some animal must still be returned. With
        // no animals at all `front()` would be undefined, which is why the caller asserts the
        // count first.
        return sight.animals.front();
    }
    Harness h{testsupport::gameOptions()};
};

TEST_F(SightTest, AnimalsShowWhereTheMainCameraDrawsThem) {
    const bot::Sight sight = bot::look(h.runtime());
    ASSERT_TRUE(sight.view);
    // Four includes the one behind the camera: the list is not cut down to what is on screen, and
    // `project` is what refuses that animal.
    ASSERT_EQ(sight.animals.size(), 4u);
    const bot::View& view = *sight.view;

    const auto ahead = view.project(animal(sight, "Ahead").position);
    ASSERT_TRUE(ahead);
    EXPECT_NEAR(ahead->x, 640.0f, 0.01f);
    EXPECT_NEAR(ahead->y, 360.0f, 0.01f);
    // The z of a projected point is its depth in front of the camera in world units, not a screen
    // coordinate.
    EXPECT_NEAR(ahead->z, 20.0f, 1e-4f);
    EXPECT_EQ(animal(sight, "Ahead").health, 0.4f) << "its bar's fill";
    EXPECT_EQ(animal(sight, "Right").health, 1.0f) << "no bar: whole";

    // tan 30 degrees out at 20 units: half the screen's height from the centre, at the
    // right (x grows) and at the top edge (y shrinks upward).
    const auto right = view.project(animal(sight, "Right").position);
    const auto high = view.project(animal(sight, "High").position);
    ASSERT_TRUE(right && high);
    // 20 * tan 30 degrees = 11.547, so the offset is one whole half-height: 360 pixels, giving x =
    // 1000. Width uses the same pixels per unit as height, so the aspect ratio does not enter.
    EXPECT_NEAR(right->x, 640.0f + 360.0f, 0.05f);
    EXPECT_NEAR(right->y, 360.0f, 0.01f);
    EXPECT_NEAR(high->x, 640.0f, 0.01f);
    EXPECT_NEAR(high->y, 0.0f, 0.05f);
    EXPECT_FALSE(view.project(animal(sight, "Behind").position)) << "behind the eye";

    ASSERT_TRUE(sight.player);
    EXPECT_NEAR(sight.player->heading, 90.0f, 1e-3f) << "turned toward +x";
    // The guarded object is the Yacht at (30, 0, 30); the Boat is reported as the player and is
    // not in this list.
    ASSERT_EQ(sight.guarded.size(), 1u);
    EXPECT_EQ(sight.guarded.front(), glm::vec3(30, 0, 30));
    EXPECT_EQ(sight.crosshair, glm::vec2(640, 360)) << "no crosshair widget: the screen's centre";
}

TEST_F(SightTest, OnlyButtonsATapWouldPressAreSeen) {
    const bot::Sight sight = bot::look(h.runtime());
    std::vector<std::string> paths;
    for (const bot::SeenButton& b : sight.buttons) paths.push_back(b.path);
    // Covered spans x 840 to 1040 and the later Cover spans 740 to 1140, so a tap at Covered's
    // centre, 940, lands on Cover. The comparison also fixes the order, which is that of the
    // scene.
    EXPECT_EQ(paths, (std::vector<std::string>{"/Canvas/Menu/Go", "/Canvas/Menu/Cover"}))
        << "not the greyed-out one, the covered one or one on a closed panel";

    // Buttons are looked up by the method their onClick calls and its argument. Go and Cover both
    // call `release`, so 4 and 9 are what tell them apart.
    const bot::SeenButton* go = sight.button("release", 4);
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->label, "Go");
    // The offset counts from the middle of the 1280 by 720 screen: 640 - 300 = 340.
    EXPECT_EQ(go->centre(), glm::vec2(340, 360));
    EXPECT_EQ(sight.button("release", 9)->path, "/Canvas/Menu/Cover");
    EXPECT_EQ(sight.button("release", 5), nullptr);
    EXPECT_EQ(sight.button("btn_Next"), nullptr);

    EXPECT_TRUE(sight.panelShown("Menu"));
    EXPECT_FALSE(sight.panelShown("Closed"));
    // The Bar under Ahead is an Image with a fill as well, but it is reported as that animal's
    // health and not among the HUD's bars.
    ASSERT_EQ(sight.bars.size(), 1u);
    EXPECT_EQ(sight.bars.front().name, "BoatHealth");
    EXPECT_EQ(sight.bars.front().fill, 0.7f);
    ASSERT_EQ(sight.texts.size(), 1u);
    EXPECT_EQ(sight.texts.front().path, "/Canvas/Menu/Go");
    EXPECT_EQ(sight.texts.front().text, "Go");
}

TEST_F(SightTest, AFullScreenAdIsSeenWithItsCloseBox) {
    host::Gui& gui = h.runtime().gui();
    // Empties the Gui first, so that what is found in it comes from the draws below.
    gui.clear();
    gui.drawText({1200, 16, 64, 64}, "X");
    EXPECT_FALSE(bot::look(h.runtime()).adShown) << "an X alone is no ad";

    gui.drawRect({0, 0, 1280, 720}, glm::vec4(0, 0.3f, 0.5f, 1));
    // The first X is still in the Gui, but it was drawn before the full-screen rectangle and so
    // lies under it. It does not count as a close box; the X drawn after the rectangle does.
    const bot::Sight counting = bot::look(h.runtime());
    EXPECT_TRUE(counting.adShown);
    EXPECT_FALSE(counting.adClose) << "not closable yet";

    gui.drawText({1200, 16, 64, 64}, "X");
    const bot::Sight closable = bot::look(h.runtime());
    ASSERT_TRUE(closable.adClose);
    // The centre of the X's box: 1200 + 64 / 2 = 1232 and 16 + 64 / 2 = 48.
    EXPECT_EQ(*closable.adClose, glm::vec2(1232, 48));
}

TEST(Angles, WrapIntoTheHalfTurnEitherSide) {
    // The range is open at -180 and closed at 180, so -180 becomes 180. Several turns are taken
    // off where needed: 725 - 720 = 5, and 540 - 360 = 180.
    const std::pair<float, float> cases[] = {{0, 0}, {180, 180}, {-180, 180}, {190, -170}, {-190, 170}, {540, 180}, {725, 5}};
    for (const auto& [degrees, wrapped] : cases) EXPECT_NEAR(bot::wrapDegrees(degrees), wrapped, 1e-3f) << degrees;
}

}  // namespace
