/*
 * Loads small scenes from inline JSON, steps them frame by frame and checks which state an
 * Animator is in and what its clips do to object poses. The first tests cover state changes and a
 * load error. The clip tests share a Lever, which builds a two-object scene, and a fixed 0.05 s
 * frame, so a number of steps converts directly into seconds of fade or clip time. Each test must
 * check that its scene loaded before it uses the objects, then set a bool or trigger and step,
 * because the expected change is read after the next frame.
 */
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
    // The first entry in "states" is the starting state, and it is in place before any step.
    EXPECT_EQ(anim->state(), "Idle");
    anim->setBool("isJerked", true);
    scene.step();
    EXPECT_EQ(anim->state(), "Jerk");
    // A bool keeps its value until it is set again, so isJerked is cleared first; left true, it
    // would meet the Idle to Jerk condition again.
    anim->setBool("isJerked", false);
    anim->setBool("isIdle", true);
    scene.step();
    EXPECT_EQ(anim->state(), "Idle");

    anim->setEnabled(false);
    // Set while the controller is off, the trigger has to stay pending through three steps and be
    // taken on the first step after switching on. Its transition has no "from", so it can leave
    // Idle.
    anim->setTrigger("Left");
    scene.step(3);
    EXPECT_EQ(anim->state(), "Idle") << "a switched-off controller holds its state";
    anim->setEnabled(true);
    scene.step();
    EXPECT_EQ(anim->state(), "Left");
    EXPECT_FALSE(anim->isTriggerSet("Left")) << "a trigger is used up by its transition";
    // The log still holds the trigger after its transition has used it up.
    EXPECT_EQ(anim->triggerLog(), std::vector<std::string>{"Left"});
}

TEST(Animator, BadTransitionsNameTheProblem) {
    host::testing::HarnessOptions o;
    o.registerTypes = [](host::TypeRegistry& t) { t.add<host::Animator>("Animator"); };
    Harness h(o);
    h.writeContent("scenes/Bad.json", R"({"objects": [{"name": "A", "components": [{
        "type": "Animator", "transitions": [ {"to": "Jerk"} ]}]}]})");
    EXPECT_FALSE(h.loadScene("Bad"));
    // Column 44 is the opening bracket of the "transitions" array, counted with the eight spaces
    // of indentation inside the raw string, so re-indenting that text changes the expected
    // message.
    EXPECT_TRUE(h.logged("scenes/Bad.json:2:44: /A: Animator.transitions: item 0: a transition needs one \"trigger\" or one \"bool\""));
}

}  // namespace

namespace {

using host::SceneObject;

host::testing::HarnessOptions clipOptions() {
    // At 0.05 s a frame, a 0.2 s fade takes 4 steps and a 0.5 s clip takes 10. Changing this value
    // shifts the step counts in the clip tests.
    host::testing::HarnessOptions o = host::testing::withFrameDelta(0.05f);
    o.registerTypes = [](host::TypeRegistry& t) { t.add<host::Animator>("Animator"); };
    return o;
}

// A lever with a knob on its end, and one Animator on the lever; `animator` is the inside of
// its component object.
struct Lever {
    // The text is spliced in after the "type" member, so it must be a list of JSON members without
    // outer braces or a trailing comma. A failed load returns early and leaves the three pointers
    // null, so callers check loaded first.
    explicit Lever(const std::string& animator) {
        h.writeContent("scenes/Lever.json", R"({"objects": [{"name": "Lever", "children": [{"name": "Knob", "position": [0, 1, 0]}],
            "components": [{"type": "Animator", )" + animator + "}]}]}");
        loaded = h.loadScene("Lever");
        if (!loaded) return;
        lever = h.runtime().find("/Lever");
        knob = lever->findChild("Knob");
        anim = lever->getComponent<host::Animator>();
    }
    [[nodiscard]] glm::vec3 knobAt() const { return knob->transform().localPosition(); }
    // glm gives the roll in radians; degrees match the units of the clip keys and of
    // setLocalEulerDegrees.
    [[nodiscard]] float knobRoll() const { return glm::degrees(glm::roll(knob->transform().localRotation())); }

    Harness h{clipOptions()};
    bool loaded = false;
    SceneObject* lever = nullptr;
    SceneObject* knob = nullptr;
    host::Animator* anim = nullptr;
};

TEST(AnimatorClips, AStatesClipPosesTheObjectAndANewStateFadesIn) {
    // The target "." is the object that carries the Animator, while "Knob" is its child. Only Left
    // keys the lever's rotation, which lets the test watch an unkeyed value return to rest.
    Lever s(R"("states": ["Left", "Right"], "fadeSeconds": 0.2,
        "transitions": [{"to": "Right", "trigger": "Right"}],
        "clips": [
          {"name": "Left", "tracks": [{"target": "Knob", "keys": [{"time": 0, "position": [-1, 1, 0]}]},
                                      {"target": ".", "keys": [{"time": 0, "rotation": [0, 0, 30]}]}]},
          {"name": "Right", "length": 0.5, "tracks": [{"target": "Knob",
             "keys": [{"time": 0, "position": [1, 1, 0]}, {"time": 0.5, "position": [1, 2, 0]}]}]}])");
    ASSERT_TRUE(s.loaded);
    s.h.step();
    EXPECT_GT(s.knobAt().x, -1.0f) << "the first state fades in from the rest pose";
    EXPECT_LT(s.knobAt().x, 0.0f);
    s.h.step(4);
    EXPECT_NEAR(s.knobAt().x, -1.0f, 1e-5f);
    EXPECT_NEAR(glm::degrees(glm::roll(s.lever->transform().localRotation())), 30.0f, 1e-3f) << "the object itself";

    s.anim->setTrigger("Right");
    // Two steps are 0.1 s of the 0.2 s fade, so x is midway between -1 and 1, and the lever's roll
    // midway between 30 and 0.
    s.h.step(2);
    EXPECT_NEAR(s.knobAt().x, 0.0f, 1e-4f) << "half way through the fade";
    EXPECT_NEAR(glm::degrees(glm::roll(s.lever->transform().localRotation())), 15.0f, 0.2f)
        << "what the new clip does not key fades back to rest";
    s.h.step(2);
    EXPECT_NEAR(s.knobAt().x, 1.0f, 1e-5f);
    // Four steps after the trigger the clip is at 0.2 s of 0.5 s, so y is 1 + 0.2 / 0.5 = 1.4.
    EXPECT_NEAR(s.knobAt().y, 1.4f, 1e-4f) << "the new clip runs from its start";
    EXPECT_NEAR(glm::roll(s.lever->transform().localRotation()), 0.0f, 1e-5f);
    s.h.step(10);
    EXPECT_NEAR(s.knobAt().y, 2.0f, 1e-5f) << "a clip that has ended holds its last pose";
}

// Another component turns the knob every frame (as a boat's bobbing does its hull); the
// controller is in a state without a clip, then in one, then back.
TEST(AnimatorClips, AStateWithoutAClipLeavesThePoseAlone) {
    Lever s(R"("states": ["Rest", "Wave"], "fadeSeconds": 0.1,
        "transitions": [{"from": "Rest", "to": "Wave", "bool": "wave"}, {"from": "Wave", "to": "Rest", "bool": "wave", "value": false}],
        "clips": [{"name": "Wave", "tracks": [{"target": "Knob", "keys": [{"time": 0, "position": [0, 5, 0], "rotation": [0, 0, 40]}]}]}])");
    ASSERT_TRUE(s.loaded);
    float bob = 0.0f;
    auto stepBobbing = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            bob += 1.0f;
            // The turn is written before the step, so the controller has the last word on the pose
            // in that frame.
            s.knob->transform().setLocalEulerDegrees({0.0f, 0.0f, bob});
            s.h.step();
        }
    };
    s.knob->transform().setLocalPosition({2, 0, 0});
    stepBobbing(3);
    EXPECT_EQ(s.knobAt(), glm::vec3(2, 0, 0));
    EXPECT_NEAR(s.knobRoll(), bob, 1e-3f);

    s.anim->setBool("wave", true);
    stepBobbing(4);
    EXPECT_EQ(s.anim->state(), "Wave");
    EXPECT_NEAR(s.knobAt().y, 5.0f, 1e-5f);
    EXPECT_NEAR(s.knobRoll(), 40.0f, 1e-3f) << "the clip wins over the other writer while it shows";

    s.anim->setBool("wave", false);
    stepBobbing(4);
    // Nothing has written the position since the clip began, so the controller itself must bring
    // back the value from before it, exactly.
    EXPECT_EQ(s.knobAt(), glm::vec3(2, 0, 0)) << "back where it was before the clip";
    EXPECT_NEAR(s.knobRoll(), bob, 1e-3f) << "and the other writer's turn shows again";
    // A fresh move after the 0.1 s fade must stay, which shows the controller no longer writes the
    // old position back.
    s.knob->transform().setLocalPosition({3, 0, 0});
    stepBobbing(3);
    EXPECT_EQ(s.knobAt(), glm::vec3(3, 0, 0));
}

// The boat's hull: its controller is switched on for the frame an animal touches it.
TEST(AnimatorClips, SwitchedOnForAMomentItPlaysTheCycleOutAndRests) {
    Lever s(R"("enabled": false, "states": ["Hit"], "fadeSeconds": 0.1,
        "clips": [{"name": "Hit", "length": 0.5, "loop": true, "tracks": [{"target": "Knob",
           "keys": [{"time": 0, "position": [0, 1, 0]}, {"time": 0.25, "position": [0, 0, 0]}, {"time": 0.5, "position": [0, 1, 0]}]}]}])");
    ASSERT_TRUE(s.loaded);
    s.h.step(3);
    EXPECT_EQ(s.knobAt(), glm::vec3(0, 1, 0)) << "switched off from the start: nothing plays";

    // The second pass shows that a controller which has come to rest can be started again.
    for (int contact = 0; contact < 2; ++contact) {
        s.anim->setEnabled(true);
        s.h.step();
        s.anim->setEnabled(false);
        float lowest = 1.0f;
        // Twenty steps are one second, enough for the rest of the 0.5 s cycle and the 0.1 s fade.
        // The lowest height is tracked because the dip to 0 at 0.25 s falls in the middle of the
        // run.
        for (int i = 0; i < 20; ++i) {
            s.h.step();
            lowest = std::min(lowest, s.knobAt().y);
        }
        EXPECT_LT(lowest, 0.3f) << "contact " << contact << ": the cycle plays on after the switch-off";
        EXPECT_EQ(s.knobAt(), glm::vec3(0, 1, 0)) << "contact " << contact << ": and ends at rest";
    }
    s.knob->transform().setLocalPosition({0, 9, 0});
    s.h.step(5);
    EXPECT_EQ(s.knobAt(), glm::vec3(0, 9, 0)) << "once at rest, the controller lets go";
}

TEST(AnimatorClips, AnAfterClipTransitionWaitsForTheCycleToEnd) {
    Lever s(R"("states": ["Idle", "Jerk"],
        "transitions": [{"from": "Idle", "to": "Jerk", "bool": "isJerked"}, {"from": "Jerk", "to": "Idle", "bool": "isIdle", "afterClip": true}],
        "clips": [{"name": "Jerk", "length": 0.5, "loop": true, "tracks": [{"target": "Knob", "keys": [{"time": 0, "position": [0, 1, 0]}]}]}])");
    ASSERT_TRUE(s.loaded);
    s.anim->setBool("isJerked", true);
    s.h.step();
    s.anim->setBool("isJerked", false);
    s.anim->setBool("isIdle", true);
    // The step into Jerk counts too, so 1 + 8 steps make 0.45 s. isIdle is already true during
    // these eight, and only "afterClip" holds the state back; three more steps pass the end at 0.5
    // s.
    s.h.step(8);
    EXPECT_EQ(s.anim->state(), "Jerk") << "0.45 s into a 0.5 s cycle";
    s.h.step(3);
    EXPECT_EQ(s.anim->state(), "Idle");
}

// Bad clip data shows at load, in one line: a clip that cannot be read stops the scene; one
// that names no state or an object that is not there is left out of play.
TEST(AnimatorClips, BadClipDataIsOneLineAtLoad) {
    struct Case {
        const char* animator;
        bool loads;
        const char* line;
    };
    const Case cases[] = {
        {R"("states": ["Hit"], "clips": [{"name": "Hit", "length": 0}])", false,
         "scenes/Lever.json:2:77: /Lever: Animator.clips: item 0: clip Hit: length must be above 0"},
        {R"("states": ["Hit"], "clips": [{"name": "Hti"}])", true, "Animator on /Lever: clip \"Hti\" is named after no state"},
        {R"("states": ["Hit"], "clips": [{"name": "Hit", "tracks": [{"target": "Knbo", "keys": [{"time": 0, "position": [0, 0, 0]}]}]}])",
         true, "Animator on /Lever: clip \"Hit\" animates \"Knbo\", which is not there"},
    };
    for (const Case& c : cases) {
        Lever s(c.animator);
        EXPECT_EQ(s.loaded, c.loads) << c.animator;
        std::vector<std::string> lines{c.line};
        if (!c.loads) lines.push_back("Scene \"Lever\" did not load");
        // The whole log is compared, so an extra or repeated line fails as well. A scene that is
        // refused adds one closing line after the reason.
        EXPECT_EQ(s.h.log(), lines) << c.animator;
        // Without a loaded scene the knob pointer is null. In the cases that do load, the faulty
        // clip must leave the knob at its rest position.
        if (!s.loaded) continue;
        s.h.step(5);
        EXPECT_EQ(s.knobAt(), glm::vec3(0, 1, 0)) << c.animator;
    }
}

}  // namespace
