// The boat, the yacht and the player under animal attack: health lost per contact, hit
// reactions, and the match lost when a bar runs empty. Contacts are delivered by hand here;
// vessel_damage_physics_test.cpp has them come from the physics world.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "boat/blood.h"
#include "boat/boat_health.h"
#include "boat/heath.h"
#include "boat/player_health.h"
#include "boat/player_heath.h"
#include "boat/ponit.h"
#include "boat/yacht_get_animal_hit.h"
#include "boat/yacht_get_hit.h"
#include "flow/game_manager.h"
#include "host/anim/animator.h"
#include "host/kits/path_follower.h"
#include "host/kits/waypoint_path.h"
#include "host/physics/collider.h"
#include "host/physics/rigid_body.h"
#include "host/ui/image.h"
#include "host/ui/slider.h"
#include "support/game_harness.h"

namespace {

using game::GameManager;
using host::Animator;
using host::Collider;
using host::Component;
using host::Handle;
using host::Image;
using host::SceneObject;
using host::testing::Harness;

// A match in progress, the game-play sound, and two bodies to touch things with: a shark
// tagged "Animal" and an untagged buoy.
struct Sea {
    Sea() : h(testsupport::gameOptions()) {
        host::Runtime& rt = h.runtime();
        SceneObject& canvas = rt.createObject("Canvas");
        gamePlay = rt.createObject("GamePlay", &canvas).handle();
        SceneObject& lost = rt.createObject("GameOver", &canvas);
        // Starts hidden, so lost() finds the panel up after something has raised it, not from the
        // outset.
        lost.setActive(false);
        gameOver = lost.handle();
        rt.createObject("GameManager").addComponent<GameManager>([&](GameManager& g) {
            g.pnGamePlay = gamePlay;
            g.pnGameOver = gameOver;
        });
        sound = rt.createObject("GameplaySound").handle();

        SceneObject& s = rt.createObject("Shark");
        s.setTag("Animal");
        // The shark and the buoy sit 100 units to either side of the origin, where the tests
        // create their boats and players, so the physics world brings no contacts of its own on
        // top of those delivered by hand.
        s.transform().setPosition({100.0f, 0.0f, 0.0f});
        shark = &s.addComponent<host::SphereCollider>();
        SceneObject& b = rt.createObject("Buoy");
        b.transform().setPosition({-100.0f, 0.0f, 0.0f});
        buoy = &b.addComponent<host::SphereCollider>();
    }

    // Makes a new bar with each call, filled before the component under test is attached. The
    // scene owns it, so the reference is good only as long as this Sea.
    Image& bar(float fill = 1.0f) {
        return h.runtime().createObject("Bar").addComponent<Image>([&](Image& i) { i.setFillAmount(fill); });
    }

    // The match is lost as the player sees it: one "Game Over Fun" and the lost panel up.
    [[nodiscard]] bool lost() const { return h.loggedCount("Game Over Fun") == 1 && gameOver->activeSelf(); }

    // Declared first, so it is built before the handles and pointers that refer into its scene and
    // destroyed after them.
    Harness h;
    Handle<SceneObject> gamePlay, gameOver, sound;
    Collider* shark = nullptr;
    Collider* buoy = nullptr;
};

// When the loss shows after the contact that empties the bar: within the callback itself, after
// one more frame, or about five seconds after the frame in which the sinking starts.
enum class Ends { OnTheContact, NextFrame, FiveSecondsLater };

// One row for each component that can lose the match. The attach function builds the object and
// returns the component as its base type, so a single loop can send contacts to all of them.
struct EmptyCase {
    const char* name;
    std::function<Component&(Sea&, Image& bar)> attach;
    int contacts;  // animal contacts that empty a full bar
    Ends ends;
    bool hidesSound;
};

TEST(VesselDamage, FullBarsEmptyAfterTheirContactsAndLoseTheMatch) {
    const std::vector<EmptyCase> cases = {
        {"BoatHealth",
         [](Sea& s, Image& bar) -> Component& {
             // At about 0.01 a contact, 100 contacts still leave this bar just above zero, which
             // the loop below checks; the 101st empties it.
             return s.h.runtime().createObject("Boat").addComponent<game::BoatHealth>(
                 [&](game::BoatHealth& c) { c.healthImage = &bar; });
         },
         101, Ends::OnTheContact, false},
        {"YachtGetHit",
         [](Sea& s, Image& bar) -> Component& {
             SceneObject& yacht = s.h.runtime().createObject("Yacht");
             // Kinematic at first, because the loop later takes the body turning non-kinematic as
             // the sign that the yacht is sinking.
             yacht.addComponent<host::RigidBody>([](host::RigidBody& b) { b.isKinematic = true; });
             return yacht.addComponent<game::YachtGetHit>([&](game::YachtGetHit& c) {
                 c.HealthBar = &bar;
                 c.GameplaySound = s.sound;
             });
         },
         51, Ends::FiveSecondsLater, true},
        {"PlayerHealth",
         [](Sea& s, Image& bar) -> Component& {
             // This one reports the loss from a per-frame check and not from the contact, so its
             // row expects nothing in the log until one more frame has run.
             return s.h.runtime().createObject("Player").addComponent<game::PlayerHealth>(
                 [&](game::PlayerHealth& c) {
                     c.Healthbar = &bar;
                     c.Gameplaysound = s.sound;
                 });
         },
         10, Ends::NextFrame, true},
    };
    for (const EmptyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh world for each case, so the log count and the lost panel of one case cannot
        // satisfy the next.
        Sea s;
        Image& bar = s.bar();
        Component& health = c.attach(s, bar);
        // One frame before the first contact lets the components do their start-up work.
        s.h.step();

        for (int i = 0; i < 5; ++i) health.onTriggerBegin(*s.buoy);
        s.h.step();
        EXPECT_EQ(bar.fillAmount(), 1.0f) << "only animals do harm";

        // Counts from 1, so it delivers one contact fewer than the row says: 9 for a row of 10.
        // The frame after each contact gives per-frame checks a chance to see every intermediate
        // fill.
        for (int i = 1; i < c.contacts; ++i) {
            health.onTriggerBegin(*s.shark);
            s.h.step();
        }
        EXPECT_GT(bar.fillAmount(), 0.0f);
        // Longer than the five-second delay, so a loss set off one contact too early would have
        // shown by now.
        s.h.stepSeconds(6.0);
        EXPECT_FALSE(s.h.logged("Game Over Fun")) << "one contact short";

        health.onTriggerBegin(*s.shark);
        EXPECT_EQ(bar.fillAmount(), 0.0f);
        // A loss on the contact must be visible before another frame runs. The other two kinds
        // must still be silent here, which is what tells them apart.
        if (c.ends == Ends::OnTheContact) {
            EXPECT_TRUE(s.lost());
        } else {
            EXPECT_FALSE(s.h.logged("Game Over Fun"));
            s.h.step();
            if (c.ends == Ends::FiveSecondsLater) {
                EXPECT_FALSE(health.object().getComponent<host::RigidBody>()->kinematic()) << "sinking";
                // 4.9 seconds without a loss and then 0.2 more bracket the five-second delay,
                // leaving room for frames that do not end exactly on it.
                s.h.stepSeconds(4.9);
                EXPECT_FALSE(s.h.logged("Game Over Fun"));
                s.h.stepSeconds(0.2);
            }
            EXPECT_TRUE(s.lost());
        }
        EXPECT_EQ(s.sound->activeSelf(), !c.hidesSound);
        // The bar stays empty while these frames run. A check that reported the loss again, even
        // after another full delay, would raise the count to 2.
        s.h.stepSeconds(6.0);
        EXPECT_EQ(s.h.loggedCount("Game Over Fun"), 1) << "later checks change nothing";
    }
}

TEST(VesselDamage, AnimalsHitOncePerContactThatBeginsNotPerStepInside) {
    Sea s;
    Image& bar = s.bar();
    auto& boat = s.h.runtime().createObject("Boat").addComponent<game::BoatHealth>(
        [&](game::BoatHealth& c) { c.healthImage = &bar; });
    s.h.step();
    boat.onTriggerBegin(*s.shark);
    // The stay callback is sent 200 times with no new begin. If it cost health as the begin does,
    // the bar would be empty; instead it stands at 1 - 0.01 = 0.99.
    for (int i = 0; i < 200; ++i) boat.onTriggerStay(*s.shark);
    EXPECT_FLOAT_EQ(bar.fillAmount(), 0.99f);
    boat.onTriggerEnd(*s.shark);
    boat.onTriggerBegin(*s.shark);
    EXPECT_FLOAT_EQ(bar.fillAmount(), 0.98f) << "a shark coming back bites again";
    EXPECT_EQ(s.h.loggedCount("Enter"), 2);
}

TEST(Heath, NeverLosesVisibleHealthButABarSetToZeroLosesOnTheFirstAnimal) {
    // The smallest fill, 0.001, shows that the contacts take nothing at all: even a tiny step
    // repeated 1000 times would change it, and the comparison is exact.
    for (float fill : {1.0f, 0.5f, 0.001f}) {
        SCOPED_TRACE(fill);
        Sea s;
        Image& bar = s.bar(fill);
        auto& heath = s.h.runtime().createObject("Boat").addComponent<game::Heath>(
            [&](game::Heath& c) { c.healthImage = &bar; });
        s.h.step();
        for (int i = 0; i < 1000; ++i) heath.onTriggerBegin(*s.shark);
        EXPECT_EQ(bar.fillAmount(), fill);
        EXPECT_FALSE(s.h.logged("Game Over Fun"));
    }
    Sea s;
    Image& bar = s.bar(0.0f);
    auto& heath =
        s.h.runtime().createObject("Boat").addComponent<game::Heath>([&](game::Heath& c) { c.healthImage = &bar; });
    // A second of frames with the bar at zero has to pass without a loss, so this component has no
    // per-frame check of the kind PlayerHealth has.
    s.h.stepSeconds(1.0);
    heath.onTriggerBegin(*s.buoy);
    EXPECT_FALSE(s.h.logged("Game Over Fun")) << "the bar is only tested on an animal contact";
    heath.onTriggerBegin(*s.shark);
    EXPECT_TRUE(s.lost());
}

// Both boat components: on with an animal's contact, off when anything at all leaves.
TEST(BoatHealth, HitAnimationRunsFromAnAnimalContactUntilAnyBodyLeaves) {
    // Both rows set the model alone and leave the bar empty, so the hit reaction has to work
    // without a health bar.
    const std::vector<std::pair<const char*, std::function<Component&(SceneObject&, Handle<SceneObject>)>>> boats = {
        {"BoatHealth",
         [](SceneObject& o, Handle<SceneObject> model) -> Component& {
             return o.addComponent<game::BoatHealth>([&](game::BoatHealth& c) { c.boat = model; });
         }},
        {"Heath",
         [](SceneObject& o, Handle<SceneObject> model) -> Component& {
             return o.addComponent<game::Heath>([&](game::Heath& c) { c.boat = model; });
         }},
    };
    for (const auto& [name, attach] : boats) {
        SCOPED_TRACE(name);
        Sea s;
        SceneObject& model = s.h.runtime().createObject("BoatModel");
        Animator& anim = model.addComponent<Animator>();
        anim.setEnabled(false);
        Component& boat = attach(s.h.runtime().createObject("Boat"), model.handle());
        s.h.step();

        boat.onTriggerBegin(*s.buoy);
        EXPECT_FALSE(anim.enabled());
        boat.onTriggerBegin(*s.shark);
        EXPECT_TRUE(anim.enabled());
        EXPECT_EQ(s.h.loggedCount("Enter"), 1);
        // The buoy's end switches the animation off although the shark's contact has not ended:
        // the component neither counts the bodies inside nor looks at the tag of the one that
        // leaves.
        boat.onTriggerEnd(*s.buoy);
        EXPECT_FALSE(anim.enabled()) << "the shark is still inside, but the buoy left";
    }
}

TEST(YachtAnimation, JerksWhileAnAnimalPressesAndIdlesWhenAnyBodyLeaves) {
    // These two react to the stay callback, not to the begin as the boats do, so the test sends no
    // begin. The flags change within the callback; no frame is stepped between a call and its
    // check.
    const std::vector<std::pair<const char*, std::function<Component&(SceneObject&, Animator&)>>> yachts = {
        {"YachtGetHit",
         [](SceneObject& o, Animator& a) -> Component& {
             return o.addComponent<game::YachtGetHit>([&](game::YachtGetHit& c) { c.anim = &a; });
         }},
        {"YachtGetAnimalHit",
         [](SceneObject& o, Animator& a) -> Component& {
             return o.addComponent<game::YachtGetAnimalHit>([&](game::YachtGetAnimalHit& c) { c.anim = &a; });
         }},
    };
    for (const auto& [name, attach] : yachts) {
        SCOPED_TRACE(name);
        Sea s;
        Animator& anim = s.h.runtime().createObject("YachtModel").addComponent<Animator>();
        Component& yacht = attach(s.h.runtime().createObject("Yacht"), anim);
        s.h.step();

        yacht.onTriggerStay(*s.buoy);
        EXPECT_FALSE(anim.getBool("isJerked"));
        yacht.onTriggerStay(*s.shark);
        EXPECT_TRUE(anim.getBool("isJerked"));
        EXPECT_FALSE(anim.getBool("isIdle"));
        // The two flags swap together, so the animator is never asked to jerk and idle at once in
        // the states checked here.
        yacht.onTriggerEnd(*s.buoy);
        EXPECT_FALSE(anim.getBool("isJerked"));
        EXPECT_TRUE(anim.getBool("isIdle"));
        // After a foreign body has set the yacht idle, the next stay from the shark puts the jerk
        // back, so the idle state lasts only until that callback.
        yacht.onTriggerStay(*s.shark);
        EXPECT_TRUE(anim.getBool("isJerked")) << "the shark still inside jerks it again";
        EXPECT_FALSE(anim.getBool("isIdle"));
    }
}

// A yacht child of a carrier that cruises a long straight path at 5 units per second.
struct Cruise : Sea {
    // Adds the moving yacht to the Sea that the base class has already built. With
    // healthDownFromStart the yacht begins in the state it otherwise reaches after its grace,
    // where animal contacts cost health.
    explicit Cruise(bool healthDownFromStart = false) {
        host::Runtime& rt = h.runtime();
        SceneObject& route = rt.createObject("Route");
        rt.createObject("A", &route);
        // At 5 units per second the 1000 units last 200 seconds, far longer than the tests run, so
        // a carrier that stands still was halted and did not merely reach the end.
        rt.createObject("B", &route).transform().setPosition({0.0f, 0.0f, 1000.0f});
        auto& path = route.addComponent<host::WaypointPath>();
        SceneObject& carrierObject = rt.createObject("Carrier");
        follower = &carrierObject.addComponent<host::PathFollower>([&](host::PathFollower& f) {
            f.path = &path;
            f.speed = 5.0f;
        });
        carrier = carrierObject.handle();
        // The yacht is a child of the carrier and does not follow the path itself; halting it
        // means stopping the follower on its parent.
        SceneObject& yachtObject = rt.createObject("Yacht", &carrierObject);
        body = &yachtObject.addComponent<host::RigidBody>([](host::RigidBody& b) { b.isKinematic = true; });
        healthBar = &bar();
        yacht = &yachtObject.addComponent<game::YachtGetAnimalHit>([&](game::YachtGetAnimalHit& y) {
            y.HealthBar = healthBar;
            y.GameplaySound = sound;
            y.isHealthDown = healthDownFromStart;
        });
        h.step();
    }

    // The path runs straight along z from the origin, so the carrier's z is the distance covered.
    // A bent or shifted route would break this.
    [[nodiscard]] float travelled() const { return carrier->transform().position().z; }

    Handle<SceneObject> carrier;
    host::PathFollower* follower = nullptr;
    host::RigidBody* body = nullptr;
    Image* healthBar = nullptr;
    game::YachtGetAnimalHit* yacht = nullptr;
};

TEST(YachtGetAnimalHit, CruisesThenGivesGraceThenHaltsAndSinksAfterTwentyFiveContacts) {
    Cruise c;
    c.h.stepSeconds(1.0);
    // One second at 5 units per second; the tolerance of 0.2 units is 0.04 seconds of travel,
    // enough for a frame or so of start-up.
    EXPECT_NEAR(c.travelled(), 5.0f, 0.2f) << "cruising";

    c.yacht->onTriggerBegin(*c.shark);
    EXPECT_EQ(c.healthBar->fillAmount(), 1.0f) << "the first contact only starts the grace";
    c.h.stepSeconds(7.8);
    // This second contact falls inside the grace. It must neither cost health nor restart the
    // wait: a restarted wait would leave isHealthDown false at the check 0.3 seconds later.
    c.yacht->onTriggerBegin(*c.shark);
    EXPECT_EQ(c.healthBar->fillAmount(), 1.0f) << "contacts in the grace are free";
    EXPECT_FALSE(c.yacht->isHealthDown);
    const float before = c.travelled();
    c.h.step();
    EXPECT_GT(c.travelled(), before) << "still cruising in the grace";

    // 7.8 + 0.3 seconds and one frame since the first contact, just past the grace of about eight
    // seconds.
    c.h.stepSeconds(0.3);
    EXPECT_TRUE(c.yacht->isHealthDown);
    const float haltedAt = c.travelled();
    // Still cruising, the carrier would have gone another 10 units in this time, so the exact
    // comparison leaves no room for slow drift.
    c.h.stepSeconds(2.0);
    EXPECT_EQ(c.travelled(), haltedAt) << "halted where it was on its path";

    // 24 contacts at 0.04 take 0.96 and leave about 0.04 on the bar, so the yacht must still be
    // afloat. The 25th brings it to zero.
    for (int i = 1; i < 25; ++i) {
        c.yacht->onTriggerBegin(*c.shark);
        c.h.step();
    }
    EXPECT_GT(c.healthBar->fillAmount(), 0.0f);
    EXPECT_TRUE(c.body->kinematic());
    c.yacht->onTriggerBegin(*c.shark);
    EXPECT_EQ(c.healthBar->fillAmount(), 0.0f);
    // The contact only empties the bar; the frame after it lets the body go and starts the
    // five-second wait for the loss.
    c.h.step();
    EXPECT_FALSE(c.body->kinematic()) << "sinking";
    c.h.stepSeconds(4.9);
    EXPECT_FALSE(c.h.logged("Game Over Fun"));
    // The sound goes on through the sinking and is hidden together with the loss, not when the bar
    // empties.
    EXPECT_TRUE(c.sound->activeSelf());
    c.h.stepSeconds(0.2);
    EXPECT_TRUE(c.lost());
    EXPECT_FALSE(c.sound->activeSelf());
}

TEST(YachtGetAnimalHit, HealthDownFromTheStartMakesTheFirstContactCostAndStillHalts) {
    Cruise c(/*healthDownFromStart=*/true);
    c.yacht->onTriggerBegin(*c.buoy);
    EXPECT_EQ(c.healthBar->fillAmount(), 1.0f);
    EXPECT_TRUE(c.yacht->isFirstHit) << "a buoy is not the first hit";
    // With health already down, the first animal contact does two things at once: it costs 0.04,
    // leaving 0.96, and it starts the wait that halts the carrier.
    c.yacht->onTriggerBegin(*c.shark);
    EXPECT_FLOAT_EQ(c.healthBar->fillAmount(), 0.96f);
    // 7.9 seconds still moving and 8.1 stopped pin the wait to about eight seconds.
    c.h.stepSeconds(7.9);
    EXPECT_GT(c.follower->speed, 0.0f);
    c.h.stepSeconds(0.2);
    // The halt is made by setting the follower's speed to exactly zero, so the carrier keeps its
    // place on the path.
    EXPECT_EQ(c.follower->speed, 0.0f);
    const float haltedAt = c.travelled();
    c.h.stepSeconds(1.0);
    EXPECT_EQ(c.travelled(), haltedAt);
}

TEST(PlayerHealth, FlashFadesInInRealTimeButItsFadeOutWaitsForGameTime) {
    Sea s;
    Image& flash = s.h.runtime().createObject("HitEffect").addComponent<Image>();
    auto& player = s.h.runtime().createObject("Player").addComponent<game::PlayerHealth>(
        [&](game::PlayerHealth& p) { p.hitEffect = &flash; });
    s.h.step();
    EXPECT_EQ(flash.fadeAlpha(), 0.0f) << "the flash starts hidden";

    // A zero time scale stops game time while frames keep running, which separates what runs on
    // real time from what waits for game time.
    s.h.runtime().clock().setTimeScale(0.0f);
    player.onTriggerBegin(*s.shark);
    // Half a second of real time brings the alpha to about 0.5, so the fade-in takes about one
    // second at an even rate.
    s.h.stepSeconds(0.5);
    EXPECT_NEAR(flash.fadeAlpha(), 0.5f, 0.05f);
    s.h.stepSeconds(5.0);
    EXPECT_EQ(flash.fadeAlpha(), 1.0f) << "paused: the fade-out has not begun";

    s.h.runtime().clock().setTimeScale(1.0f);
    // The wait before the fade-out counts from the resumed game time. The alpha is still full
    // after 0.9 seconds, so the five paused seconds counted for nothing.
    s.h.stepSeconds(0.9);
    EXPECT_EQ(flash.fadeAlpha(), 1.0f);
    // Now 2.1 seconds of game time have passed. A wait of one second and an even fade of two give
    // 1 - 1.1 / 2 = 0.45, within the tolerance, and reach zero by 3.1 seconds.
    s.h.stepSeconds(1.2);
    EXPECT_NEAR(flash.fadeAlpha(), 0.5f, 0.1f);
    s.h.stepSeconds(1.0);
    EXPECT_EQ(flash.fadeAlpha(), 0.0f);
}

TEST(PlayerHeath, ContactsTakeFifteenOffTheSliderWithinItsRangeAndNeverEndTheMatch) {
    struct Case {
        float minValue, maxValue, start, after;
    };
    // 100 - 15 = 85 stays in range; 10 - 15 = -5 stops at 0; a slider at its minimum stays there;
    // and -40 - 15 = -55 stops at -50, which shows that the floor is the slider's own minimum and
    // not zero.
    const std::vector<Case> cases = {
        {0.0f, 100.0f, 100.0f, 85.0f},
        {0.0f, 100.0f, 10.0f, 0.0f},
        {0.0f, 100.0f, 0.0f, 0.0f},
        {-50.0f, 50.0f, -40.0f, -50.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " in [" + std::to_string(c.minValue) + ", " +
                     std::to_string(c.maxValue) + "]");
        Sea s;
        host::Slider& slider = s.h.runtime().createObject("Slider").addComponent<host::Slider>([&](host::Slider& sl) {
            sl.minValue = c.minValue;
            sl.maxValue = c.maxValue;
            sl.setValue(c.start);
        });
        auto& player = s.h.runtime().createObject("Player").addComponent<game::PlayerHeath>(
            [&](game::PlayerHeath& p) { p.Playerhealth = &slider; });
        s.h.step();
        player.onTriggerBegin(*s.buoy);
        EXPECT_EQ(slider.value(), c.start);
        player.onTriggerBegin(*s.shark);
        EXPECT_EQ(slider.value(), c.after);
        // Two of the rows have the slider at zero by now, and a second of frames must still bring
        // no loss: this component never reports one.
        s.h.stepSeconds(1.0);
        EXPECT_FALSE(s.h.logged("Game Over Fun"));
    }
}

TEST(Blood, ShowsOnAnAnimalContactAndHidesWhenAnyBodyLeaves) {
    Sea s;
    SceneObject& effect = s.h.runtime().createObject("Blood");
    // Hidden at first, so the buoy's contact can be seen to leave it hidden and the shark's to
    // show it.
    effect.setActive(false);
    auto& b = s.h.runtime().createObject("Diver").addComponent<game::blood>(
        [&](game::blood& c) { c.bloood = effect.handle(); });
    s.h.step();
    b.onTriggerBegin(*s.buoy);
    EXPECT_FALSE(effect.activeSelf());
    b.onTriggerBegin(*s.shark);
    EXPECT_TRUE(effect.activeSelf());
    // The shark's contact is never ended here; the end of a different body is enough to hide the
    // effect.
    b.onTriggerEnd(*s.buoy);
    EXPECT_FALSE(effect.activeSelf());
}

TEST(Ponit, ClearsItsFlagOnItsFirstFrame) {
    Sea s;
    auto& p = s.h.runtime().createObject("Point").addComponent<game::Ponit>([](game::Ponit& c) { c.Assigned = true; });
    // The flag survives being attached, so the clearing seen below is the work of the first frame
    // and not of adding the component.
    EXPECT_TRUE(p.Assigned);
    s.h.step();
    EXPECT_FALSE(p.Assigned);
}

// The scene data may leave every reference empty, and the yacht may lack its body and its
// carrier: contacts, checks and routines then do nothing.
TEST(VesselDamage, EmptyReferencesAreIgnored) {
    Sea s;
    host::Runtime& rt = s.h.runtime();
    // Nothing is configured and no object gets a rigid body or a parent, so each reference a
    // callback or routine reaches for is absent.
    std::vector<Component*> all = {
        &rt.createObject("Boat").addComponent<game::BoatHealth>(),
        &rt.createObject("OldBoat").addComponent<game::Heath>(),
        &rt.createObject("Yacht").addComponent<game::YachtGetHit>(),
        &rt.createObject("Cruiser").addComponent<game::YachtGetAnimalHit>(),
        &rt.createObject("Player").addComponent<game::PlayerHealth>(),
        &rt.createObject("Diver").addComponent<game::PlayerHeath>(),
        &rt.createObject("Bitten").addComponent<game::blood>(),
        &rt.createObject("Point").addComponent<game::Ponit>(),
    };
    s.h.step();
    for (Component* c : all) {
        for (Collider* body : {s.shark, s.buoy}) {
            c->onTriggerBegin(*body);
            c->onTriggerStay(*body);
            c->onTriggerEnd(*body);
        }
    }
    // Outlasts both the eight-second grace and the five-second sinking delay, so the timed
    // routines that the contacts started also run to their end without their references.
    s.h.stepSeconds(10.0);
    EXPECT_FALSE(s.h.logged("Game Over Fun"));
    // Shows that the routine really ran: the shark's contact started the grace, and its end set
    // the flag even with no carrier to halt.
    EXPECT_TRUE(rt.find("/Cruiser")->getComponent<game::YachtGetAnimalHit>()->isHealthDown);
}

}  // namespace
