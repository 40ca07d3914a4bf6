/*
 * Compares character moves queued from onPhysicsStep with the same moves made directly by move(),
 * and expects equal results. The crowd test builds a scene per run, lets a walker component feed
 * each controller, and checks several thread counts against a reference run that never queues. The
 * smaller tests share a floor with one settled controller and pin down when a queued move takes
 * effect, in what order, and what drops it. There, components that watch or interfere are added
 * after the mover, because their step call has to come once the move is queued.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "host/physics/detail/world_impl.h"
#include "tests/host/physics/physics_fixture.h"

namespace {

using namespace physics_test;
using host::CharacterController;
using host::PhysicsWorld;

constexpr float kStep = PhysicsWorld::kStep;

/// Walks its character towards `goal` each step, with gravity, queueing its moves or making
/// them at once. Either way a step starts from what the last move left.
struct Strider : host::Component {
    glm::vec3 goal{0.0f};
    float speed = 3.0f;
    bool queued = true;
    CharacterController* cc = nullptr;
    float fall = 0.0f;

    void onPhysicsStep() override {
        // Reset before gravity is added, so a standing walker still asks to move down by 9.81 *
        // kStep * kStep, which keeps it pressed on what it stands on.
        if (cc->isGrounded()) fall = 0.0f;
        fall -= 9.81f * kStep;
        glm::vec3 to = goal - object().transform().position();
        to.y = 0.0f;
        const float d = glm::length(to);
        // Within 5 cm of the goal the walker only falls; the threshold also keeps the division
        // away from a zero length.
        const glm::vec3 v = (d > 0.05f ? to / d * speed : glm::vec3(0.0f)) + glm::vec3(0.0f, fall, 0.0f);
        if (queued)
            cc->queueMove(v * kStep);
        else
            (void)cc->move(v * kStep);
    }
};

struct Crowd {
    // Kept in creation order, so index i names the same walker in every run.
    std::vector<glm::vec3> positions;
    std::vector<bool> grounded;
    int heldUp = 0;  // walkers short of their goal that moved slower than they walk
    std::uint64_t batchesInIslands = 0;
};

constexpr float kRadius = 0.35f;

// A 12 × 10 grid of walkers a metre apart, each heading for its place mirrored through the
// centre, so that they all meet in the middle; a kerb to step up, a pillar to go round, and a
// crate one of them starts deep inside. `threads` 0: every move made at once.
Crowd runCrowd(int threads, int steps) {
    // A world of its own for each run, so nothing carries over. With threads 0 the world still
    // gets one move thread; Strider::queued is what picks direct moves.
    Harness h;
    // A crowd this small is spread only when told to: the point here is that spreading it
    // changes nothing.
    h.runtime().physics().setMoveThreads(std::max(threads, 1), 16);
    box(h, "Floor", glm::vec3(0.0f, -0.5f, 0.0f), glm::vec3(60.0f, 1.0f, 60.0f));
    box(h, "Kerb", glm::vec3(0.0f, 0.1f, 0.0f), glm::vec3(6.0f, 0.2f, 1.5f));
    box(h, "Pillar", glm::vec3(1.5f, 1.0f, 2.0f), glm::vec3(0.6f, 2.0f, 0.6f));
    box(h, "Crate", glm::vec3(-4.5f, 0.5f, -3.5f), glm::vec3(1.0f));
    std::vector<CharacterController*> walkers;
    for (int i = 0; i < 12; ++i) {
        for (int j = 0; j < 10; ++j) {
            // x runs from -5.5 to 5.5 and z from -4.5 to 4.5, so each mirrored goal is another
            // walker's start: walker (0, 0) at (-5.5, -4.5) heads for (5.5, 4.5), where (11, 9)
            // began. Walker (1, 1) at (-4.5, -3.5) is the one inside the crate.
            const glm::vec3 at(-5.5f + static_cast<float>(i), 0.02f, -4.5f + static_cast<float>(j));
            SceneObject& o = object(h, "Walker " + std::to_string(walkers.size()), at);
            auto& cc = o.addComponent<CharacterController>([](CharacterController& c) {
                c.radius = kRadius;
                c.height = 1.8f;
                // Half the height, which puts the capsule's feet at the object's origin.
                c.center = glm::vec3(0.0f, 0.9f, 0.0f);
            });
            o.addComponent<Strider>([&](Strider& s) {
                s.goal = glm::vec3(-at.x, 0.0f, -at.z);
                s.speed = 2.5f + 0.1f * static_cast<float>((i + j) % 5);
                s.queued = threads > 0;
                s.cc = &cc;
            });
            walkers.push_back(&cc);
        }
    }
    stepPhysics(h, steps);

    Crowd crowd;
    for (CharacterController* cc : walkers) {
        crowd.positions.push_back(cc->object().transform().position());
        crowd.grounded.push_back(cc->isGrounded());
        const Strider& s = *cc->object().getComponent<Strider>();
        glm::vec3 left = s.goal - cc->object().transform().position();
        left.y = 0.0f;
        const glm::vec3 v = cc->velocity();
        // Both lengths ignore height. For a speed of 2.5 the limit is 2.0, so a walker more than
        // half a metre from its goal and slower than that counts as held up.
        if (glm::length(left) > 0.5f && glm::length(glm::vec2(v.x, v.z)) < 0.8f * s.speed) ++crowd.heldUp;
    }
    crowd.batchesInIslands = h.runtime().physics().impl().moves.batchesInIslands();
    return crowd;
}

TEST(CharacterQueue, ACrowdEndsBitForBitAsMovesMadeOneByOneWhateverTheThreads) {
    constexpr int kSteps = 150;
    const Crowd alone = runCrowd(0, kSteps);
    // Without a jam the walkers would hardly touch, and equal results would say little about the
    // order of moves.
    EXPECT_GT(alone.heldUp, 20) << "the crowd jams in the middle";
    // Pressed together a move may end a little inside a neighbour; never through it.
    for (std::size_t a = 0; a < alone.positions.size(); ++a) {
        for (std::size_t b = a + 1; b < alone.positions.size(); ++b) {
            const glm::vec3 d = alone.positions[a] - alone.positions[b];
            // Pairs a metre or more apart in height are left out, since one may stand above the
            // other. The rest must keep 0.7 - 0.05 = 0.65 m between their axes.
            if (std::abs(d.y) < 1.0f) {
                EXPECT_GT(glm::length(glm::vec2(d.x, d.z)), 2.0f * kRadius - 0.05f)
                    << "walkers " << a << " and " << b << " overlap";
            }
        }
    }

    for (const int threads : {1, 2, 4, 7}) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        const Crowd queued = runCrowd(threads, kSteps);
        ASSERT_EQ(queued.positions.size(), alone.positions.size());
        for (std::size_t i = 0; i < alone.positions.size(); ++i) {
            // Bytes are compared because == would take 0 and -0 as equal, and a tolerance would
            // hide a move made in another order.
            EXPECT_EQ(std::memcmp(&queued.positions[i], &alone.positions[i], sizeof(glm::vec3)), 0)
                << "walker " << i << " at " << queued.positions[i].x << ", " << queued.positions[i].y << ", "
                << queued.positions[i].z << " instead of " << alone.positions[i].x << ", " << alone.positions[i].y
                << ", " << alone.positions[i].z;
            EXPECT_EQ(queued.grounded[i], alone.grounded[i]) << "walker " << i;
        }
        if (threads > 1) {
            // More than 145 batches over 150 steps; the slack leaves room for a few steps that
            // spread nothing.
            EXPECT_GT(queued.batchesInIslands, static_cast<std::uint64_t>(kSteps - 5))
                << "spread over the threads, not made one by one";
        }
    }
}

/// Queues one move for `cc` each step and notes where its object was meanwhile.
struct Mover : host::Component {
    CharacterController* cc = nullptr;
    std::vector<glm::vec3> moves;  // queued in turn, all in one step
    glm::vec3 beforeQueue{0.0f};
    glm::vec3 afterQueue{0.0f};
    void onPhysicsStep() override {
        beforeQueue = cc->object().transform().position();
        for (const glm::vec3 m : moves) cc->queueMove(m);
        afterQueue = cc->object().transform().position();
    }
};

/// Notes where `watched` stands when its own onPhysicsStep comes, after the mover's.
struct Onlooker : host::Component {
    const SceneObject* watched = nullptr;
    glm::vec3 seen{0.0f};
    void onPhysicsStep() override { seen = watched->transform().position(); }
};

struct Pier {
    Harness h;
    CharacterController* cc = nullptr;
    Pier() {
        box(h, "Floor", glm::vec3(0.0f, -0.5f, 0.0f), glm::vec3(20.0f, 1.0f, 20.0f));
        cc = &object(h, "Walker", glm::vec3(0.0f)).addComponent<CharacterController>();
        // Settles the controller on the floor, so tests start at rest and grounded. A second Pier
        // settles the same way, which lets two of them be compared exactly.
        for (int i = 0; i < 5; ++i) (void)cc->move(glm::vec3(0.0f, -0.2f, 0.0f));
    }
    [[nodiscard]] glm::vec3 at() const { return cc->object().transform().position(); }
};

TEST(CharacterQueue, AQueuedMoveIsMadeAfterEveryStepCallAndAtOnceOutsideAStep) {
    Pier p;
    auto& mover = object(p.h, "Mover", glm::vec3(0.0f)).addComponent<Mover>([&](Mover& m) {
        m.cc = p.cc;
        m.moves = {glm::vec3(0.1f, -0.01f, 0.0f)};
    });
    // Added after the mover, so its call sees the world once the move is queued but before the
    // step ends.
    auto& onlooker = object(p.h, "Onlooker", glm::vec3(0.0f)).addComponent<Onlooker>([&](Onlooker& o) {
        o.watched = &p.cc->object();
    });
    const glm::vec3 start = p.at();
    stepPhysics(p.h, 1);
    EXPECT_EQ(mover.afterQueue, mover.beforeQueue) << "queueing does not move it yet";
    EXPECT_EQ(onlooker.seen, start) << "nor before the step's last call";
    EXPECT_NEAR(p.at().x, start.x + 0.1f, 1e-5f) << "made once the calls are done";
    EXPECT_TRUE(p.cc->isGrounded());

    mover.moves.clear();
    const glm::vec3 before = p.at();
    p.cc->queueMove(glm::vec3(0.0f, -0.01f, 0.2f));
    EXPECT_NEAR(p.at().z, before.z + 0.2f, 1e-5f) << "outside a step it is a move made at once";
}

TEST(CharacterQueue, TwoMovesQueuedInOneStepAreMadeInTurn) {
    const std::vector<glm::vec3> moves = {glm::vec3(0.3f, -0.01f, 0.0f), glm::vec3(0.0f, -0.01f, 0.4f)};
    Pier queued;
    object(queued.h, "Mover", glm::vec3(0.0f)).addComponent<Mover>([&](Mover& m) {
        m.cc = queued.cc;
        m.moves = moves;
    });
    stepPhysics(queued.h, 1);

    Pier once;
    for (const glm::vec3 m : moves) (void)once.cc->move(m);
    EXPECT_EQ(queued.at(), once.at()) << "the second starts where the first ended";
}

TEST(CharacterQueue, ACharacterSwitchedOffInTheStepDropsItsQueuedMove) {
    Pier p;
    object(p.h, "Mover", glm::vec3(0.0f)).addComponent<Mover>([&](Mover& m) {
        m.cc = p.cc;
        m.moves = {glm::vec3(0.5f, -0.01f, 0.0f)};
    });
    // Runs after the mover, so the move is already queued when its controller leaves the world.
    struct SwitchOff : host::Component {
        SceneObject* target = nullptr;
        void onPhysicsStep() override { target->setActive(false); }
    };
    auto& off = object(p.h, "SwitchOff", glm::vec3(0.0f)).addComponent<SwitchOff>([&](SwitchOff& s) {
        s.target = &p.cc->object();
    });
    const glm::vec3 start = p.at();
    stepPhysics(p.h, 1);
    EXPECT_EQ(p.at(), start) << "gone from the world, its move with it";

    // Must come before the next step, or that step would switch the walker off again.
    off.setEnabled(false);
    p.cc->object().setActive(true);
    stepPhysics(p.h, 1);
    // 0.5 and not 1.0: the dropped move is not made up for later.
    EXPECT_NEAR(p.at().x, start.x + 0.5f, 1e-5f) << "back, it moves again";
}

TEST(CharacterQueue, AQueuedMoveThatIsNotANumberIsLoggedAndIgnored) {
    Pier p;
    object(p.h, "Mover", glm::vec3(0.0f)).addComponent<Mover>([&](Mover& m) {
        m.cc = p.cc;
        m.moves = {glm::vec3(0.0f, std::nanf(""), 0.0f)};
    });
    const glm::vec3 start = p.at();
    stepPhysics(p.h, 3);
    EXPECT_EQ(p.at(), start);
    // Three steps queue the bad move three times, yet one line is logged.
    EXPECT_EQ(p.h.loggedCount("CharacterController on /Walker: move (0, nan, 0) is not a number; ignored"), 1);
}

}  // namespace
