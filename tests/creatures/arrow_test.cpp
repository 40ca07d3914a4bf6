// An arrow's flight: where it goes frame by frame, what its ray stops it on, how it rides a
// struck rigid body, and the trigger contacts that remove it. Flights run in the real
// physics world; an empty sky gives no hits.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "creatures/animal_destroy.h"
#include "creatures/arrow_script.h"
#include "host/audio/audio_source.h"
#include "host/physics/collider.h"
#include "host/physics/rigid_body.h"
#include "host/ui/image.h"
#include "onfoot/trigger.h"
#include "support/game_harness.h"

namespace {

using game::ArrowScript;
using host::BoxCollider;
using host::Handle;
using host::RigidBody;
using host::SceneObject;
using host::testing::Harness;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kArrowLayer = 8;

// The defaults describe an arrow hanging still at height 10, so a test names just the values it
// cares about. A negative x angle aims upward.
struct Launch {
    glm::vec3 position{0, 10, 0};
    glm::vec3 eulerDegrees{0, 0, 0};
    float speed = 0.0f;
    float gravity = 0.0f;
    float force = 0.0f;
};

// An arrow as the template builds it: the tip at the origin, a solid collider around the
// shaft behind it, a model part that turns, and a pick-up spot.
struct Arrow {
    Arrow(Harness& h, const Launch& l) {
        host::Runtime& rt = h.runtime();
        SceneObject& a = rt.createObject("Arrow");
        a.setTag("arrow");
        a.setLayer(kArrowLayer);
        a.transform().setPosition(l.position);
        a.transform().setRotation(host::eulerDegrees(l.eulerDegrees));
        // The box runs from 0.9 to 0.2 behind the tip. When the tip rests on a surface the solid
        // collider therefore stays clear of it.
        collider = &a.addComponent<BoxCollider>([](BoxCollider& c) {
            c.center = {0, 0, -0.55f};
            c.size = {0.08f, 0.08f, 0.7f};
        });
        sound = &a.addComponent<host::AudioSource>();
        model = &rt.createObject("Model", &a);
        SceneObject& spot = rt.createObject("PickUp", &a);
        spot.setLayer(kArrowLayer + 1);
        spot.addComponent<BoxCollider>([](BoxCollider& c) {
            c.isTrigger = true;
            c.size = {1.0f, 1.0f, 1.5f};
        });
        // The spot and the model have to exist before the script is added, because its initialiser
        // stores both.
        pickUp = &spot.addComponent<game::Trigger>();
        script = &a.addComponent<ArrowScript>([&](ArrowScript& s) {
            // Every layer except the arrow's own, so the flight ray cannot stop on the arrow's
            // collider.
            s.layerMask = host::LayerMask{~(1u << kArrowLayer)};
            s.soundHit = "sounds/arrow_hit.wav";
            s.trigger = pickUp;
            s.speed = l.speed;
            s.arrowRotation = model;
            s.forceToApply = l.force;
            s.arrowGravity = l.gravity;
        });
        object = &a;
    }

    [[nodiscard]] glm::vec3 position() const { return object->transform().position(); }
    // Read from the model part, which is what the script turns along the flight through
    // `arrowRotation`.
    [[nodiscard]] glm::vec3 facing() const { return model->transform().forward(); }
    // One-shot sounds add up in the source, so the count serves the tests both as a sign that the
    // arrow has struck and as proof that it struck once.
    [[nodiscard]] std::size_t hitSounds() const { return sound->oneShots().size(); }

    // Handles instead of references, because an arrow can remove itself and the tests then ask
    // `exists()`.
    Handle<SceneObject> object, model;
    Handle<BoxCollider> collider;
    Handle<host::AudioSource> sound;
    Handle<game::Trigger> pickUp;
    Handle<ArrowScript> script;
};

// Where the arrow is after `frames` frames: the first frame already moves it, gravity acts
// from the second on.
glm::vec3 flightPoint(const Launch& l, glm::vec3 forward, int frames) {
    const float k = static_cast<float>(frames);
    // The speed gained by gravity reaches the position one frame late, so the drops add up as 0 +
    // 1 + ... + (k - 1) = k(k - 1) / 2 frame steps. With gravity 9.81 and k = 40 that is 780 *
    // 9.81 / 3600, about 2.13 units.
    return l.position + l.speed * forward * k * kFrame -
           glm::vec3(0, l.gravity * kFrame * kFrame * k * (k - 1.0f) / 2.0f, 0);
}

// The box is centred on `at`, so its front face is half its depth nearer. There is no rigid body
// unless the caller adds one. The object's name stays "Wall", so a log line such as "Rock" must
// come from the tag.
SceneObject& wall(Harness& h, glm::vec3 at, glm::vec3 size, const std::string& tag) {
    SceneObject& w = h.runtime().createObject("Wall");
    w.setTag(tag);
    w.transform().setPosition(at);
    w.addComponent<BoxCollider>([&](BoxCollider& c) { c.size = size; });
    return w;
}

TEST(ArrowScript, FliesOnItsBallisticPathAndFacesAlongIt) {
    struct Case {
        const char* what;
        Launch launch;
    };
    const std::vector<Case> table = {
        {"no speed and no gravity: it stays", {{0, 10, 0}, {0, 0, 0}, 0.0f, 0.0f}},
        {"no speed: it drops straight down", {{0, 10, 0}, {0, 0, 0}, 0.0f, 9.81f}},
        {"no gravity: a straight line", {{0, 10, 0}, {0, 90, 0}, 30.0f, 0.0f}},
        {"ballistic, aimed up and to the side", {{1, 2, 3}, {-20, 45, 0}, 30.0f, 9.81f}},
    };
    constexpr int kFrames = 40;
    for (const Case& c : table) {
        SCOPED_TRACE(c.what);
        Harness h(testsupport::gameOptions());
        Arrow a(h, c.launch);
        // Both are read before the first step, since the flight turns the model.
        const glm::vec3 forward = a.object->transform().forward();
        const glm::quat restingFacing = a.model->transform().rotation();
        h.step(kFrames);

        EXPECT_LT(glm::distance(a.position(), flightPoint(c.launch, forward, kFrames)), 1e-3f);
        // The last two frames' travel gives the expected direction. In the motionless case both
        // points are computed identically, so the comparison with exactly 0 below is sound.
        const glm::vec3 segment = flightPoint(c.launch, forward, kFrames) - flightPoint(c.launch, forward, kFrames - 2);
        if (glm::length(segment) == 0.0f) {
            EXPECT_EQ(a.model->transform().rotation(), restingFacing) << "without travel the facing stays";
        } else {
            EXPECT_GT(glm::dot(a.facing(), glm::normalize(segment)), 0.9999f);
        }
        EXPECT_EQ(a.hitSounds(), 0u);
        EXPECT_FALSE(a.pickUp->activated);
        EXPECT_TRUE(h.log().empty());
    }
}

TEST(ArrowScript, ABodyWithoutARigidBodyEndsTheFlightAtTheHitPoint) {
    Harness h(testsupport::gameOptions());
    const Launch launch{{0, 10, 0}, {0, 0, 0}, 30.0f, 9.81f};
    wall(h, {0, 10, 12}, {20, 20, 1}, "Rock");  // front face at z = 11.5
    Arrow a(h, launch);
    // At 30 units a second the rock's face is reached after about 0.38 s, so half a second covers
    // the hit and some frames after it.
    h.stepSeconds(0.5);

    const glm::vec3 restedAt = a.position();
    EXPECT_NEAR(restedAt.z, 11.5f, 1e-3f);
    EXPECT_LT(restedAt.y, 10.0f) << "it dropped on the way";
    EXPECT_GT(a.facing().z, 0.9f);
    EXPECT_LT(a.facing().y, 0.0f) << "facing its last, falling segment";
    EXPECT_TRUE(a.pickUp->activated) << "collectable";
    // Against a body without a rigid body the collider stays solid; pinned to a rigid body it
    // becomes a trigger, as the crate test shows.
    EXPECT_FALSE(a.collider->trigger());

    h.stepSeconds(2.0);
    // Compared exactly: once the flight has ended, not even a small correction may move the arrow.
    EXPECT_EQ(a.position(), restedAt) << "the flight is over, not pushed into the rock";
    ASSERT_EQ(a.hitSounds(), 1u);
    EXPECT_EQ(a.sound->oneShots()[0].clip, "sounds/arrow_hit.wav");
    EXPECT_FLOAT_EQ(a.sound->oneShots()[0].volume, 0.3f);
    EXPECT_EQ(h.loggedCount("Rock"), 1);
}

TEST(ArrowScript, ARigidBodyIsPushedOnceAlongTheSegmentAndCarriesTheArrow) {
    Harness h(testsupport::gameOptions());
    SceneObject& crate = wall(h, {0, 10, 8}, {2, 2, 2}, "Crate");  // front face at z = 7
    // Without gravity, velocity along z can come from nothing but the arrow's push.
    auto& body = crate.addComponent<RigidBody>([](RigidBody& b) {
        b.mass = 2.0f;
        b.useGravity = false;
    });
    Arrow a(h, {{0, 10, 0}, {0, 0, 0}, 40.0f, 0.0f, 100.0f});
    // The arrow covers 0.67 units a frame and needs about 11 frames for the 7 units. The limit of
    // 30 ends the loop if it misses.
    for (int i = 0; i < 30 && a.hitSounds() == 0; ++i) h.step();
    ASSERT_EQ(a.hitSounds(), 1u);
    EXPECT_NEAR(a.position().z, 7.0f, 1e-3f);
    EXPECT_TRUE(a.collider->trigger()) << "a pinned arrow's collider turns into a trigger";
    EXPECT_TRUE(a.pickUp->activated);
    EXPECT_EQ(h.loggedCount("Crate"), 1);

    // The push acts in a physics step, so the velocity is read after some have run. The second
    // reading, half a second later, would show a force applied again.
    h.stepSeconds(0.5);
    // Force 100 along +z for one 0.02 s step on 2 kg: 1 unit per second, once.
    EXPECT_NEAR(body.velocity().z, 1.0f, 0.05f);
    EXPECT_NEAR(body.velocity().x, 0.0f, 1e-3f);
    h.stepSeconds(0.5);
    EXPECT_NEAR(body.velocity().z, 1.0f, 0.05f) << "pushed once, not every frame";
    // The crate is 2 deep, so its centre stays 1 unit ahead of an arrow fixed to its front face.
    EXPECT_NEAR(crate.transform().position().z - a.position().z, 1.0f, 1e-3f) << "the arrow rides along";
    EXPECT_EQ(a.hitSounds(), 1u);
    ASSERT_TRUE(a.object.exists()) << "sticking in the crate is no trigger contact";
}

TEST(ArrowScript, ABallisticArrowPinnedToAMovingBodyFollowsItsMovesAndTurns) {
    Harness h(testsupport::gameOptions());
    SceneObject& raft = wall(h, {0, 9, 10}, {4, 4, 1}, "Raft");
    // A kinematic body is not moved by forces, so the raft goes exactly where the test puts it.
    raft.addComponent<RigidBody>([](RigidBody& b) { b.isKinematic = true; });
    Arrow a(h, {{0, 10, 0}, {-5, 0, 0}, 25.0f, 9.81f});
    for (int i = 0; i < 60 && a.hitSounds() == 0; ++i) h.step();
    ASSERT_EQ(a.hitSounds(), 1u);
    const glm::vec3 pinned = a.position();
    // The hit point in the raft's own space: the offset with the raft's rotation undone. Applying
    // the final position and rotation to it gives the place the arrow must reach.
    const glm::vec3 inRaft = glm::inverse(raft.transform().rotation()) * (pinned - raft.transform().position());
    const glm::vec3 facingAtHit = a.facing();

    for (int i = 0; i < 60; ++i) {
        // The raft moves before each step, so the arrow must catch up within that same frame.
        // After 60 rounds it is 6 units along x, 3 along z and turned 59 degrees.
        raft.transform().setPosition(raft.transform().position() + glm::vec3(0.1f, 0.0f, 0.05f));
        raft.transform().setRotation(host::eulerDegrees({0, 1.0f * i, 0}));
        h.step();
    }
    const glm::vec3 expected = raft.transform().position() + raft.transform().rotation() * inRaft;
    EXPECT_LT(glm::distance(a.position(), expected), 1e-3f);
    EXPECT_GT(glm::dot(a.facing(), raft.transform().rotation() * facingAtHit), 0.999f)
        << "the model keeps its facing from the hit, turned with the raft";
    EXPECT_EQ(a.hitSounds(), 1u);

    // Without the raft and its anchor the arrow stays where it was.
    const glm::vec3 last = a.position();
    // The arrow must hold its last position when the thing it follows disappears, not jump back or
    // go on with its flight.
    h.runtime().remove(raft);
    h.step(5);
    EXPECT_EQ(a.position(), last);
}

TEST(ArrowScript, AnyTriggerContactPlaysTheHitSoundAndRemovesTheArrow) {
    Harness h(testsupport::gameOptions());
    Arrow a(h, {});
    SceneObject& volume = h.runtime().createObject("Water");
    auto& waterTrigger = volume.addComponent<BoxCollider>([](BoxCollider& c) { c.isTrigger = true; });
    h.step();
    // Its own pick-up spot is part of the arrow.
    a.script->onTriggerBegin(*a.pickUp->object().getComponent<BoxCollider>());
    // A removal takes effect at the end of a frame, so the arrow's survival means nothing until a
    // frame has run.
    h.step();
    ASSERT_TRUE(a.object.exists());
    EXPECT_EQ(a.hitSounds(), 0u);

    a.script->onTriggerBegin(waterTrigger);
    // The sound is checked before the next step, because the audio source goes away together with
    // the arrow.
    ASSERT_EQ(a.hitSounds(), 1u);
    EXPECT_FLOAT_EQ(a.sound->oneShots()[0].volume, 0.3f);
    EXPECT_TRUE(a.object.exists()) << "removed at the end of the frame";
    h.step();
    EXPECT_FALSE(a.object.exists());
}

TEST(ArrowScript, FlyingIntoAnAnimalsVolumeDamagesTheAnimalAndRemovesTheArrow) {
    Harness h(testsupport::gameOptions());
    // The bar is an object of its own, so it can be read whatever happens to the shark or the
    // arrow.
    auto& bar = h.runtime().createObject("Bar").addComponent<host::Image>();
    SceneObject& shark = h.runtime().createObject("Shark");
    shark.setTag("Animal");
    shark.transform().setPosition({0, 10, 10});
    shark.addComponent<RigidBody>([](RigidBody& b) { b.isKinematic = true; });
    shark.addComponent<BoxCollider>([](BoxCollider& c) {
        c.isTrigger = true;
        c.size = {3, 3, 3};
    });
    shark.addComponent<game::AnimalDestroy>([&](game::AnimalDestroy& d) { d.healthImage = &bar; });
    Arrow a(h, {{0, 10, 0}, {0, 0, 0}, 30.0f, 0.0f});
    // The volume begins at z = 8.5, which the arrow reaches in under 0.3 s. The contact comes from
    // the physics world here and lowers the bar by one step, from 1 to 0.8.
    h.stepSeconds(1.0);
    EXPECT_FALSE(a.object.exists());
    EXPECT_NEAR(bar.fillAmount(), 0.8f, 1e-6f);
    EXPECT_EQ(h.loggedCount("Enter"), 1);
}

}  // namespace
