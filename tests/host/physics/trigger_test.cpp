/*
 * Checks which trigger moments each side of an overlapping pair receives, and in which physics
 * step. A shared scene supplies a harness and a trigger box whose Moments component logs entries
 * holding the kind, the step and the other object's name; tests attach the same recorder to bodies
 * they need to watch. Recorders go on before the first step, since a begin comes once per overlap.
 * Stepping the physics produces begins and stays, while switching an object off or changing the
 * trigger flag delivers ends inside that call, so several tests check counts before stepping
 * again.
 */
#include <gtest/gtest.h>

#include "tests/host/physics/physics_fixture.h"

namespace {

using namespace physics_test;

// A 2 m trigger box at the origin, recording what it hears.
struct TriggerScene {
    Harness h;
    BoxCollider* trigger = nullptr;
    Moments* heard = nullptr;
    TriggerScene() {
        // The size is the full edge length, so the box spans -1 to 1 on each axis and a ball
        // placed at the origin overlaps it from the first step.
        trigger = &box(h, "Trigger", glm::vec3(0.0f), glm::vec3(2.0f), true);
        heard = &trigger->object().addComponent<Moments>();
    }
    Moments& listen(RigidBody& body) { return body.object().addComponent<Moments>(); }
};

TEST(Trigger, BodyPassingThroughBeginsStaysOncePerStepAndEnds) {
    TriggerScene s;
    // The call is qualified because the new variable named ball already hides the function inside
    // its own initializer.
    RigidBody& ball = physics_test::ball(s.h, "Ball", glm::vec3(-3.0f, 0.0f, 0.0f));
    Moments& ballHeard = s.listen(ball);
    ball.setVelocity(glm::vec3(5.0f, 0.0f, 0.0f));
    stepPhysics(s.h, 80);  // 8 m: in and out again

    for (const Moments* m : {s.heard, &ballHeard}) {
        // Both counts are asserted before the first() calls below, whose results are dereferenced
        // without a check.
        ASSERT_EQ(m->count("trigger begin"), 1);
        ASSERT_EQ(m->count("trigger end"), 1);
        const std::uint64_t begin = m->first("trigger begin")->step;
        const std::uint64_t end = m->first("trigger end")->step;
        EXPECT_EQ(m->count("trigger stay"), static_cast<int>(end - begin - 1)) << "one stay per step in between";
        // With begin at step 20 and end at step 45 there are 24 stays, at steps 21 to 44. The
        // count alone would also accept one step with two stays and another with none, so this
        // walk demands consecutive steps.
        std::uint64_t expected = begin + 1;
        for (const auto& e : m->entries) {
            if (e.what != "trigger stay") continue;
            EXPECT_EQ(e.step, expected++);
        }
        // 2 m box plus the 0.5 m ball at 0.1 m per step: about 25 steps of overlap.
        EXPECT_NEAR(static_cast<double>(end - begin), 25.0, 2.0);
    }
    EXPECT_EQ(s.heard->first("trigger begin")->other, "Ball");
    EXPECT_EQ(ballHeard.first("trigger begin")->other, "Trigger");
    EXPECT_EQ(s.heard->count("contact begin"), 0) << "a trigger never collides";
    EXPECT_GT(ball.object().transform().position().x, 4.0f) << "it passed through";
}

TEST(Trigger, TwoBodiesEnteringInOneStepGiveTwoBegins) {
    TriggerScene s;
    for (const char* name : {"Left", "Right"}) {
        // Both start at the same x with the same speed, so they reach the box in the same step.
        // The z offsets put them 1 m apart, which keeps the 0.5 m balls from touching each other.
        RigidBody& b = ball(s.h, name, glm::vec3(-2.0f, 0.0f, name[0] == 'L' ? -0.5f : 0.5f));
        b.setVelocity(glm::vec3(2.0f, 0.0f, 0.0f));
    }
    stepPhysics(s.h, 30);
    ASSERT_EQ(s.heard->count("trigger begin"), 2);
    EXPECT_EQ(s.heard->count("trigger begin", "Left"), 1);
    EXPECT_EQ(s.heard->count("trigger begin", "Right"), 1);
    EXPECT_EQ(s.heard->entries[0].step, s.heard->entries[1].step);
}

TEST(Trigger, RemovedBodyEndsOnceAndNothingFollows) {
    // Counts into the test: the removed ball's components are gone when we look.
    struct Counter : host::Component {
        int* ends = nullptr;
        void onTriggerEnd(Collider&) override { ++*ends; }
    };
    TriggerScene s;
    RigidBody& ball = physics_test::ball(s.h, "Ball", glm::vec3(0.0f));
    int ballEnds = 0;
    // The pointer is set in the setup callback because onTriggerEnd increments through it without
    // a null check.
    ball.object().addComponent<Counter>([&](Counter& c) { c.ends = &ballEnds; });
    stepPhysics(s.h, 5);
    ASSERT_EQ(s.heard->count("trigger begin"), 1);
    const int staysBefore = s.heard->count("trigger stay");

    // The ball reference must not be used once the next frame has ended, so the checks below go by
    // the name "Ball" and the counter kept in the test.
    s.h.runtime().remove(ball.object());
    s.h.step();  // removed at the end of this frame
    stepPhysics(s.h, 10);
    EXPECT_EQ(s.heard->count("trigger end", "Ball"), 1);
    EXPECT_LE(s.heard->count("trigger stay"), staysBefore + 1) << "at most the frame it was removed in";
    EXPECT_EQ(s.heard->entries.back().what, "trigger end");
    EXPECT_EQ(ballEnds, 0) << "the removed side hears no end";
}

TEST(Trigger, TurningTheTriggerOffEndsForTheBodyOnlyAndOnAgainBegins) {
    TriggerScene s;
    RigidBody& ball = physics_test::ball(s.h, "Ball", glm::vec3(0.0f));
    Moments& ballHeard = s.listen(ball);
    stepPhysics(s.h, 3);
    ASSERT_EQ(ballHeard.count("trigger begin"), 1);

    s.trigger->object().setActive(false);
    EXPECT_EQ(ballHeard.count("trigger end", "Trigger"), 1) << "at once, while the trigger still exists";
    // Both sizes are taken after the switch, so the ball's immediate end is already included and
    // the five steps must add nothing.
    const std::size_t triggerHeard = s.heard->entries.size();
    const std::size_t ballHeardBefore = ballHeard.entries.size();
    stepPhysics(s.h, 5);
    EXPECT_EQ(s.heard->entries.size(), triggerHeard) << "the switched-off side hears nothing";
    EXPECT_EQ(ballHeard.entries.size(), ballHeardBefore) << "no stays from a trigger that is off";

    s.trigger->object().setActive(true);
    stepPhysics(s.h, 1);
    EXPECT_EQ(ballHeard.count("trigger begin"), 2);
    EXPECT_EQ(s.heard->count("trigger begin"), 2);
}

TEST(Trigger, SwitchedToSolidEndsTheTriggerForBothAndBeginsAContact) {
    TriggerScene s;
    // Resting on the trigger's top face: overlapping it a little, so solid means touching.
    RigidBody& ball = physics_test::ball(s.h, "Ball", glm::vec3(0.0f, 1.2f, 0.0f));
    Moments& ballHeard = s.listen(ball);
    stepPhysics(s.h, 3);
    ASSERT_EQ(ballHeard.count("trigger begin"), 1);

    // Both ends arrive inside this call, before any step. The contact that replaces the trigger
    // pair is looked for only after the next step.
    s.trigger->setTrigger(false);
    EXPECT_EQ(ballHeard.count("trigger end"), 1);
    EXPECT_EQ(s.heard->count("trigger end"), 1);
    stepPhysics(s.h, 1);
    EXPECT_EQ(ballHeard.count("contact begin", "Trigger"), 1);
    EXPECT_EQ(s.heard->count("contact begin", "Ball"), 1);
    const int staysAsTrigger = ballHeard.count("trigger stay");
    stepPhysics(s.h, 3);
    EXPECT_EQ(ballHeard.count("trigger stay"), staysAsTrigger) << "no trigger moments once solid";

    // And back: the contact ends the same way and the trigger pair begins again.
    ASSERT_EQ(ballHeard.count("contact end"), 0) << "still touching";
    s.trigger->setTrigger(true);
    EXPECT_EQ(ballHeard.count("contact end"), 1);
    EXPECT_EQ(s.heard->count("contact end"), 1);
    stepPhysics(s.h, 1);
    EXPECT_EQ(ballHeard.count("trigger begin"), 2);
}

TEST(Trigger, KinematicBodiesAndCharactersAreSeenButStaticsAreNot) {
    TriggerScene s;
    box(s.h, "Rock", glm::vec3(0.5f, 0.0f, 0.0f), glm::vec3(0.5f));  // static, inside the trigger
    SceneObject& platform = object(s.h, "Platform", glm::vec3(-4.0f, 0.0f, 0.0f));
    platform.addComponent<BoxCollider>();
    platform.addComponent<RigidBody>([](RigidBody& b) { b.isKinematic = true; });
    auto& walker = object(s.h, "Walker", glm::vec3(0.0f, -1.5f, 4.0f)).addComponent<host::CharacterController>();
    stepPhysics(s.h, 2);
    EXPECT_EQ(s.heard->entries.size(), 0u);

    platform.transform().setPosition(glm::vec3(0.0f));
    // The walker covers 40 times 0.1 m, from z 4 to 0, with a step after each move, while the
    // platform jumped to the centre at once. Each must begin just once, however many steps it then
    // overlaps.
    for (int i = 0; i < 40; ++i) {
        walker.move(glm::vec3(0.0f, 0.0f, -0.1f));
        stepPhysics(s.h, 1);
    }
    EXPECT_EQ(s.heard->count("trigger begin", "Platform"), 1);
    EXPECT_EQ(s.heard->count("trigger begin", "Walker"), 1);
    EXPECT_EQ(s.heard->count("trigger begin", "Rock"), 0) << "static versus static never pairs";
}

TEST(Trigger, TriggerOnABodyIsHeardByTheBodyObjectToo) {
    Harness h;
    SceneObject& boat = object(h, "Boat", glm::vec3(0.0f, 5.0f, 0.0f));
    boat.addComponent<RigidBody>([](RigidBody& b) { b.useGravity = false; });
    Moments& boatHeard = boat.addComponent<Moments>();
    // The sensor has a collider but no body of its own, so it attaches to its parent's. Its box
    // reaches 1.5 m from the centre and the buoy spans x 0.75 to 1.25, so they overlap from the
    // start.
    SceneObject& sensor = object(h, "Sensor", glm::vec3(0.0f, 5.0f, 0.0f), &boat);
    BoxCollider& sensorBox = sensor.addComponent<BoxCollider>([](BoxCollider& b) {
        b.size = glm::vec3(3.0f);
        b.isTrigger = true;
    });
    Moments& sensorHeard = sensor.addComponent<Moments>();
    box(h, "Buoy", glm::vec3(1.0f, 5.0f, 0.0f), glm::vec3(0.5f));  // static
    stepPhysics(h, 2);

    EXPECT_EQ(sensorBox.attachedRigidBody(), boat.getComponent<RigidBody>());
    EXPECT_EQ(sensorHeard.count("trigger begin", "Buoy"), 1) << "a trigger riding a body pairs with statics";
    EXPECT_EQ(boatHeard.count("trigger begin", "Buoy"), 1) << "the body's object hears it as well";
}

TEST(Trigger, AMomentMayTurnTheOtherSideOff) {
    struct TurnsOthersOff : host::Component {
        // Switching the other object off delivers this pair's end from within its begin, while the
        // step's moments are still being handed out. The second ball's begin must still arrive
        // after the first has gone.
        void onTriggerBegin(Collider& other) override { other.object().setActive(false); }
    };
    TriggerScene s;
    s.trigger->object().addComponent<TurnsOthersOff>();
    RigidBody& a = ball(s.h, "A", glm::vec3(0.0f, 0.0f, -0.5f));
    RigidBody& b = ball(s.h, "B", glm::vec3(0.0f, 0.0f, 0.5f));
    Moments& aHeard = s.listen(a);
    stepPhysics(s.h, 5);
    EXPECT_FALSE(a.object().activeSelf());
    EXPECT_FALSE(b.object().activeSelf());
    EXPECT_EQ(s.heard->count("trigger begin"), 2);
    EXPECT_EQ(s.heard->count("trigger end"), 2) << "each end once, delivered as the other side turned off";
    EXPECT_EQ(s.heard->count("trigger stay"), 0);
    EXPECT_EQ(aHeard.entries.size(), 0u) << "turned off by the trigger's begin before hearing its own";
}

}  // namespace
