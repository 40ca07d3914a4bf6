// Arrow contacts and bullet hits on the hunted animals: the bars they lower, the escape path
// they send the animal onto, and the removal that lowers the group's child count. Contacts
// are handed to the receivers directly, so no physics world is needed.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "creatures/animal_destroy.h"
#include "creatures/animal_take_arrow_damage.h"
#include "creatures/arrow_hit.h"
#include "creatures/destroy_cubes.h"
#include "creatures/hit_body.h"
#include "creatures/victim_fishes_get_attack.h"
#include "host/audio/audio_source.h"
#include "host/kits/path_follower.h"
#include "host/kits/waypoint_path.h"
#include "host/physics/collider.h"
#include "host/ui/image.h"
#include "support/game_harness.h"

namespace {

using game::AnimalDestroy;
using game::AnimalTakeArrowDamage;
using game::Hit_Body;
using host::BoxCollider;
using host::Handle;
using host::Image;
using host::PathFollower;
using host::SceneObject;
using host::WaypointPath;
using host::testing::Harness;

// 1/64 s frames keep game time exact, so removal times can be checked to the frame.
constexpr float kFrame = 1.0f / 64.0f;

// The tests below add delays to game time and compare the sums with frame times, so the frame
// length is fixed here.
host::testing::HarnessOptions options() {
    host::testing::HarnessOptions o = testsupport::gameOptions();
    o.frameDelta = kFrame;
    return o;
}

// An animal in its group, with a bar, a path follower at speed 2 and an escape path that runs
// from (2, 0, 0) to (2, 0, 10); a first child holds its death effect. Bodies that touch it are
// made with toucher().
struct Sea {
    Sea() : h(options()) {
        host::Runtime& rt = h.runtime();
        bar = &rt.createObject("Bar").addComponent<Image>();
        SceneObject& escapeObj = rt.createObject("Escape");
        // The first waypoint is 2 units from the animal's start at the origin, the second 10
        // further along z. The tests on travel time depend on these distances.
        rt.createObject("W0", &escapeObj).transform().setLocalPosition({2, 0, 0});
        rt.createObject("W1", &escapeObj).transform().setLocalPosition({2, 0, 10});
        escape = &escapeObj.addComponent<WaypointPath>();
        group = rt.createObject("Animals").handle();
        // Placed under the group, so removing the animal shows as a drop in the group's child
        // count.
        SceneObject& a = rt.createObject("Shark", group.get());
        a.setTag("Animal");
        // The effect is the animal's first child and starts inactive, so a test can see it being
        // switched on.
        SceneObject& effect = rt.createObject("Blood", &a);
        effect.setActive(false);
        deathEffect = effect.handle();
        // The follower starts without a path and stands still. Speed 2 is the value that a hit
        // either keeps or raises.
        follower = &a.addComponent<PathFollower>([](PathFollower& f) { f.speed = 2.0f; });
        animal = a.handle();
    }

    // Makes a body of its own with the given tag. The tests hand its collider straight to a
    // receiver, so where it stands does not matter.
    BoxCollider& toucher(const std::string& tag, const std::string& name = "Body") {
        SceneObject& o = h.runtime().createObject(name);
        o.setTag(tag);
        return o.addComponent<BoxCollider>();
    }

    [[nodiscard]] glm::vec3 animalAt() const { return animal->transform().position(); }
    [[nodiscard]] float fill() const { return bar->fillAmount(); }

    Harness h;
    Handle<Image> bar;
    Handle<WaypointPath> escape;
    Handle<SceneObject> group, animal, deathEffect;
    Handle<PathFollower> follower;
};

// One hit of each kind of receiver on the Sea's animal.
struct Receiver {
    // Also the key by which the tests find their expected values for this receiver.
    const char* name;
    float step;
    // Called once per Sea to add the receiver; the function it returns can be called for hit after
    // hit. It may hold a reference to the Sea, so the Sea must outlive it.
    std::function<std::function<void()>(Sea&)> attach;  // returns "hit once"
};

// The three kinds are wired differently but give the same "hit once" call, so one test body can
// run over them.
std::vector<Receiver> receivers() {
    return {
        {"AnimalDestroy", 0.2f,
         [](Sea& s) -> std::function<void()> {
             s.animal->addComponent<AnimalDestroy>([&](AnimalDestroy& d) {
                 d.healthImage = s.bar;
                 d.fishpath = s.escape;
             });
             BoxCollider& arrow = s.toucher("arrow");
             // The contact goes to the animal and carries the arrow's collider; the tag "arrow" is
             // what makes it count.
             return [&s, a = Handle<BoxCollider>(&arrow)] { s.animal->getComponent<AnimalDestroy>()->onTriggerBegin(*a); };
         }},
        {"ArrowHit + AnimalTakeArrowDamage", 0.3f,
         [](Sea& s) -> std::function<void()> {
             s.animal->addComponent<AnimalTakeArrowDamage>([&](AnimalTakeArrowDamage& d) {
                 d.HealthBar = s.bar;
                 d.fishPath = s.escape;
             });
             const Handle<BoxCollider> body = &s.animal->addComponent<BoxCollider>();
             SceneObject& arrow = s.h.runtime().createObject("Arrow");
             const Handle<game::ArrowHit> hit = &arrow.addComponent<game::ArrowHit>();
             // The other way round from AnimalDestroy: the component sits on the arrow and is
             // handed the animal's collider, from which the damage has to reach the animal.
             return [hit, body] { hit->onTriggerBegin(*body); };
         }},
        {"Hit_Body", 0.5f,
         [](Sea& s) -> std::function<void()> {
             const Handle<Hit_Body> receiver = &s.animal->addComponent<Hit_Body>([&](Hit_Body& r) {
                 r.healthImage = s.bar;
                 r.fishpath = s.escape;
             });
             const Handle<BoxCollider> body = &s.animal->addComponent<BoxCollider>();
             return [receiver, body] {
                 // A bullet hit is built by hand, with collider and object both naming the animal,
                 // so no ray has to be cast.
                 host::RayHit hit;
                 hit.collider = body;
                 hit.object = &body->object();
                 receiver->receiveHit(hit, host::Bullet{});
             };
         }},
    };
}

// Steps frame by frame: `object` lives through every frame before `at` and is gone after the
// first frame that reaches it.
void expectRemovedAt(Harness& h, const Handle<SceneObject>& object, double at) {
    // Stops with one frame left before `at`. For a delay of 0.3 s that is 19 frames (0.297 s) that
    // the object must survive; the 20th, at 0.3125 s, must remove it.
    while (h.runtime().clock().gameTime() + kFrame < at) {
        h.step();
        // A fatal assertion ends this helper but not the test that called it.
        ASSERT_TRUE(object.exists()) << "gone early, at " << h.runtime().clock().gameTime();
    }
    h.step();
    EXPECT_FALSE(object.exists()) << "still there at " << h.runtime().clock().gameTime();
}

TEST(CreatureDamage, HitsToEmptyABarAndTheRemovalThatFollows) {
    struct Case {
        const char* receiver;
        std::vector<float> bars;  // after each hit
        // From the emptying hit to the removal request: AnimalTakeArrowDamage asks at its
        // next per-frame test.
        double requestDelay;
    };
    const std::vector<Case> table = {
        // The exact test for 0 misses the remainder five steps of 0.2 leave: a sixth is needed.
        {"AnimalDestroy", {0.8f, 0.6f, 0.4f, 0.2f, 3e-8f, 0.0f}, 0.0},
        {"ArrowHit + AnimalTakeArrowDamage", {0.7f, 0.4f, 0.1f, 0.0f}, kFrame},
        {"Hit_Body", {0.5f, 0.0f}, 0.0},
    };
    for (const Receiver& r : receivers()) {
        SCOPED_TRACE(r.name);
        // The result is used without a check, so each name from `receivers()` needs a row in this
        // table. Turning one side into a string compares the text, not the pointers.
        const Case& c = *std::find_if(table.begin(), table.end(), [&](const Case& k) { return k.receiver == std::string(r.name); });
        Sea s;
        const auto hit = r.attach(s);
        s.h.step();

        // Stops before the last value, because the emptying hit is followed by different checks.
        for (std::size_t i = 0; i + 1 < c.bars.size(); ++i) {
            hit();
            EXPECT_NEAR(s.fill(), c.bars[i], 1e-6f) << "after hit " << i + 1;
            // The tolerance above would take 3e-8 for 0. This check is what separates a nearly
            // empty bar from an empty one.
            EXPECT_GT(s.fill(), 0.0f) << "after hit " << i + 1;
        }
        // Longer than the removal delay of 0.3 s, so a removal requested too early would have
        // taken place by now.
        s.h.stepSeconds(1.0);
        ASSERT_TRUE(s.animal.exists()) << "a bar above 0 keeps the animal";
        EXPECT_EQ(s.group->childCount(), 1u);

        hit();
        // Exactly 0 even where the step is larger than the rest: 0.1 - 0.3 stops at 0 and does not
        // go negative.
        EXPECT_EQ(s.fill(), 0.0f);
        // The time limit is the emptying hit, plus the frame AnimalTakeArrowDamage needs to notice
        // the empty bar, plus 0.3 s until the object goes.
        expectRemovedAt(s.h, s.animal, s.h.runtime().clock().gameTime() + c.requestDelay + 0.3);
        EXPECT_EQ(s.group->childCount(), 0u);
    }
}

TEST(CreatureDamage, EveryHitSendsTheAnimalOntoItsEscapePathFromWhereItIs) {
    // The kinds that raise the path speed to 5 and the one that keeps it (2).
    const std::vector<std::pair<std::string, float>> speeds = {
        {"AnimalDestroy", 2.0f}, {"ArrowHit + AnimalTakeArrowDamage", 5.0f}, {"Hit_Body", 5.0f}};
    for (const Receiver& r : receivers()) {
        SCOPED_TRACE(r.name);
        const float speed = std::find_if(speeds.begin(), speeds.end(), [&](auto& e) { return e.first == r.name; })->second;
        Sea s;
        const auto hit = r.attach(s);
        s.h.step();
        hit();
        EXPECT_EQ(s.follower->speed, speed);
        EXPECT_EQ(s.follower->path, s.escape);
        // Checked before a frame runs: switching the path must not put the animal on the first
        // waypoint at (2, 0, 0).
        EXPECT_LT(glm::distance(s.animalAt(), glm::vec3(0, 0, 0)), 1e-5f) << "travels onto the path, no jump";
        // Past the first waypoint and along the second leg...
        const float toFirst = 2.0f / speed;
        // The first leg is 2 units, taking 1 s at speed 2 or 0.4 s at speed 5. The extra half
        // second then gives z = 1 or z = 2.5 on the second leg.
        s.h.stepSeconds(toFirst + 0.5);
        EXPECT_NEAR(s.animalAt().x, 2.0f, 1e-3f);
        // The tolerance allows for whole frames: at speed 5 one frame covers about 0.08 units.
        EXPECT_NEAR(s.animalAt().z, speed * 0.5f, 0.1f);
        // ...a further hit restarts the path from there: back towards its first waypoint.
        const float zBefore = s.animalAt().z;
        hit();
        // Kept short on purpose: for Hit_Body the second hit empties the bar, and the animal is
        // gone 0.3 s later.
        s.h.stepSeconds(0.1);
        EXPECT_LT(s.animalAt().z, zBefore);
    }
}

TEST(CreatureDamage, ContactsWithOtherTagsAreIgnored) {
    Sea s;
    auto& destroy = s.animal->addComponent<AnimalDestroy>([&](AnimalDestroy& d) {
        d.healthImage = s.bar;
        d.fishpath = s.escape;
    });
    // Something that could take arrow damage but is not tagged "Animal".
    SceneObject& decoy = s.h.runtime().createObject("Decoy");
    decoy.setTag("Fish");
    // The decoy shares the animal's bar, so damage let through by mistake would show in the same
    // `fill()`.
    decoy.addComponent<AnimalTakeArrowDamage>([&](AnimalTakeArrowDamage& d) { d.HealthBar = s.bar; });
    BoxCollider& decoyBody = decoy.addComponent<BoxCollider>();
    auto& arrowHit = s.h.runtime().createObject("Arrow").addComponent<game::ArrowHit>();
    s.h.step();

    // AnimalDestroy reacts to "arrow" and not to its own kind of tag, while ArrowHit looks for
    // "Animal"; the decoy's "Fish" fails that second test.
    destroy.onTriggerBegin(s.toucher("Animal"));
    destroy.onTriggerBegin(s.toucher("Arrow"));  // tags are case-sensitive
    arrowHit.onTriggerBegin(decoyBody);
    s.h.step();
    EXPECT_EQ(s.fill(), 1.0f);
    EXPECT_FALSE(s.h.logged("Enter"));
    // No hit means no path either: the follower stays as it was made.
    EXPECT_FALSE(s.follower->isMoving());
}

TEST(CreatureDamage, AnEmptyBarShowsTheDeathEffectAtTheNextFrameAndRemovesOnce) {
    Sea s;
    s.animal->addComponent<AnimalTakeArrowDamage>([&](AnimalTakeArrowDamage& d) {
        d.HealthBar = s.bar;
        d.fishPath = s.escape;
    });
    s.h.step();
    // Emptied by something else than TakeDamage: the per-frame test still sees it.
    s.bar->setFillAmount(0.0f);
    // Changing the bar has no effect by itself; the empty bar is noticed when the next frame looks
    // at it.
    EXPECT_FALSE(s.deathEffect->activeSelf());
    s.h.step();
    EXPECT_TRUE(s.deathEffect->activeSelf());
    // Every later frame asks again; the first request fixes the time.
    expectRemovedAt(s.h, s.animal, s.h.runtime().clock().gameTime() + 0.3);
}

TEST(CreatureDamage, ABulletOnAnArrowTaggedColliderDamagesAndRemovesOnlyThatObject) {
    Sea s;
    // The receiver sits on the animal while the hits below strike other objects, which separates
    // what happens to the receiver from what happens to the struck object.
    auto& receiver = s.animal->addComponent<Hit_Body>([&](Hit_Body& r) {
        r.healthImage = s.bar;
        r.fishpath = s.escape;
        r.hitSounds = {"sounds/thud.wav"};
    });
    BoxCollider& stuckArrow = s.toucher("arrow", "StuckArrow");
    const Handle<SceneObject> arrowObj = &stuckArrow.object();
    // The follower switched is the one on the struck object.
    auto& arrowFollower = arrowObj->addComponent<PathFollower>([](PathFollower& f) { f.speed = 3.0f; });
    BoxCollider& rock = s.toucher("Rock", "Rock");
    s.h.step();

    host::RayHit onArrow;
    // Just the collider is filled in, so the struck object has to be found through it.
    onArrow.collider = &stuckArrow;
    host::RayHit onRock;
    onRock.collider = &rock;
    // A collider with another tag has its tag logged but costs no health.
    receiver.receiveHit(onRock, host::Bullet{});
    EXPECT_EQ(s.fill(), 1.0f);
    EXPECT_TRUE(s.h.logged("Rock"));

    receiver.receiveHit(onArrow, host::Bullet{});
    receiver.receiveHit(onArrow, host::Bullet{});
    // The bar lowered is the receiver's own, by 0.5 for each of the two arrow hits, although the
    // struck object is the arrow.
    EXPECT_EQ(s.fill(), 0.0f);
    EXPECT_EQ(s.h.loggedCount("arrow"), 2);
    // Matched as the code logs it, with a single r, so this text and the logged one have to change
    // together.
    EXPECT_EQ(s.h.loggedCount("arow Enter"), 2);
    EXPECT_EQ(arrowFollower.path, s.escape) << "the path is switched";
    EXPECT_EQ(arrowFollower.speed, 3.0f) << "but the speed is not changed";
    EXPECT_FALSE(s.follower->isMoving()) << "the receiver's own animal is not sent anywhere";
    EXPECT_EQ(s.follower->speed, 2.0f);
    // One sound for the rock and two for the arrow: it plays whatever was struck. The test added
    // no audio source to the animal, so the receiver brings its own.
    EXPECT_EQ(s.animal->getComponent<host::AudioSource>()->oneShots().size(), 3u) << "the kit's hit sound each time";

    s.h.stepSeconds(0.4);
    EXPECT_FALSE(arrowObj.exists());
    EXPECT_TRUE(s.animal.exists()) << "the receiver's own object is never removed for an arrow hit";
}

TEST(CreatureDamage, VictimFishIsRemovedHalfASecondAfterTheFirstAnimalArrives) {
    Sea s;
    SceneObject& school = s.h.runtime().createObject("School");
    SceneObject& fish = s.h.runtime().createObject("Fish", &school);
    // Inactive at first, so the effect switching on can be told apart from its starting state.
    SceneObject& bite = s.h.runtime().createObject("Bite", &fish);
    bite.setActive(false);
    auto& victim = fish.addComponent<game::VictimFishesGetAttack>();
    const Handle<SceneObject> fishHandle = &fish;
    s.h.step();

    // A body that is not tagged "Animal" must neither show the effect nor start the removal.
    victim.onTriggerBegin(s.toucher("Player"));
    s.h.step();
    EXPECT_FALSE(bite.activeSelf());

    // Taken before the contact, as the removal time is measured from here.
    const double firstContact = s.h.runtime().clock().gameTime();
    victim.onTriggerBegin(s.toucher("Animal"));
    EXPECT_TRUE(bite.activeSelf());
    s.h.stepSeconds(0.25);
    // Hidden by hand; otherwise the second contact could not be seen to switch it on again.
    bite.setActive(false);
    victim.onTriggerBegin(s.toucher("Animal"));
    EXPECT_TRUE(bite.activeSelf()) << "a second animal shows the effect again";
    // The second contact came 0.25 s after the first. Had it restarted the delay, the fish would
    // live until 0.75 s and fail here.
    expectRemovedAt(s.h, fishHandle, firstContact + 0.5);  // not 0.5 s after the second
    EXPECT_EQ(school.childCount(), 0u);
}

TEST(CreatureDamage, CubeBoxTakesItsFishForAnyBodyAndLogsEnterOnlyForFish) {
    for (const std::string tag : {"Fish", "Animal", "Untagged"}) {
        SCOPED_TRACE(tag);
        Sea s;
        SceneObject& fish = s.h.runtime().createObject("Fish");
        SceneObject& blood = s.h.runtime().createObject("Blood");
        blood.setActive(false);
        auto& box = s.h.runtime().createObject("Box").addComponent<game::DestroyCubes>([&](game::DestroyCubes& d) {
            d.fish = &fish;
            d.blood = &blood;
        });
        // Kept because the `fish` reference is no longer valid once the object has been removed.
        const Handle<SceneObject> fishHandle = &fish;
        s.h.step();
        box.onTriggerBegin(s.toucher(tag));
        EXPECT_TRUE(blood.activeSelf());
        EXPECT_TRUE(fishHandle.exists()) << "removed at the end of the frame";
        s.h.step();
        EXPECT_FALSE(fishHandle.exists());
        const std::vector<std::string> expected =
            tag == "Fish" ? std::vector<std::string>{"Cube Enter", "Cube Exit"} : std::vector<std::string>{"Cube Exit"};
        // The whole log is compared, so a further line or a changed order fails too. Both lines
        // come from the single contact, and "Cube Exit" appears for any tag.
        EXPECT_EQ(s.h.log(), expected);
    }
}

TEST(CreatureDamage, ReceiversLeftWithoutSceneDataDoNotFail) {
    Sea s;
    auto& destroy = s.animal->addComponent<AnimalDestroy>();
    auto& takeDamage = s.animal->addComponent<AnimalTakeArrowDamage>();
    auto& receiver = s.animal->addComponent<Hit_Body>();
    auto& cubes = s.h.runtime().createObject("Box").addComponent<game::DestroyCubes>();
    SceneObject& bare = s.h.runtime().createObject("BareShark");
    // Carries the tag ArrowHit looks for but lacks the component that takes the damage, so the
    // contact finds nothing to call.
    bare.setTag("Animal");
    BoxCollider& bareBody = bare.addComponent<BoxCollider>();
    auto& arrowHit = s.h.runtime().createObject("Arrow").addComponent<game::ArrowHit>();
    s.h.step();

    destroy.onTriggerBegin(s.toucher("arrow"));
    takeDamage.TakeDamage();
    host::RayHit hit;
    hit.collider = &bareBody;
    receiver.receiveHit(hit, host::Bullet{});
    // A hit with no collider at all: there is no tag to read.
    receiver.receiveHit(host::RayHit{}, host::Bullet{});
    cubes.onTriggerBegin(s.toucher("Fish"));
    arrowHit.onTriggerBegin(bareBody);  // an animal without AnimalTakeArrowDamage
    // Longer than the removal delays of the receivers, so a removal requested during the calls
    // above would have happened.
    s.h.stepSeconds(1.0);
    // A receiver without a bar does not count as one with an empty bar, so the animal stays.
    EXPECT_TRUE(s.animal.exists());
    EXPECT_TRUE(s.h.logged("Enter"));
    EXPECT_TRUE(s.h.logged("Cube Exit"));
    // With no escape path assigned, the hits leave the follower standing still.
    EXPECT_FALSE(s.follower->isMoving());
}

}  // namespace
