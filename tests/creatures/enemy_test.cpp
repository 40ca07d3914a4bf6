/*
 * Runs enemy creatures frame by frame in a host harness and checks their clips, heading, position,
 * log lines and removal. One helper builds a creature with a controller, a clip player and gravity
 * switched off; a fixture wraps it with its own harness. A test configures the enemy while it is
 * being added, then sets transforms, input or a target and steps an exact number of frames, since
 * thinking and striking go by frames. Removal goes by seconds, so its frame counts depend on the
 * frame length, 1/60 s unless a test passes another. Removed objects are checked through handles
 * taken beforehand.
 */
#include "creatures/enemy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "host/anim/clip_player.h"
#include "host/physics/character_controller.h"
#include "host/physics/collider.h"
#include "support/game_harness.h"

namespace {

using game::Enemy;
using Behavior = game::Enemy::Behavior;
using host::SceneObject;
using host::testing::Harness;

// Order matters twice: the leading-clip search settles ties in favour of earlier names, and the
// second-hit test replaces the last entry through clips.back(), relying on it being "knock down
// full".
const std::vector<std::string> kClips = {"Run", "Idle", "run a", "fight a", "knock down full"};

host::AnimationClip clip(const std::string& name, bool loop = true, float length = 1.0f) {
    host::AnimationClip c;
    c.name = name;
    c.loop = loop;
    c.length = length;
    return c;
}

// Counts the "getHit" messages that reach its object.
struct HitCounter : host::Component {
    int hits = 0;
    void getHit() { ++hits; }
    static void describe(host::TypeBuilder<HitCounter>& t) { t.operation("getHit", &HitCounter::getHit); }
};

SceneObject& addCreature(Harness& h, const std::string& name, glm::vec3 at,
                         const std::function<void(Enemy&)>& configure) {
    SceneObject& body = h.runtime().createObject(name);
    body.transform().setPosition(at);
    body.addComponent<host::CharacterController>();
    body.addComponent<host::ClipPlayer>([](host::ClipPlayer& p) {
        for (const std::string& name : kClips) p.clips.push_back(clip(name));
    });
    body.addComponent<Enemy>([&](Enemy& e) {
        e.GravityMult = 0.0f;  // no ground here: keep it level unless a test wants it to fall
        // Runs after the gravity default, so a test that sets GravityMult itself wins.
        if (configure) configure(e);
    });
    return body;
}

// One creature with a controller and a clip player holding its five clips.
struct Creature {
    // The harness is built before the pointers are set, and its runtime holds the objects they
    // point to. Once the runtime has removed the creature these pointers must not be used; a test
    // that expects removal keeps a handle instead.
    explicit Creature(const std::function<void(Enemy&)>& configure = {}, float frameDelta = 1.0f / 60.0f)
        : h([&] {
              host::testing::HarnessOptions o = testsupport::gameOptions();
              o.frameDelta = frameDelta;
              return o;
          }()) {
        body = &addCreature(h, "Creature", glm::vec3(0.0f), configure);
        enemy = body->getComponent<Enemy>();
        clips = body->getComponent<host::ClipPlayer>();
    }

    // The clip at the highest weight: the one the state has been cross-fading to.
    [[nodiscard]] std::string leadingClip() const {
        std::string best;
        float weight = 0.0f;
        // Strictly greater, so a tie keeps the earlier name in kClips, and an empty string comes
        // back when every weight is zero.
        for (const std::string& name : kClips)
            if (clips->weight(name) > weight) best = name, weight = clips->weight(name);
        return best;
    }

    glm::vec3 position() const { return body->transform().position(); }
    glm::vec3 forward() const { return body->transform().forward(); }

    Harness h;
    SceneObject* body = nullptr;
    Enemy* enemy = nullptr;
    host::ClipPlayer* clips = nullptr;
};

// ---- behaviours ----

struct BehaviourCase {
    const char* name;
    Behavior behavior;
    const char* clip;
    bool turns;
    // Every row that moves also turns, but not the other way round: staticBoxer and gettingHit
    // turn toward the target in place.
    bool moves;
};

class EnemyBehaviour : public ::testing::TestWithParam<BehaviourCase> {};

// Goal and target both 10 units east, out of reach; the creature starts facing north (+z).
TEST_P(EnemyBehaviour, PlaysItsStateClipAndTurnsAndMovesAsTheStateSays) {
    const BehaviourCase c = GetParam();
    Creature f([&](Enemy& e) {
        e.behavior = c.behavior;
        e.targetPosition = {10.0f, 0.0f, 0.0f};
    });
    SceneObject& target = f.h.runtime().createObject("Target");
    target.transform().setPosition({10.0f, 0.0f, 0.0f});
    f.enemy->targetAttack = target.handle();

    // 30 frames are 0.5 s, longer than the 0.3 s cross-fade, yet at speed 3 the creature covers at
    // most 1.5 of the 10 units and so stays far outside the attack distance of 2.
    f.h.step(30);
    EXPECT_EQ(f.leadingClip(), c.clip);
    EXPECT_FLOAT_EQ(f.clips->weight(c.clip), 1.0f) << "faded in over 0.3 s";
    if (c.turns) {
        EXPECT_GT(f.forward().x, 0.9f) << "turned toward the goal";
    } else {
        EXPECT_FLOAT_EQ(f.forward().z, 1.0f) << "kept facing north";
    }
    if (c.moves) {
        EXPECT_GT(f.position().x, 0.5f);
    } else {
        EXPECT_LT(glm::length(f.position()), 1e-5f) << "never steered, so nothing to drift along";
    }
    EXPECT_EQ(f.h.loggedCount("getting hit"), c.behavior == Behavior::gettingHit ? 30 : 0);
    EXPECT_FALSE(f.enemy->isAttacking);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EnemyBehaviour,
    ::testing::Values(BehaviourCase{"stationary", Behavior::stationary, "Idle", false, false},
                      BehaviourCase{"walker", Behavior::walker, "Run", true, true},
                      BehaviourCase{"escaperAtRest", Behavior::escaper, "Run", true, true},
                      BehaviourCase{"attackerOutOfReach", Behavior::attacker, "Run", true, true},
                      BehaviourCase{"staticBoxer", Behavior::staticBoxer, "fight a", true, false},
                      BehaviourCase{"gettingHit", Behavior::gettingHit, "knock down full", true, false},
                      // Unknown behaviours leave the creation state 0 (walk) and still move.
                      BehaviourCase{"unknownSeven", static_cast<Behavior>(7), "Run", true, true},
                      BehaviourCase{"unknownNegative", static_cast<Behavior>(-1), "Run", true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Enemy, WalkOrIdleRedrawsEveryFrameTurningOnlyOnWalkFramesButMovingOnAll) {
    Creature f([](Enemy& e) {
        e.behavior = Behavior::walkOrIdle;
        e.targetPosition = {50.0f, 0.0f, 0.0f};
    });
    // 60 frames: about 30 walk frames, short of the turn settling, so every walk frame shows.
    int walkFrames = 0;
    int idleFrames = 0;
    bool steered = false;
    for (int i = 0; i < 60; ++i) {
        const glm::quat before = f.body->transform().rotation();
        const glm::vec3 at = f.position();
        const float runBefore = f.clips->weight("Run");
        f.h.step();
        const float run = f.clips->weight("Run");
        // The state drawn for a frame is inferred from the rotation: the dot product of two unit
        // quaternions is 1 when they are equal and falls as the turn between them grows. This
        // works only while the creature is still turning; once it faced the goal, walk frames
        // would count as idle.
        if (glm::dot(before, f.body->transform().rotation()) < 1.0f - 1e-6f) {
            ++walkFrames;
            steered = true;
            // At weight 1 a further fade in can't raise Run, so a full weight passes too; the idle
            // branch allows for 0 in the same way.
            EXPECT_TRUE(run > runBefore || run == 1.0f) << "frame " << i << ": a walk frame fades Run in";
        } else {
            ++idleFrames;
            EXPECT_TRUE(run < runBefore || run == 0.0f) << "frame " << i << ": an idle frame fades Run out";
        }
        // Until the first walk frame there is no move direction, so standing still is allowed;
        // after it the last direction carries the creature through idle frames.
        if (steered) {
            EXPECT_GT(glm::distance(at, f.position()), 1e-3f) << "frame " << i << ": it moves on idle frames too";
        }
    }
    EXPECT_GT(walkFrames, 10);
    EXPECT_GT(idleFrames, 10);
    EXPECT_GT(f.position().x, 0.5f);
}

// ---- thinking ----

class EnemyThink : public ::testing::TestWithParam<float> {};

// The wait is counted in frames, not seconds: a think sets timethink, the following frames count
// it down to 0, and the frame that finds it at 0 thinks. With a wait of 120 the next think comes
// on the 121st frame after the last one, at either frame length.
TEST_P(EnemyThink, ThinksEveryHundredToHundredNinetyNineFramesWhateverTheFrameRate) {
    Creature f(
        [](Enemy& e) {
            e.behavior = Behavior::escaper;
            e.thinker = true;
        },
        GetParam());
    // A height other than 0 shows that the goal takes its y from the creature; gravity is off, so
    // it stays at 5.
    f.body->transform().setPosition({0.0f, 5.0f, 0.0f});

    f.h.step();
    EXPECT_EQ(f.h.loggedCount("Escaping"), 1) << "timethink starts at 0: the first frame thinks";
    const glm::vec3 goal = f.enemy->targetPosition;
    for (float coordinate : {goal.x, goal.z}) {
        EXPECT_EQ(coordinate, std::floor(coordinate)) << "a whole number";
        EXPECT_GE(coordinate, -200.0f);
        EXPECT_LE(coordinate, 199.0f);
    }
    EXPECT_FLOAT_EQ(goal.y, 5.0f) << "flattened to the creature's height";

    const int interval = f.enemy->timethink;
    ASSERT_GE(interval, 100);
    ASSERT_LE(interval, 199);
    f.h.step(interval);
    EXPECT_EQ(f.h.loggedCount("Escaping"), 1);
    EXPECT_EQ(f.enemy->timethink, 0);
    f.h.step();
    EXPECT_EQ(f.h.loggedCount("Escaping"), 2) << "the next think comes after the counted frames";
    EXPECT_NE(f.enemy->targetPosition, goal) << "with a new goal";
}

INSTANTIATE_TEST_SUITE_P(FrameDeltas, EnemyThink, ::testing::Values(1.0f / 60.0f, 1.0f / 30.0f));

// Three thinkers at the default seed (two of one name) and two sharing a set seed: the first
// think's goal of each, in a fresh run.
std::vector<glm::vec3> firstGoals() {
    Harness h(testsupport::gameOptions());
    const auto thinker = [](std::uint32_t seed) {
        return [seed](Enemy& e) {
            e.thinker = true;
            e.randomSeed = seed;
        };
    };
    // The braced list is evaluated left to right, so the creatures are created in the same order
    // in both runs. Entries 0 and 1 differ only in place, 0 and 2 only in name; 3 and 4 differ in
    // both but share a seed.
    std::vector<Enemy*> creatures = {
        addCreature(h, "Crocodile", {0, 0, 0}, thinker(0)).getComponent<Enemy>(),
        addCreature(h, "Crocodile", {4, 0, 0}, thinker(0)).getComponent<Enemy>(),
        addCreature(h, "Other", {0, 0, 0}, thinker(0)).getComponent<Enemy>(),
        addCreature(h, "Set A", {8, 0, 0}, thinker(77)).getComponent<Enemy>(),
        addCreature(h, "Set B", {-8, 0, 0}, thinker(77)).getComponent<Enemy>(),
    };
    h.step();
    std::vector<glm::vec3> goals;
    // Only x and z are drawn; y follows the creature's height, so it is zeroed to compare the
    // draws alone.
    for (const Enemy* e : creatures) goals.push_back({e->targetPosition.x, 0.0f, e->targetPosition.z});
    return goals;
}

TEST(Enemy, CreaturesAtTheDefaultSeedDrawTheirOwnGoalsAndTheSameOnesEveryRun) {
    const std::vector<glm::vec3> goals = firstGoals();
    EXPECT_NE(goals[0], goals[1]) << "same name, placed apart";
    EXPECT_NE(goals[0], goals[2]) << "same place, another name";
    EXPECT_NE(goals[1], goals[2]);
    EXPECT_EQ(goals[3], goals[4]) << "a seed the scene sets is used as it is";
    EXPECT_EQ(firstGoals(), goals) << "a second run draws the same goals";
}

TEST(Enemy, EscaperLatchesTheFireButtonAndRunsOnlyFromItsNextThinkAtSpeedFourForGood) {
    Creature f([](Enemy& e) {
        e.behavior = Behavior::escaper;
        e.thinker = true;
    });
    f.h.step();
    ASSERT_EQ(f.h.loggedCount("Escaping"), 1) << "logged although it does not escape";
    // The wait left after the first think. The frame with the button down and the next untilThink
    // - 1 frames use it up, so the step after them is the second think.
    const int untilThink = f.enemy->timethink;

    // Held for a single frame, so the escape at the next think can come only from the latched
    // flag, not from the button.
    f.h.runtime().input().setButton("Fire1", true);
    f.h.step();
    f.h.runtime().input().setButton("Fire1", false);
    EXPECT_TRUE(f.enemy->isEscaping);
    f.h.step(untilThink - 1);
    EXPECT_FALSE(f.clips->isPlaying("run a")) << "the state changes only at think time";
    EXPECT_FLOAT_EQ(f.enemy->Speed, 3.0f);

    f.h.step();
    EXPECT_EQ(f.h.loggedCount("Escaping"), 2);
    EXPECT_TRUE(f.clips->isPlaying("run a"));
    EXPECT_FLOAT_EQ(f.enemy->Speed, 4.0f);

    f.h.step(f.enemy->timethink + 1);
    EXPECT_EQ(f.h.loggedCount("Escaping"), 3);
    EXPECT_TRUE(f.enemy->isEscaping) << "never cleared";
    EXPECT_EQ(f.leadingClip(), "run a");

    f.enemy->behavior = Behavior::walker;
    f.h.step(30);
    EXPECT_EQ(f.leadingClip(), "Run");
    EXPECT_FLOAT_EQ(f.enemy->Speed, 4.0f) << "walking again keeps the escape speed";
}

struct EscaperGoal {
    const char* name;
    glm::vec3 start;
    glm::vec3 goal;  // the designer's goal; zero: none set
};

class EscaperWithoutThinker : public ::testing::TestWithParam<EscaperGoal> {};

TEST_P(EscaperWithoutThinker, NeverChangesStateEvenWhenLatched) {
    const EscaperGoal c = GetParam();
    Creature f([&](Enemy& e) {
        e.behavior = Behavior::escaper;
        e.targetPosition = c.goal;
    });
    f.body->transform().setPosition(c.start);
    f.h.runtime().input().setButton("Fire1", true);
    f.h.step(120);

    EXPECT_TRUE(f.enemy->isEscaping);
    EXPECT_EQ(f.leadingClip(), "Run");
    EXPECT_FALSE(f.clips->isPlaying("run a"));
    EXPECT_FLOAT_EQ(f.enemy->Speed, 3.0f);
    EXPECT_EQ(f.h.loggedCount("Escaping"), 0);
    // Both starts are more than 8 units from the goal. Two seconds at speed 3 cover at most 6, and
    // the check asks for half of that to leave time for the turn.
    EXPECT_LT(glm::distance(f.position(), c.goal), glm::distance(c.start, c.goal) - 3.0f) << "walked toward the goal";
}

INSTANTIATE_TEST_SUITE_P(Table, EscaperWithoutThinker,
                         ::testing::Values(EscaperGoal{"DesignerGoal", {0, 0, 0}, {6, 0, 6}},
                                           EscaperGoal{"NoGoalMeansTheOrigin", {8, 0, -4}, {0, 0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- attacking and being struck ----

TEST(Enemy, AttackerStrikesOnceInReachAndNeverStopsWhileItsTargetActsOnTheFirstHitOnly) {
    Creature f([](Enemy& e) {
        e.behavior = Behavior::attacker;
        e.targetPosition = {30.0f, 0.0f, 30.0f};
    });
    SceneObject& target = addCreature(f.h, "Target", {0.0f, 0.0f, 6.0f}, [](Enemy& e) {
        e.behavior = Behavior::stationary;
        e.lifeTime = 1.0f;
    });
    // Sits beside the target's own Enemy and gets the same getHit message, so it also counts the
    // strikes that Enemy no longer acts on.
    auto& counter = target.addComponent<HitCounter>();
    f.enemy->targetAttack = target.handle();

    // About 80 frames are needed: 4 of the 6 units at 0.05 a frame, until the target is within 2.
    // The cap of 300 ends the loop if the creature never arrives.
    int frames = 0;
    while (!f.enemy->isAttacking && frames < 300) {
        f.h.step();
        ++frames;
    }
    ASSERT_TRUE(f.enemy->isAttacking);
    EXPECT_LE(glm::distance(f.position(), target.transform().position()), 2.0f + 0.05f);
    EXPECT_GT(f.position().z, 3.5f) << "it ran at the target, not at its old goal";
    EXPECT_EQ(counter.hits, 1) << "the frame it came in reach it struck";

    // The target steps aside: the attacker keeps striking where it stands, turning to face it
    // but drifting on along its last move direction.
    target.transform().setPosition({20.0f, 0.0f, f.position().z});
    const glm::vec3 latchedAt = f.position();
    f.h.step(30);
    EXPECT_TRUE(f.enemy->isAttacking);
    EXPECT_EQ(f.leadingClip(), "fight a");
    EXPECT_EQ(counter.hits, 31) << "a strike every frame";
    EXPECT_GT(f.forward().x, 0.9f);
    EXPECT_NEAR(f.position().x, latchedAt.x, 0.02f) << "no steering toward the target";
    EXPECT_GT(f.position().z, latchedAt.z + 0.5f);

    // Removed one lifeTime after the first strike, for all the strikes since.
    f.h.step(30 - 3);
    // The lifeTime of 1 s is 60 frames from the first strike. 30 + 27 = 57 have passed, so the
    // target is still there; 5 more make 62 and it is gone. If later strikes put the removal off,
    // it would still exist then.
    EXPECT_TRUE(target.handle().exists());
    host::Handle<SceneObject> gone = target.handle();
    f.h.step(5);
    EXPECT_FALSE(gone.exists());

    f.h.step(10);
    EXPECT_EQ(f.leadingClip(), "fight a") << "still striking at nothing";
}

TEST(Enemy, ASecondGetHitNeitherRestartsTheKnockDownNorMovesTheRemoval) {
    Creature f([](Enemy& e) {
        e.behavior = Behavior::stationary;
        e.lifeTime = 2.0f;
    });
    // A half-second clip that doesn't loop is over well before the second getHit at 1 s, so a
    // restart would show as the clip playing again.
    f.clips->clips.back() = clip("knock down full", /*loop=*/false, 0.5f);
    f.h.step();
    host::Handle<SceneObject> creature = f.body->handle();

    ASSERT_TRUE(f.h.runtime().call(*f.enemy, "getHit"));
    EXPECT_TRUE(f.clips->isPlaying("knock down full"));
    EXPECT_TRUE(f.enemy->isCallPending("destroyAfterHit"));
    f.h.stepSeconds(1.0);
    ASSERT_FALSE(f.clips->isPlaying("knock down full")) << "the idle state faded it out";

    f.h.runtime().call(*f.enemy, "getHit");
    EXPECT_FALSE(f.clips->isPlaying("knock down full"));
    // Removal is due 120 frames after the first getHit. The second came at frame 60; 58 more make
    // 118 and the creature still exists, then 4 more make 122 and it is gone. Counted from the
    // second call, removal would be due at 180.
    f.h.stepSeconds(1.0 - 2.0 / 60.0);
    EXPECT_TRUE(creature.exists());
    f.h.step(4);
    EXPECT_FALSE(creature.exists()) << "lifeTime after the first getHit";
}

// No frame is stepped, so the flag is set by the message itself, and a walker takes it although it
// is no escaper.
TEST(Enemy, SomeOneFireLatchesEscapingByName) {
    Creature f([](Enemy& e) { e.behavior = Behavior::walker; });
    EXPECT_EQ(f.h.runtime().sendToObject(*f.body, "someOneFire"), 1);
    EXPECT_TRUE(f.enemy->isEscaping);
}

// ---- the goal ----

TEST(Enemy, AGoalOnTheCreatureFacesTheIdentityAndStandsStill) {
    Creature f([](Enemy& e) {
        e.behavior = Behavior::walker;
        e.targetPosition = {3.0f, 7.0f, 4.0f};  // right above it: flattening puts it on it
    });
    f.body->transform().setPosition({3.0f, 0.0f, 4.0f});
    // Facing east at first makes the turn back to +z visible. With the goal flattened onto the
    // creature there is no direction left to look along or to move in.
    f.body->transform().setRotation(host::eulerDegrees({0.0f, 90.0f, 0.0f}));
    f.h.step(90);
    EXPECT_GT(f.forward().z, 0.9999f) << "turned back to the identity orientation";
    EXPECT_LT(glm::distance(f.position(), glm::vec3(3.0f, 0.0f, 4.0f)), 1e-5f);
    EXPECT_EQ(f.leadingClip(), "Run");
}

// ---- falling ----

TEST(Enemy, FallsFasterEveryFrameItIsNotGrounded) {
    Creature f(
        [](Enemy& e) {
            e.behavior = Behavior::stationary;
            e.GravityMult = 0.5f;
            e.Speed = 2.0f;
        },
        0.02f);
    f.body->transform().setPosition({0.0f, 50.0f, 0.0f});
    // Each frame moves by the fall speed of the frames before: 90 × 0.5 × 0.02 per frame,
    // times Speed 2 and the 0.02 s frame.
    const std::vector<float> drops = {0.0f, 0.036f, 0.072f, 0.108f, 0.144f};
    // Frame 1 drops nothing because the move uses the fall speed from before that frame adds to
    // it. Each frame adds 0.9, so frame 3 moves at 1.8, and 1.8 × 2 × 0.02 = 0.072.
    for (std::size_t k = 0; k < drops.size(); ++k) {
        const float y = f.position().y;
        f.h.step();
        EXPECT_NEAR(y - f.position().y, drops[k], 1e-4f) << "frame " << k + 1;
    }
}

// ---- on the ground ----

constexpr int kAnimalLayer = 3;

// A static floor whose top is at y = 0, `halfWidth` either way on x and z.
SceneObject& addFloor(Harness& h, float halfWidth, int layer = 0) {
    SceneObject& floor = h.runtime().createObject("Floor");
    floor.setLayer(layer);
    floor.transform().setPosition({0.0f, -0.5f, 0.0f});
    floor.addComponent<host::BoxCollider>([&](host::BoxCollider& b) {
        b.size = {2.0f * halfWidth, 1.0f, 2.0f * halfWidth};
    });
    return floor;
}

struct ProbeCase {
    const char* name;
    float centreHeight;  // of the creature's collider, above the floor's top
    float distanceToGround;
    int floorLayer;
    bool grounded;
};

class EnemyGroundProbe : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(EnemyGroundProbe, ReachesDistanceToGroundPlusATenthBelowTheColliderCentre) {
    const ProbeCase c = GetParam();
    Harness h(testsupport::gameOptions());
    addFloor(h, 5.0f, c.floorLayer);
    SceneObject& body = h.runtime().createObject("Creature");
    body.setLayer(kAnimalLayer);
    body.transform().setPosition({0.0f, c.centreHeight, 0.0f});
    // The radius keeps the sphere clear of the floor even at height 0.15, so only the probe can
    // find the ground. Without a controller the creature also stays at centreHeight during the
    // step.
    body.addComponent<host::SphereCollider>([](host::SphereCollider& s) { s.radius = 0.05f; });
    auto& enemy = body.addComponent<Enemy>([&](Enemy& e) { e.DistanceToGround = c.distanceToGround; });
    h.step();
    EXPECT_EQ(enemy.GroundChecking(), c.grounded);
}

INSTANTIATE_TEST_SUITE_P(Table, EnemyGroundProbe,
                         ::testing::Values(ProbeCase{"DefaultReach", 0.15f, 0.1f, 0, true},
                                           ProbeCase{"JustWithinReach", 1.0f, 0.95f, 0, true},
                                           ProbeCase{"JustShort", 1.0f, 0.85f, 0, false},
                                           // The probe skips the creature's own layer, so it never finds itself.
                                           ProbeCase{"FloorOnTheCreaturesLayer", 0.15f, 0.1f, kAnimalLayer, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Enemy, KeepsItsFallSpeedAfterLandingAndDropsFastOffALedge) {
    Creature f([](Enemy& e) {
        e.GravityMult = 1.0f;
        e.targetPosition = {100.0f, 0.0f, 0.0f};
    });
    // The ground probe skips the creature's own layer and the floor is on layer 0, so the creature
    // needs another layer for the floor to count.
    f.body->setLayer(kAnimalLayer);
    f.body->transform().setPosition({0.0f, 2.0f, 0.0f});
    addFloor(f.h, 3.0f);
    auto* controller = f.body->getComponent<host::CharacterController>();

    // Shared by both loops, so 600 caps the landing and the walk together. A creature that never
    // lands or never leaves the floor fails an assertion instead of looping forever.
    int frames = 0;
    while (!controller->isGrounded() && frames < 120) {
        f.h.step();
        ++frames;
    }
    ASSERT_TRUE(controller->isGrounded()) << "landed on the floor";
    EXPECT_NEAR(f.position().y, 0.0f, 0.05f);

    // It walks east along the floor, rolls over its edge at x = 3 and leaves it.
    float drop = 0.0f;
    // Only the drop of the last pass survives the loop, that of the frame in which the controller
    // stops being grounded.
    while (controller->isGrounded() && frames < 600) {
        const float y = f.position().y;
        f.h.step();
        ++frames;
        drop = y - f.position().y;
    }
    ASSERT_FALSE(controller->isGrounded()) << "walked off the ledge";
    EXPECT_GT(f.position().x, 3.0f);
    // A fall starting afresh would drop 0.075 at most in its first frames; the speed gathered
    // in the first fall (about 12) drops it about 0.6 at once.
    EXPECT_GT(drop, 0.4f);
}

// ---- bad scene data ----

TEST(Enemy, InertWhenCreatedNotAlive) {
    // In a living creature each of these settings would leave a trace: gravity a fall, the goal a
    // turn, the thinker a log line and a wait above 0.
    Creature f([](Enemy& e) {
        e.isAlive = false;
        e.behavior = Behavior::escaper;
        e.thinker = true;
        e.GravityMult = 1.0f;
        e.targetPosition = {10.0f, 0.0f, 0.0f};
    });
    f.h.step(60);
    EXPECT_EQ(f.position(), glm::vec3(0.0f));
    EXPECT_FLOAT_EQ(f.forward().z, 1.0f);
    EXPECT_EQ(f.h.loggedCount("Escaping"), 0);
    EXPECT_EQ(f.enemy->timethink, 0);
    EXPECT_EQ(f.leadingClip(), "Idle") << "only the clip queued on the first frame";
}

TEST(Enemy, WithoutACharacterControllerItTurnsAndAnimatesInPlace) {
    Harness h(testsupport::gameOptions());
    SceneObject& body = h.runtime().createObject("Creature");
    auto& clips = body.addComponent<host::ClipPlayer>([](host::ClipPlayer& p) { p.clips.push_back(clip("Run")); });
    body.addComponent<Enemy>([](Enemy& e) { e.targetPosition = {10.0f, 0.0f, 0.0f}; });
    h.step(30);
    EXPECT_EQ(h.loggedCount("Enemy on /Creature has no CharacterController; it stays where it is"), 1);
    EXPECT_EQ(body.transform().position(), glm::vec3(0.0f));
    EXPECT_GT(body.transform().forward().x, 0.9f);
    EXPECT_TRUE(clips.isPlaying("Run"));
    EXPECT_FALSE(body.getComponent<Enemy>()->GroundChecking()) << "no collider at all";
}

TEST(Enemy, MyselfNamesTheObjectThatPlaysTheClips) {
    Harness h(testsupport::gameOptions());
    SceneObject& body = h.runtime().createObject("Creature");
    SceneObject& model = h.runtime().createObject("Model", &body);
    SceneObject& bare = h.runtime().createObject("Bare");
    // The clip player sits on the child and the body has none, so Run can play only if Myself is
    // followed.
    auto& clips = model.addComponent<host::ClipPlayer>([](host::ClipPlayer& p) { p.clips.push_back(clip("Run")); });
    body.addComponent<host::CharacterController>();
    auto& enemy = body.addComponent<Enemy>([&](Enemy& e) {
        e.GravityMult = 0.0f;
        e.Myself = model.handle();
        e.targetPosition = {10.0f, 0.0f, 0.0f};
    });
    h.step(10);
    EXPECT_TRUE(clips.isPlaying("Run"));

    // An object without a clip player: the creature goes on moving, silently unanimated.
    enemy.Myself = bare.handle();
    const float x = body.transform().position().x;
    h.step(10);
    EXPECT_GT(body.transform().position().x, x);
}

// The goal is 1.5 away and the attack distance is 2, so a reach test against the goal instead of a
// target would latch the attack.
TEST(Enemy, AttackerWithoutATargetKeepsItsGoalAndNeverComesInReach) {
    Creature f([](Enemy& e) {
        e.behavior = Behavior::attacker;
        e.targetPosition = {1.5f, 0.0f, 0.0f};  // within attackDist from the start
    });
    f.h.step(30);
    EXPECT_FALSE(f.enemy->isAttacking) << "no reach test without a target";
    EXPECT_EQ(f.leadingClip(), "Run");
    EXPECT_EQ(f.enemy->targetPosition, glm::vec3(1.5f, 0.0f, 0.0f));
    EXPECT_GT(f.position().x, 0.3f) << "running at its last goal";
}

// The gettingHit row of the behaviour table has the same goal plus a target, and there the
// creature turns. Here only the target is lacking, which shows that a goal alone doesn't turn a
// struck creature.
TEST(Enemy, KnockedDownWithoutATargetDoesNotTurn) {
    Creature f([](Enemy& e) {
        e.behavior = Behavior::gettingHit;
        e.targetPosition = {10.0f, 0.0f, 0.0f};
    });
    f.h.step(30);
    EXPECT_FLOAT_EQ(f.forward().z, 1.0f);
    EXPECT_EQ(f.leadingClip(), "knock down full");
    EXPECT_EQ(f.h.loggedCount("getting hit"), 30);
}

}  // namespace
