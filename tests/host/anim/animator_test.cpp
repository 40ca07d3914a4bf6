#include <gtest/gtest.h>

#include "host/anim/animator.h"
#include "host/testing/harness.h"

namespace {

using host::testing::Harness;

TEST(Animator, TriggersAndBooleansMoveBetweenStates) {
    host::testing::HarnessOptions o;
    o.registerTypes = [](host::TypeRegistry& t) { t.add<host::Animator>("Animator"); };
    Harness scene(o);
    scene.writeContent("scenes/Yacht.json", R"({"objects": [{"name": "Yacht", "components": [{
        "type": "Animator", "states": ["Idle", "Jerk", "Left"],
        "transitions": [ {"from": "Idle", "to": "Jerk", "bool": "isJerked"},
                         {"from": "Jerk", "to": "Idle", "bool": "isIdle"},
                         {"to": "Left", "trigger": "Left"} ]}]}]})");
    ASSERT_TRUE(scene.loadScene("Yacht"));
    auto* anim = scene.runtime().find("/Yacht")->getComponent<host::Animator>();
    EXPECT_EQ(anim->state(), "Idle");
    anim->setBool("isJerked", true);
    scene.step();
    EXPECT_EQ(anim->state(), "Jerk");
    anim->setBool("isJerked", false);
    anim->setBool("isIdle", true);
    scene.step();
    EXPECT_EQ(anim->state(), "Idle");

    anim->setEnabled(false);
    anim->setTrigger("Left");
    scene.step(3);
    EXPECT_EQ(anim->state(), "Idle") << "a switched-off controller holds its state";
    anim->setEnabled(true);
    scene.step();
    EXPECT_EQ(anim->state(), "Left");
    EXPECT_FALSE(anim->isTriggerSet("Left")) << "a trigger is used up by its transition";
    EXPECT_EQ(anim->triggerLog(), std::vector<std::string>{"Left"});
}

TEST(Animator, BadTransitionsNameTheProblem) {
    host::testing::HarnessOptions o;
    o.registerTypes = [](host::TypeRegistry& t) { t.add<host::Animator>("Animator"); };
    Harness h(o);
    h.writeContent("scenes/Bad.json", R"({"objects": [{"name": "A", "components": [{
        "type": "Animator", "transitions": [ {"to": "Jerk"} ]}]}]})");
    EXPECT_FALSE(h.loadScene("Bad"));
    EXPECT_TRUE(h.logged("scenes/Bad.json:2:44: /A: Animator.transitions: item 0: a transition needs one \"trigger\" or one \"bool\""));
}

}  // namespace
