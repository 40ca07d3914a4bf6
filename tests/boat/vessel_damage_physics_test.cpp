// The boat's health with contacts coming from the physics world: sharks (kinematic bodies)
// moved in and out of the boat's trigger volume.

#include <gtest/gtest.h>

#include <string>

#include "boat/boat_health.h"
#include "host/anim/animator.h"
#include "host/physics/collider.h"
#include "host/physics/rigid_body.h"
#include "host/ui/image.h"
#include "support/game_harness.h"

namespace {

using host::SceneObject;
using host::testing::Harness;

// Well clear of the trigger box, which is 8 units along z around the boat, so a body parked here
// touches nothing until a test moves it in.
const glm::vec3 kOutside{0.0f, 0.0f, 30.0f};

struct BoatInTheWater {
    BoatInTheWater() : h(testsupport::gameOptions()) {
        host::Runtime& rt = h.runtime();
        bar = &rt.createObject("BoatBar").addComponent<host::Image>();
        SceneObject& model = rt.createObject("BoatModel");
        anim = &model.addComponent<host::Animator>();
        // Starts off, so an enabled animator later shows that a contact switched it on.
        anim->setEnabled(false);
        SceneObject& boat = rt.createObject("Boat");
        boat.addComponent<host::BoxCollider>([](host::BoxCollider& c) {
            c.isTrigger = true;
            c.size = {4.0f, 2.0f, 8.0f};
        });
        boat.addComponent<game::BoatHealth>([&](game::BoatHealth& b) {
            b.healthImage = bar;
            b.boat = model.handle();
        });
    }

    SceneObject& body(const std::string& name, const std::string& tag) {
        SceneObject& o = h.runtime().createObject(name);
        o.setTag(tag);
        // Parked outside before a frame runs; at the default position it would already sit in the
        // trigger and cost health too early.
        o.transform().setPosition(kOutside);
        // Kinematic, so the body stays where the test puts it and gravity does not carry it out of
        // the box.
        o.addComponent<host::RigidBody>([](host::RigidBody& b) { b.isKinematic = true; });
        o.addComponent<host::SphereCollider>();
        return o;
    }

    // A few frames always hold a physics step.
    void settle() { h.step(3); }

    Harness h;
    host::Image* bar = nullptr;
    host::Animator* anim = nullptr;
};

TEST(BoatHealthInTheWater, ASharkStayingInsideCostsOneStepAndComingBackAnother) {
    BoatInTheWater w;
    SceneObject& shark = w.body("Shark", "Animal");
    SceneObject& buoy = w.body("Buoy", "Untagged");
    w.settle();

    shark.transform().setPosition({0.0f, 0.0f, 1.0f});
    w.h.stepSeconds(2.0);
    // One contact takes 0.01 from the full bar, and two seconds of staying inside add nothing.
    EXPECT_FLOAT_EQ(w.bar->fillAmount(), 0.99f);
    EXPECT_EQ(w.h.loggedCount("Enter"), 1);
    EXPECT_TRUE(w.anim->enabled());

    buoy.transform().setPosition({0.0f, 0.0f, -1.0f});
    w.settle();
    EXPECT_TRUE(w.anim->enabled());
    // Offset by 10 in x so the buoy does not share the spot the shark is sent to below.
    buoy.transform().setPosition(kOutside + glm::vec3(10.0f, 0.0f, 0.0f));
    w.settle();
    EXPECT_FALSE(w.anim->enabled()) << "the buoy left while the shark is still inside";
    EXPECT_FLOAT_EQ(w.bar->fillAmount(), 0.99f);

    shark.transform().setPosition(kOutside);
    // The physics must see the shark outside first; moved out and back between two steps, it would
    // begin no second contact.
    w.settle();
    shark.transform().setPosition({0.0f, 0.0f, 0.0f});
    w.settle();
    EXPECT_FLOAT_EQ(w.bar->fillAmount(), 0.98f);
    EXPECT_EQ(w.h.loggedCount("Enter"), 2);
}

TEST(BoatHealthInTheWater, TwoSharksEnteringInOneStepCostTwoSteps) {
    BoatInTheWater w;
    SceneObject& a = w.body("Shark A", "Animal");
    SceneObject& b = w.body("Shark B", "Animal");
    w.settle();
    // Both sharks move before the next step, so each collider has to be counted by itself: 1 - 2 *
    // 0.01 = 0.98.
    a.transform().setPosition({-1.0f, 0.0f, 0.0f});
    b.transform().setPosition({1.0f, 0.0f, 0.0f});
    w.settle();
    EXPECT_FLOAT_EQ(w.bar->fillAmount(), 0.98f);
    EXPECT_EQ(w.h.loggedCount("Enter"), 2);
}

}  // namespace
