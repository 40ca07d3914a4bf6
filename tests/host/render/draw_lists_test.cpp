// The renderer's draw lists: they follow components coming alive, objects moving and going,
// and read in the order a walk of the scene tree would, which decides what covers what.

#include <functional>
#include <string>

#include "host/render/draw_lists.h"
#include "tests/host/render/render_fixture.h"

namespace {

using render_test::near;
using render_test::RenderTest;

// Adds a model to the object, its shape and colour set in the callback given to addComponent.
// Calling it again on the same object adds a second model.
host::MeshRenderer& model(host::SceneObject& o, const char* shape = "box", glm::vec4 color = {1, 0, 0, 1}) {
    return o.addComponent<host::MeshRenderer>([&](host::MeshRenderer& m) {
        m.shape = shape;
        m.color = color;
    });
}

// The models' objects as the renderer reads them this frame, "A B C".
std::string modelOrder(host::Runtime& runtime) {
    host::DrawLists& lists = runtime.drawLists();
    // Brings the lists up to date with what the test has just changed, before the entries are
    // read.
    lists.refresh(runtime);
    std::string names;
    // There is one name for each model, not each object, so an object with two models appears
    // twice, as in "A A C B".
    for (const auto& h : lists.meshRenderers().entries()) names += (names.empty() ? "" : " ") + h->object().name();
    return names;
}

TEST(DrawLists, ReadInTreeOrderThroughAdditionsMovesAndRemovals) {
    host::testing::HarnessOptions o;
    o.registerTypes = render_test::registerDrawnTypes;
    host::testing::Harness harness(o);
    harness.writeContent("scenes/Empty.json", R"({ "objects": [] })");
    ASSERT_TRUE(harness.loadScene("Empty"));
    host::Runtime& runtime = harness.runtime();
    host::SceneObject& a = runtime.createObject("A");
    host::SceneObject& b = runtime.createObject("B");
    model(a);
    model(b);

    // One change to the scene and the order expected after it; the text names the step when the
    // check fails.
    struct Step {
        const char* what;
        std::function<void()> act;
        const char* order;
    };
    // Kept outside the table because two steps share it: the second sets it and the fourth moves
    // the object it points to.
    host::SceneObject* c = nullptr;
    // The steps run in sequence on one scene, each starting from the tree the last one left, so
    // they cannot be reordered or run alone.
    const Step steps[] = {
        {"two roots", [] {}, "A B"},
        {"a child made last still comes under its parent",
         [&] {
             // C is created after B but under A. Order of creation would read "A B C"; the tree
             // reads "A C B".
             c = &runtime.createObject("C", &a);
             model(*c);
         },
         "A C B"},
        {"a second model on A comes with A's first, before its children", [&] { model(a, "sphere"); }, "A A C B"},
        {"a moved child follows its new place", [&] { c->setParent(nullptr); }, "A A B C"},
        {"an object kept across loads comes after the scene's", [&] { runtime.keepAcrossLoads(a); }, "B C A A"},
        {"a turned-off object stays listed (it is skipped when drawn)", [&] { b.setActive(false); }, "B C A A"},
        {"a removed object leaves",
         [&] {
             // A frame is run after the removal, so the check reads the list as it stands once
             // that frame has passed.
             runtime.remove(b);
             harness.step();
         },
         "C A A"},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(modelOrder(runtime), s.order) << s.what;
    }
    // Taken after the last step's refresh, so its sorting is already counted. Three quiet frames
    // and one more refresh must leave the number as it was.
    const std::uint64_t sorts = runtime.drawLists().sorts();
    harness.step(3);
    EXPECT_EQ(modelOrder(runtime), "C A A");
    EXPECT_EQ(runtime.drawLists().sorts(), sorts) << "frames where nothing was added or moved sort nothing";
}

TEST_F(RenderTest, ModelsShowAndHideAsTheyComeTurnOffAndGo) {
    REQUIRE_GL(start(160, 90));
    camera({0, 0, -5});
    const auto centreIsRed = [&] {
        // The frame is 160 by 90, so this is its centre. The limits leave room for shading: red
        // has to pass 80 while green and blue stay under 40.
        const glm::u8vec4 p = frame().at(80, 45);
        return p.r > 80 && p.g < 40 && p.b < 40;
    };
    EXPECT_FALSE(centreIsRed()) << "sky before the box";
    host::SceneObject& box = runtime().createObject("Box");
    host::MeshRenderer& renderer = model(box);
    EXPECT_TRUE(centreIsRed()) << "added during the run";
    box.setActive(false);
    EXPECT_FALSE(centreIsRed()) << "object turned off";
    box.setActive(true);
    EXPECT_TRUE(centreIsRed()) << "object on again";
    renderer.setEnabled(false);
    EXPECT_FALSE(centreIsRed()) << "component turned off";
    // Turned on again before the removal, so that the last check can pass only because the object
    // is gone.
    renderer.setEnabled(true);
    runtime().remove(box);
    harness->step();
    EXPECT_FALSE(centreIsRed()) << "removed";
}

TEST_F(RenderTest, EachBatchDrawsItsOwnModelsAsTheirNumberGrowsAndShrinks) {
    // Red boxes on the left, blue spheres on the right: every batch reads its own part of the
    // frame's instances, however many the frame before had.
    REQUIRE_GL(start(320, 180));
    camera({0, 0, -10});
    // Stacks models at one x, three to a depth, at heights 0, 1.5 and -1.5. The first is at height
    // 0 and depth 0 whatever the count, so the pixel read on the middle row has a model to meet;
    // with 40, the last is at depth 13.
    const auto column = [&](float x, const char* shape, glm::vec4 color, int count) {
        std::vector<host::SceneObject*> made;
        for (int i = 0; i < count; ++i) {
            host::SceneObject& o = runtime().createObject(shape);
            const float heights[] = {0.0f, 1.5f, -1.5f};
            o.transform().setPosition({x, heights[i % 3], static_cast<float>(i / 3)});
            model(o, shape, color);
            made.push_back(&o);
        }
        return made;
    };
    const glm::vec4 red{1, 0, 0, 1}, blue{0, 0, 1, 1};
    // The spheres go 40, 1, 40 against the boxes' 1, 40, 2. The total stays near 41 while the
    // split between the batches swings, so a batch that read from the wrong place would show the
    // other's colour.
    for (int count : {1, 40, 2}) {
        auto boxes = column(-3.0f, "box", red, count);
        auto spheres = column(3.0f, "sphere", blue, count == 40 ? 1 : 40);
        const host::FrameImage image = frame();
        // Both pixels are 47 from the middle column, 160, on the middle row.
        const glm::u8vec4 left = image.at(113, 90), right = image.at(207, 90);
        EXPECT_TRUE(left.r > 80 && left.b < 60) << count << " boxes: red on the left";
        EXPECT_TRUE(right.b > 80 && right.r < 60) << count << " boxes: blue on the right";
        // One draw for the boxes and one for the spheres, whether there are 1 or 40 of them.
        EXPECT_EQ(presenter->renderer().drawCalls(), 2);
        for (auto* o : boxes) runtime().remove(*o);
        for (auto* o : spheres) runtime().remove(*o);
        harness->step();
    }
}

TEST_F(RenderTest, WidgetsCoverEachOtherInTreeOrderNotInOrderOfCreation) {
    // Two panels fill the canvas, the second over the first; an image made last inside the
    // first panel still lies under the second.
    REQUIRE_GL(start(160, 90));
    host::SceneObject& canvas = runtime().createObject("Canvas");
    const auto panel = [&](const char* name, host::SceneObject& parent, glm::vec4 color) -> host::SceneObject& {
        host::SceneObject& o = runtime().createObject(name, &parent);
        // Anchors at opposite corners with no size of its own make a panel fill its parent, so all
        // the panels meet at the centre pixel.
        o.addComponent<host::RectTransform>([](host::RectTransform& r) {
            r.anchorMin = {0, 0};
            r.anchorMax = {1, 1};
            r.size = {0, 0};
        });
        o.addComponent<host::Image>([&](host::Image& i) { i.color = color; });
        return o;
    };
    host::SceneObject& back = panel("Back", canvas, {0, 0, 1, 1});
    host::SceneObject& front = panel("Front", canvas, {0, 1, 0, 1});
    EXPECT_TRUE(near(frame().at(80, 45), {0, 255, 0}, 10)) << "front panel on top";
    // Made after Front, so order of creation would paint it on top and turn the centre red.
    panel("Late", back, {1, 0, 0, 1});
    EXPECT_TRUE(near(frame().at(80, 45), {0, 255, 0}, 10)) << "the late image is inside the back panel";
    // Red here also shows that a child covers its parent: Back is blue and lies under Late.
    front.setActive(false);
    EXPECT_TRUE(near(frame().at(80, 45), {255, 0, 0}, 10)) << "with the front panel off, the late image shows";
}

}  // namespace
