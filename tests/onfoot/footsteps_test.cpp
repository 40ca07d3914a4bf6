// Footsteps by surface tag and body speed, with the walk and run rhythms. The contact
// reports come from the test here, so every speed and tag is exact; the walking test at the
// end lets the real walker produce them.

#include "onfoot/foot_steps_rigidbody.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/audio/audio_source.h"
#include "host/physics/collider.h"
#include "host/physics/contact.h"
#include "host/physics/rigid_body.h"
#include "onfoot/rigid_controller.h"
#include "support/game_harness.h"

namespace {

using game::FootStepsRigidbody;
using game::RigidController;
using host::SceneObject;
using host::testing::Harness;

// No clip appears in more than one set, so the clip left on the source tells which set a step came
// from, although the pick inside a set is random.
const std::vector<std::string> kConcrete{"steps/concrete1.wav", "steps/concrete2.wav", "steps/concrete3.wav"};
const std::vector<std::string> kWood{"steps/wood1.wav", "steps/wood2.wav", "steps/wood3.wav"};
const std::vector<std::string> kDirt{"steps/dirt1.wav", "steps/dirt2.wav"};
const std::vector<std::string> kMetal{"steps/metal1.wav", "steps/metal2.wav"};

// With one physics step to a frame, one `h.step()` pairs with one contact report, and game times
// advance in units of 0.02 s.
host::testing::HarnessOptions physicsStepFrames() {
    host::testing::HarnessOptions o = testsupport::gameOptions();
    o.frameDelta = 0.02f;  // one physics step a frame
    return o;
}

bool contains(const std::vector<std::string>& list, const std::string& clip) {
    return std::find(list.begin(), list.end(), clip) != list.end();
}

// The player with its walker held still (its flag `grounded` is set by the test), a
// drifting body whose speed the test sets, and one surface per tag far away from it.
struct Feet {
    explicit Feet(const std::function<void(FootStepsRigidbody&)>& configure = {}) : h(physicsStepFrames()) {
        host::Runtime& rt = h.runtime();
        for (const char* tag : {"Concrete", "Untagged", "Wood", "Dirt", "Metal", "Player"}) {
            SceneObject& s = rt.createObject(std::string("Surface") + tag);
            s.setTag(tag);
            // The x position follows the number of surfaces already stored: Concrete lands at 100,
            // Untagged at 200, and so on to Player at 600. The tests move the body along z, so it
            // never comes near them.
            s.transform().setPosition({100.0f * static_cast<float>(surfaces.size() + 1), -100.0f, 0.0f});
            surfaces[tag] = &s.addComponent<host::BoxCollider>();
        }
        SceneObject& p = rt.createObject("Player");
        // No collider goes on this object, so the physics world has no contacts to report for it
        // and `touch` is the only source of them.
        body = &p.addComponent<host::RigidBody>();
        walker = &p.addComponent<RigidController>();
        // An enabled walker would pull the body towards the speed its input asks for and spoil the
        // speed a test has set. Disabled, it still holds `grounded`.
        walker->setEnabled(false);
        source = &p.addComponent<host::AudioSource>();
        feet = &p.addComponent<FootStepsRigidbody>([&](FootStepsRigidbody& f) {
            f.concrete = kConcrete;
            f.wood = kWood;
            f.dirt = kDirt;
            f.metal = kMetal;
            // Runs after the clip lists are filled, so a test can clear or replace one of them as
            // well as change speeds and step lengths.
            if (configure) configure(f);
        });
    }

    void moving(float speed, bool grounded = true) {
        body->setVelocity({0.0f, 0.0f, speed});
        walker->grounded = grounded;
    }

    /// A contact report from the physics world while touching the surface with `tag`.
    void touch(const std::string& tag) {
        // `at` throws for a tag without a surface, so a misspelt tag fails the test instead of
        // passing as silence. The handler is called directly and takes no game time: several
        // touches in a row happen at the same instant.
        host::Contact c;
        c.other = surfaces.at(tag);
        c.points.push_back({glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f), 0.0f});
        feet->onContactStay(c);
    }

    // Declared before the pointers because the constructor builds the world first and then points
    // into it. The pointers own nothing; the objects live and die with the harness.
    Harness h;
    std::map<std::string, host::Collider*> surfaces;
    host::RigidBody* body = nullptr;
    RigidController* walker = nullptr;
    host::AudioSource* source = nullptr;
    FootStepsRigidbody* feet = nullptr;
};

// One contact report and its expected outcome. `volume` is compared only when `clips` is set, so
// silent rows leave it at 0. `name` becomes part of the test's name and so must be unique within
// the table and free of spaces.
struct StepCase {
    const char* name;
    float speed;
    const char* tag;
    bool grounded;
    const std::vector<std::string>* clips;  // null: no step
    float volume;
};

class FootStepsChoice : public ::testing::TestWithParam<StepCase> {};

TEST_P(FootStepsChoice, SpeedAndSurfacePickTheSoundSetAndTheVolume) {
    const StepCase c = GetParam();
    // A new player for each row means no earlier step is still being waited out, so silence can
    // come only from the speed, the tag or the grounded flag.
    Feet f;
    f.moving(c.speed, c.grounded);
    f.touch(c.tag);
    if (!c.clips) {
        EXPECT_EQ(f.source->playCount(), 0);
        return;
    }
    ASSERT_EQ(f.source->playCount(), 1);
    EXPECT_TRUE(contains(*c.clips, f.source->clip)) << f.source->clip;
    EXPECT_FLOAT_EQ(f.source->volume, c.volume);
}

// The rows pin both edges of the walking band: 6 is silent, 6.1 and 9.9 walk at volume 0.1, 10 is
// silent again, and 10.1 already runs at 0.3. Running has no upper edge up to the 20 tried here.
// Untagged ground shares the concrete set, while a tag without a set, such as Player, stays
// silent.
INSTANTIATE_TEST_SUITE_P(
    Table, FootStepsChoice,
    ::testing::Values(StepCase{"WalkBandLowEndExcluded", 6.0f, "Untagged", true, nullptr, 0.0f},
                      StepCase{"WalkOnUntagged", 6.1f, "Untagged", true, &kConcrete, 0.1f},
                      StepCase{"WalkOnConcrete", 8.0f, "Concrete", true, &kConcrete, 0.1f},
                      StepCase{"TenIsNeitherWalkNorRun", 10.0f, "Concrete", true, nullptr, 0.0f},
                      StepCase{"RunOnUntagged", 10.1f, "Untagged", true, &kConcrete, 0.3f},
                      StepCase{"RunOnConcrete", 20.0f, "Concrete", true, &kConcrete, 0.3f},
                      StepCase{"WalkOnWood", 8.0f, "Wood", true, &kWood, 0.1f},
                      StepCase{"RunOnWood", 12.0f, "Wood", true, &kWood, 0.3f},
                      StepCase{"WalkOnDirt", 9.9f, "Dirt", true, &kDirt, 0.1f},
                      StepCase{"RunOnDirt", 15.0f, "Dirt", true, &kDirt, 0.3f},
                      StepCase{"WalkOnMetal", 7.0f, "Metal", true, &kMetal, 0.1f},
                      StepCase{"RunOnMetal", 11.0f, "Metal", true, &kMetal, 0.3f},
                      StepCase{"CrouchSpeedIsSilent", 2.0f, "Untagged", true, nullptr, 0.0f},
                      StepCase{"OtherTagIsSilent", 8.0f, "Player", true, nullptr, 0.0f},
                      StepCase{"AirborneIsSilent", 8.0f, "Untagged", false, nullptr, 0.0f},
                      StepCase{"AirborneRunIsSilent", 15.0f, "Wood", false, nullptr, 0.0f}),
    [](const auto& info) { return std::string(info.param.name); });

// At speed 8 both bands match. Metal plays the same clips for either gait, so the volume is what
// tells them apart: 0.1 for walking, where running would give 0.3.
TEST(FootStepsRigidbody, WalkingWinsWhereDesignerSpeedsMakeTheBandsOverlap) {
    Feet f([](FootStepsRigidbody& s) { s.runSpeed = 9.0f; });  // running from 7, walking 6 to 10
    f.moving(8.0f);
    f.touch("Metal");
    ASSERT_EQ(f.source->playCount(), 1);
    EXPECT_FLOAT_EQ(f.source->volume, 0.1f);
}

// No frame passes between the three reports, so they compete for one step. If the unmatched Player
// report used the step up, Wood would be silent; if Wood did not use it up, Metal would raise the
// count to 2.
TEST(FootStepsRigidbody, OnlyTheFirstMatchingReportOfAStepSounds) {
    Feet f;
    f.moving(8.0f);
    f.touch("Player");  // no match: leaves the step free
    f.touch("Wood");
    f.touch("Metal");
    EXPECT_EQ(f.source->playCount(), 1);
    EXPECT_TRUE(contains(kWood, f.source->clip)) << f.source->clip;
}

// `interval` is the wait between two steps in seconds of game time, at the default step lengths.
struct RhythmCase {
    const char* name;
    float speed;
    const char* tag;
    const std::vector<std::string>* clips;
    float volume;
    double interval;
};

class FootStepsRhythm : public ::testing::TestWithParam<RhythmCase> {};

TEST_P(FootStepsRhythm, StepsFollowTheStepLengthWithARandomClipEach) {
    const RhythmCase c = GetParam();
    Feet f;
    // Set once for the whole run: with the walker disabled and nothing touching the body, it keeps
    // its speed along z.
    f.moving(c.speed);
    std::vector<double> times;
    std::set<std::string> heard;
    for (int frame = 0; frame < 200; ++frame) {  // 4 s, one report per physics step
        f.h.step();
        // A step sounds inside `touch` itself, so comparing the count around that one call gives
        // the frame in which it sounded.
        const int before = f.source->playCount();
        f.touch(c.tag);
        if (f.source->playCount() == before) continue;
        times.push_back(f.h.runtime().clock().gameTime());
        heard.insert(f.source->clip);
        EXPECT_TRUE(contains(*c.clips, f.source->clip)) << f.source->clip;
        EXPECT_FLOAT_EQ(f.source->volume, c.volume);
    }
    ASSERT_GE(times.size(), 2u);
    // Reports come every 0.02 s, so a gap is a whole number of physics steps. Walking waits 0.45
    // s, or 22.5 steps, and sounds on the 23rd, after 0.46 s; running waits 0.25 s and sounds
    // after 0.26 s. The 1e-6 absorbs rounding in the summed clock.
    for (std::size_t i = 1; i < times.size(); ++i) {
        EXPECT_GE(times[i] - times[i - 1], c.interval - 1e-6) << "step " << i;
        EXPECT_LE(times[i] - times[i - 1], c.interval + 0.02 + 1e-6) << "at most one physics step late";
    }
    EXPECT_GT(heard.size(), 1u) << "one clip chosen at random per step";
}

INSTANTIATE_TEST_SUITE_P(Table, FootStepsRhythm,
                         ::testing::Values(RhythmCase{"WalkOnUntagged", 8.0f, "Untagged", &kConcrete, 0.1f, 0.45},
                                           RhythmCase{"RunOnWood", 14.0f, "Wood", &kWood, 0.3f, 0.25}),
                         [](const auto& info) { return std::string(info.param.name); });

// Running on the default 0.25 s would sound again at the second touch, 0.4 s in. Silence there and
// a step at 0.52 s show that the 0.5 s set here is the one in use.
TEST(FootStepsRigidbody, DesignerStepLengthsSetTheRhythm) {
    Feet f([](FootStepsRigidbody& s) { s.audioStepLengthRun = 0.5f; });
    f.moving(14.0f);
    f.touch("Dirt");
    f.h.stepSeconds(0.4);
    f.touch("Dirt");
    EXPECT_EQ(f.source->playCount(), 1) << "the first step still sounds";
    f.h.stepSeconds(0.12);
    f.touch("Dirt");
    EXPECT_EQ(f.source->playCount(), 2);
}

// The object goes off 0.02 s into a 0.45 s wait. A wait cut short this way must not block later
// steps: the touch right after switching on, with no frame in between, has to sound.
TEST(FootStepsRigidbody, StepsSoundAgainAfterThePlayerWasTurnedOffMidStep) {
    Feet f;
    f.moving(8.0f);
    f.touch("Untagged");
    f.h.step();
    f.feet->object().setActive(false);
    f.h.stepSeconds(1.0);
    f.feet->object().setActive(true);
    f.moving(8.0f);  // the body comes back at rest
    f.touch("Untagged");
    EXPECT_EQ(f.source->playCount(), 2);
}

// Each call here must return quietly. The body moves at walking speed and is grounded, so the only
// thing missing for the Wood report is a clip to choose.
TEST(FootStepsRigidbody, MissingPartsOrAnEmptySoundSetStaySilent) {
    Feet f([](FootStepsRigidbody& s) { s.wood.clear(); });
    f.moving(8.0f);
    f.touch("Wood");
    EXPECT_EQ(f.source->playCount(), 0);

    // A player object with the footsteps alone: no walker, body or audio source to use.
    SceneObject& bare = f.h.runtime().createObject("Bare");
    // Given clips on purpose, so that the missing parts and not an empty set are what this
    // component has to cope with.
    auto& lonely = bare.addComponent<FootStepsRigidbody>([](FootStepsRigidbody& s) { s.concrete = kConcrete; });
    host::Contact c;
    c.other = f.surfaces.at("Concrete");
    lonely.onContactStay(c);
    // A contact may arrive without a collider, which leaves no tag to read. This goes to the
    // complete player, so no other missing part can hide the case.
    c.other = nullptr;
    f.feet->onContactStay(c);
    f.h.stepSeconds(1.0);
    EXPECT_EQ(f.source->playCount(), 0);
}

// ---- the walker's own contacts through the physics world ----

struct WalkCase {
    const char* name;
    const char* floorTag;
    bool boxBody;  // else the usual capsule
    bool run;
    const std::vector<std::string>* clips;  // null: silent
    float volume;
    double interval;
};

class FootStepsWalking : public ::testing::TestWithParam<WalkCase> {};

TEST_P(FootStepsWalking, TheWalkerSoundsItsStepsOnTheFloorUnderIt) {
    const WalkCase c = GetParam();
    Harness h(physicsStepFrames());
    host::Runtime& rt = h.runtime();
    SceneObject& floor = rt.createObject("Floor");
    floor.setTag(c.floorTag);
    // The box is 1 thick, so its top face lies at y = 0, and a body 2 high centred at y = 1 starts
    // out resting on it. Its half width of 200 is ample for 3.5 s at 20 units per second, which is
    // 70 units.
    floor.transform().setPosition({0.0f, -0.5f, 0.0f});
    floor.addComponent<host::BoxCollider>([](host::BoxCollider& b) { b.size = {400.0f, 1.0f, 400.0f}; });
    SceneObject& p = rt.createObject("Player");
    p.transform().setPosition({0.0f, 1.0f, 0.0f});
    p.addComponent<host::RigidBody>();
    if (c.boxBody)
        p.addComponent<host::BoxCollider>([](host::BoxCollider& b) { b.size = {1.0f, 2.0f, 1.0f}; });
    else
        p.addComponent<host::CapsuleCollider>();
    p.addComponent<RigidController>();
    auto& source = p.addComponent<host::AudioSource>();
    p.addComponent<FootStepsRigidbody>([](FootStepsRigidbody& f) {
        f.concrete = kConcrete;
        f.wood = kWood;
    });
    h.stepSeconds(0.5);
    EXPECT_EQ(source.playCount(), 0) << "standing still is silent";

    rt.input().setAxis("Vertical", 1.0f);
    // Only the run rows hold Run and the W key; the walk rows push the axis alone.
    rt.input().setButton("Run", c.run);
    rt.input().setKey("w", c.run);
    h.stepSeconds(0.5);  // up to speed
    // Steps made while speeding up are left out, since their gait may differ from the one
    // expected.
    const int before = source.playCount();
    std::vector<double> times;
    for (int frame = 0; frame < 150; ++frame) {
        h.step();
        // The count should equal the earlier steps plus the ones noted so far, so a difference
        // means a new step in this frame. In the silent row `clips` is null and the first sound
        // fails the assertion below.
        if (source.playCount() == before + static_cast<int>(times.size())) continue;
        times.push_back(rt.clock().gameTime());
        ASSERT_TRUE(c.clips && contains(*c.clips, source.clip)) << source.clip;
        EXPECT_FLOAT_EQ(source.volume, c.volume);
    }
    if (!c.clips) {
        EXPECT_TRUE(times.empty());
        return;
    }
    ASSERT_GE(times.size(), 3u);
    // The wait ends at a frame, and the next contact report comes with the next physics step.
    for (std::size_t i = 1; i < times.size(); ++i) {
        // The extra 0.02 s over the direct test is the frame described above: a walking gap may be
        // 0.46 or 0.48 s, a running gap 0.26 or 0.28 s.
        EXPECT_GE(times[i] - times[i - 1], c.interval - 1e-6);
        EXPECT_LE(times[i] - times[i - 1], c.interval + 0.02 + 0.02 + 1e-6) << "step " << i << " at " << times[i] << " s";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, FootStepsWalking,
    ::testing::Values(WalkCase{"WalkOnUntagged", "Untagged", false, false, &kConcrete, 0.1f, 0.45},
                      WalkCase{"RunOnWood", "Wood", false, true, &kWood, 0.3f, 0.25},
                      WalkCase{"BoxBodyWalkOnUntagged", "Untagged", true, false, &kConcrete, 0.1f, 0.45},
                      WalkCase{"OtherSurfaceIsSilent", "Player", false, false, nullptr, 0.0f, 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
