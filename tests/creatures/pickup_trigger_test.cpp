// Picking a spent arrow up: only an activated spot, only the body named "Player", only with
// the pick-up button held; the bow counts the arrow back and the spot's whole hierarchy goes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "creatures/bow_script.h"
#include "host/physics/collider.h"
#include "host/physics/rigid_body.h"
#include "onfoot/content.h"
#include "onfoot/trigger.h"
#include "support/game_harness.h"

namespace {

using game::BowScript;
using game::Trigger;
using host::BoxCollider;
using host::Handle;
using host::SceneObject;
using host::testing::Harness;

// A player carrying the bow, and a spent arrow whose pick-up spot is a child of it.
struct PickUpSpot {
    // The bow hangs on a child of the player because the pick-up message goes to the player's
    // object and has to reach the bow from there. The closing step takes the new components past
    // their first frame before a test uses them.
    explicit PickUpSpot(const std::string& playerName = "Player", bool activated = true)
        : h(testsupport::gameOptions()) {
        host::Runtime& rt = h.runtime();
        SceneObject& p = rt.createObject(playerName);
        p.setTag("Player");
        body = &p.addComponent<BoxCollider>();
        bow = &rt.createObject("Bow", &p).addComponent<BowScript>();
        SceneObject& a = rt.createObject("Arrow");
        SceneObject& spot = rt.createObject("PickUp", &a);
        spot.addComponent<BoxCollider>([](BoxCollider& c) { c.isTrigger = true; });
        trigger = &spot.addComponent<Trigger>([&](Trigger& t) { t.activated = activated; });
        arrow = &a;
        player = &p;
        h.step();
    }

    // Steps after setting the button, so a stay reported next is judged with the new state already
    // in the input.
    void holdE(bool held) {
        h.runtime().input().setButton("PickUp", held);
        h.step();
    }

    Harness h;
    // Handles rather than pointers, so a test can still ask exists() once the object has been
    // removed.
    Handle<SceneObject> player, arrow;
    Handle<BoxCollider> body;
    Handle<BowScript> bow;
    Handle<Trigger> trigger;
};

TEST(PickUpTrigger, OnlyAnActivatedSpotGivesTheArrowToTheBodyNamedPlayerHoldingE) {
    struct Case {
        const char* what;
        bool activated;
        const char* name;  // every body is tagged "Player"
        bool eHeld;
        bool collected;
    };
    // The first row meets all three conditions; each later row breaks exactly one, so a failure
    // names the condition that stopped counting.
    const std::vector<Case> table = {
        {"collects", true, "Player", true, true},
        {"not activated", false, "Player", true, false},
        {"tagged but not named Player", true, "Hero", true, false},
        {"E not held", true, "Player", false, false},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.what);
        PickUpSpot s(c.name, c.activated);
        s.holdE(c.eHeld);
        // The stay is reported by hand, which leaves the physics step out of the decision under
        // test.
        s.trigger->onTriggerStay(*s.body);
        // The removal is looked for after a step, not straight after the call.
        s.h.step();
        EXPECT_EQ(s.bow->arrowCount, c.collected ? 21 : 20);
        EXPECT_EQ(s.arrow.exists(), !c.collected) << "the root of the spot's hierarchy goes";
    }
}

// Both stays arrive before the step that removes the arrow, so the spot is still there for the
// second. Counting both would give 22 instead of 21.
TEST(PickUpTrigger, CollectsOnceThoughSeveralStepsReportTheStayBeforeRemoval) {
    PickUpSpot s;
    s.holdE(true);
    s.trigger->onTriggerStay(*s.body);
    s.trigger->onTriggerStay(*s.body);
    s.h.step();
    EXPECT_EQ(s.bow->arrowCount, 21);
}

// An arrow laid in a level is marked with Content: collecting it takes that arrow, not the
// level it lies in.
TEST(PickUpTrigger, APickUpMarkedWithContentGoesAloneAndItsLevelStays) {
    PickUpSpot s;
    host::Runtime& rt = s.h.runtime();
    SceneObject& level = rt.createObject("Level");
    SceneObject& laid = rt.createObject("Laid Arrow", &level);
    // Marks where the climb from the spot must end. Going on to the topmost parent would take
    // Level and whatever lies in it.
    laid.addComponent<game::Content>();
    SceneObject& spot = rt.createObject("PickUp", &laid);
    spot.addComponent<BoxCollider>([](BoxCollider& c) { c.isTrigger = true; });
    auto& trigger = spot.addComponent<Trigger>([](Trigger& t) { t.activated = true; });
    s.h.step();
    s.holdE(true);
    trigger.onTriggerStay(*s.body);
    s.h.step();
    EXPECT_EQ(s.bow->arrowCount, 21);
    EXPECT_EQ(rt.find("/Level/Laid Arrow"), nullptr);
    EXPECT_NE(rt.find("/Level"), nullptr) << "the level stays";
}

TEST(PickUpTrigger, APlayerWithoutABowIsLoggedAndTheArrowStillGoes) {
    PickUpSpot s;
    // Takes out the receiver but leaves the player, so the name check still passes and the message
    // finds nobody to handle it.
    s.h.runtime().remove(s.bow->object());
    s.h.step();
    s.holdE(true);
    s.trigger->onTriggerStay(*s.body);
    s.h.step();
    EXPECT_TRUE(s.h.logged("Message \"PickUpArrow\" to /Player had no receiver"));
    EXPECT_FALSE(s.arrow.exists());
}

TEST(PickUpTrigger, WalkingIntoTheSpotWithEHeldCollectsInThePhysicsWorld) {
    PickUpSpot s;
    s.player->transform().setPosition({5, 0, 0});
    // Kinematic, so the body stays where the test puts it instead of being moved by forces.
    s.player->addComponent<host::RigidBody>([](host::RigidBody& b) { b.isKinematic = true; });
    s.holdE(true);
    s.h.stepSeconds(0.2);
    EXPECT_EQ(s.bow->arrowCount, 20) << "still outside the spot";
    // From 5 units away the boxes are apart; at 0.2 they overlap, and the stay now comes from the
    // physics step itself.
    s.player->transform().setPosition({0.2f, 0, 0});
    s.h.stepSeconds(0.2);
    EXPECT_EQ(s.bow->arrowCount, 21);
    EXPECT_FALSE(s.arrow.exists());
}

}  // namespace
