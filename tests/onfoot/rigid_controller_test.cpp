// The on-foot walker: fall damage, grounding by contact normals, jump pads and the crouch
// camera from contacts and calls made here; walking, running, jumping, slopes and falls
// through the physics world.

#include "onfoot/rigid_controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "host/physics/collider.h"
#include "host/physics/contact.h"
#include "host/physics/rigid_body.h"
#include "host/audio/audio_source.h"
#include "host/reflect/type_info.h"
#include "support/game_harness.h"

namespace {

using game::RigidController;
using host::SceneObject;
using host::testing::Harness;

// Most tests pass 0.02, one physics step to a frame. The crouch camera tests pass 0.05 to get
// larger steps per frame that are easy to follow by hand.
host::testing::HarnessOptions frames(float seconds) {
    host::testing::HarnessOptions o = testsupport::gameOptions();
    o.frameDelta = seconds;
    return o;
}

// Whatever would take the player's damage: records the "PlayerDamage" messages.
struct DamageLog : host::Component {
    // One entry per message, in order of arrival, so its size also counts how often the player was
    // hurt.
    std::vector<float> received;
    void PlayerDamage(float damage) { received.push_back(damage); }
    // Messages find their receiver by name, so the method has to be registered under exactly
    // "PlayerDamage"; otherwise the list would stay empty and the tests for harmless landings
    // would prove nothing.
    static void describe(host::TypeBuilder<DamageLog>& t) { t.operation("PlayerDamage", &DamageLog::PlayerDamage); }
};

// The player: a capsule body with the walker, a first-person camera under it at `cameraHeight`,
// and the damage recorder. `ground` runs first, so its colliders come before the player's.
struct Player {
    // `at` is the centre of the capsule. With a height of 2, the default y of 1 puts its bottom at
    // y = 0, the top face of `floorCollider`.
    explicit Player(host::testing::HarnessOptions options = frames(0.02f), glm::vec3 at = {0.0f, 1.0f, 0.0f},
                    float cameraHeight = 0.5f, const std::function<void(Harness&)>& ground = {})
        : h(std::move(options)) {
        if (ground) ground(h);
        host::Runtime& rt = h.runtime();
        SceneObject& p = rt.createObject("Player");
        p.setTag("Player");
        p.transform().setPosition(at);
        // A child of the player, so `cameraHeight` is measured from the player's centre and does
        // not change when the player moves.
        SceneObject& cam = rt.createObject("Camera", &p);
        cam.setTag("MainCamera");
        cam.transform().setLocalPosition({0.0f, cameraHeight, 0.0f});
        body = &p.addComponent<host::RigidBody>();
        p.addComponent<host::CapsuleCollider>([](host::CapsuleCollider& c) {
            c.radius = 0.5f;
            c.height = 2.0f;
        });
        walker = &p.addComponent<RigidController>();
        damage = &p.addComponent<DamageLog>();
        player = &p;
        camera = &cam;
    }

    [[nodiscard]] glm::vec3 position() const { return player->transform().position(); }
    // Local height, so that walking, jumping or falling does not show up in the crouch checks.
    [[nodiscard]] float cameraHeight() const { return camera->transform().localPosition().y; }

    // Initialised first because the constructor creates every object in its runtime. The pointers
    // below refer into that world and own nothing.
    Harness h;
    SceneObject* player = nullptr;
    SceneObject* camera = nullptr;
    host::RigidBody* body = nullptr;
    RigidController* walker = nullptr;
    DamageLog* damage = nullptr;
};

// The box is 1 thick and centred at y = -0.5, which puts its top face at y = 0. The returned
// collider belongs to the floor object and is valid as long as the harness is.
host::Collider& floorCollider(Harness& h) {
    SceneObject& f = h.runtime().createObject("Floor");
    f.transform().setPosition({0.0f, -0.5f, 0.0f});
    return f.addComponent<host::BoxCollider>([](host::BoxCollider& c) { c.size = {200.0f, 1.0f, 200.0f}; });
}

// Builds one contact point for each normal, all at the origin. Normals point from the other
// surface towards the player, so a floor gives (0, 1, 0). An empty velocity means no impact.
host::Contact contactWith(host::Collider& other, glm::vec3 relativeVelocity, std::vector<glm::vec3> normals) {
    host::Contact c;
    c.other = &other;
    c.relativeVelocity = relativeVelocity;
    for (glm::vec3 n : normals) c.points.push_back({glm::vec3(0.0f), n, 0.0f});
    return c;
}

// ---- landing and contacts, reported by the test ----

struct LandingCase {
    // A `damage` of 0 stands for no message and no log line at all, not for a message carrying 0.
    const char* name;
    glm::vec3 relativeVelocity;
    int multiplier;
    bool alreadyGrounded;
    float damage;  // 0: none
};

class RigidControllerLanding : public ::testing::TestWithParam<LandingCase> {};

TEST_P(RigidControllerLanding, HardLandingsAreLoggedAndSentAsPlayerDamage) {
    const LandingCase c = GetParam();
    Player p;
    p.walker->fallDamageMultiplier = c.multiplier;
    p.walker->grounded = c.alreadyGrounded;
    // No frame is run after this, so the floor never touches the player through the physics world
    // and the call below makes the only contact.
    host::Collider& floor = floorCollider(p.h);
    // `grounded` has to be set before this call, because the fall check depends on whether the
    // player already stood on something.
    p.walker->onContactBegin(contactWith(floor, c.relativeVelocity, {{0.0f, 1.0f, 0.0f}}));
    if (c.damage == 0.0f) {
        EXPECT_TRUE(p.damage->received.empty());
        // `rfind` with position 0 matches only at the start of the line, so this looks for lines
        // beginning with "FallDamage".
        for (const std::string& line : p.h.log()) EXPECT_EQ(line.rfind("FallDamage", 0), std::string::npos) << line;
        return;
    }
    ASSERT_EQ(p.damage->received.size(), 1u);
    EXPECT_FLOAT_EQ(p.damage->received[0], c.damage);
    char expected[32];
    // `%g` drops trailing zeros, giving "FallDamage50" for 50 and "FallDamage41" for 41.
    std::snprintf(expected, sizeof expected, "FallDamage%g", c.damage);
    EXPECT_TRUE(p.h.logged(expected)) << expected;
}

// Damage is the length of the relative velocity times the multiplier, and only lengths above 20
// count. (15, -20, 0) has length 25 and deals 50 at multiplier 2; 20.5 deals 41, so nothing is
// rounded to whole numbers and the 20 is not subtracted. The last row hits at 40, but the player
// is already grounded, so it is not a landing.
INSTANTIATE_TEST_SUITE_P(
    Table, RigidControllerLanding,
    ::testing::Values(LandingCase{"TwentyIsHarmless", {0.0f, -20.0f, 0.0f}, 2, false, 0.0f},
                      LandingCase{"TwentyFiveDealsFifty", {0.0f, -25.0f, 0.0f}, 2, false, 50.0f},
                      LandingCase{"AllAxesCount", {15.0f, -20.0f, 0.0f}, 2, false, 50.0f},
                      LandingCase{"DesignerMultiplier", {0.0f, -25.0f, 0.0f}, 3, false, 75.0f},
                      LandingCase{"FractionalDamage", {0.0f, -20.5f, 0.0f}, 2, false, 41.0f},
                      LandingCase{"NotCheckedWhileGrounded", {0.0f, 0.0f, 40.0f}, 2, true, 0.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RigidController, OnlyContactsLessThanFortyFiveDegreesFromUpGround) {
    struct Case {
        float degreesFromUp;
        bool grounds;
    };
    // 44.5 and 45.5 enclose the limit without resting on how exactly 45 degrees rounds. 90 stands
    // for a wall and 180 for a ceiling.
    for (const Case c : {Case{0.0f, true}, Case{30.0f, true}, Case{44.5f, true}, Case{45.5f, false},
                         Case{90.0f, false}, Case{180.0f, false}}) {
        // A new player for each angle, since `grounded` left true by one case would decide the
        // next.
        Player p;
        const float a = glm::radians(c.degreesFromUp);
        p.walker->onContactStay(contactWith(floorCollider(p.h), {}, {{std::sin(a), std::cos(a), 0.0f}}));
        EXPECT_EQ(p.walker->grounded, c.grounds) << c.degreesFromUp << " degrees";
    }
    Player p;
    // The wall point comes first, so a check that looked at the first point alone would miss the
    // ground.
    p.walker->onContactStay(contactWith(floorCollider(p.h), {}, {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}}));
    EXPECT_TRUE(p.walker->grounded) << "any walkable point of a contact grounds";
}

// The pad's value is added and does not replace the velocity: z goes from 3 to 3 + 5 = 8, while x
// and y keep what they had. The message goes out by name, so the method has to stay registered
// under "HitJumpPad".
TEST(RigidController, JumpPadsAddToTheWorldForwardVelocity) {
    Player p;
    p.body->setVelocity({1.0f, 2.0f, 3.0f});
    EXPECT_EQ(p.h.runtime().sendToObject(*p.player, "HitJumpPad", 5.0f), 1) << "pads call it by name";
    const glm::vec3 v = p.body->velocity();
    EXPECT_FLOAT_EQ(v.x, 1.0f);
    EXPECT_FLOAT_EQ(v.y, 2.0f);
    EXPECT_FLOAT_EQ(v.z, 8.0f);
}

// The launch speed is sqrt(2 * height * gravity). The defaults of 2 and 20 give sqrt(80), about
// 8.94; 5 and 10 give sqrt(100) = 10. Changed fields take effect on the next call.
TEST(RigidController, JumpSpeedReachesTheJumpHeightUnderItsGravity) {
    Player p;
    EXPECT_FLOAT_EQ(p.walker->CalculateJumpVerticalSpeed(), std::sqrt(80.0f));
    p.walker->jumpHeight = 5.0f;
    p.walker->gravity = 10.0f;
    EXPECT_FLOAT_EQ(p.walker->CalculateJumpVerticalSpeed(), 10.0f);
}

// ---- the crouch camera ----

TEST(RigidController, CameraGlidesBetweenStandingAndCrouchedHeights) {
    Player p(frames(0.05f), {0.0f, 1.0f, 0.0f}, /*cameraHeight=*/1.0f);
    host::Input& controls = p.h.runtime().input();
    // The first frame already corrects a camera outside the range: 1.0 goes straight to 0.5
    // without gliding.
    p.h.step();
    EXPECT_FLOAT_EQ(p.cameraHeight(), 0.5f) << "a camera above standing height is set to it";

    // 3 units per second: 0.15 a frame at 0.05 s, stopping at -0.2 and 0.5.
    controls.setButton("Crouch", true);
    // The fifth frame would reach -0.25 and is held at -0.2. The repeated last value checks that
    // the camera then rests there and does not swing back.
    for (const float expected : {0.35f, 0.2f, 0.05f, -0.1f, -0.2f, -0.2f}) {
        p.h.step();
        EXPECT_NEAR(p.cameraHeight(), expected, 1e-5f) << "crouching";
    }
    controls.setButton("Crouch", false);
    // The way up starts from exactly -0.2, so the values differ from those on the way down; 0.4 +
    // 0.15 would overshoot and is held at 0.5.
    for (const float expected : {-0.05f, 0.1f, 0.25f, 0.4f, 0.5f, 0.5f}) {
        p.h.step();
        EXPECT_NEAR(p.cameraHeight(), expected, 1e-5f) << "standing up";
    }
}

// Being lifted to the limit does not use up the frame: with crouch released, the same frame also
// adds its 0.15 of rise.
TEST(RigidController, CameraBelowCrouchedHeightIsLiftedToItThenRises) {
    Player p(frames(0.05f), {0.0f, 1.0f, 0.0f}, /*cameraHeight=*/-1.0f);
    p.h.step();
    EXPECT_NEAR(p.cameraHeight(), -0.05f, 1e-5f) << "set to -0.2, then one frame of rising";
}

TEST(RigidController, MissingBodyOrCameraIsHarmless) {
    Harness h(frames(0.02f));
    SceneObject& lone = h.runtime().createObject("Lone");
    RigidController& walker = lone.addComponent<RigidController>();
    // The warning is expected as soon as the component is added, before any frame has run.
    EXPECT_TRUE(h.logged("RigidController on /Lone has no RigidBody; the player does not move"));
    // Every kind of input is held and the public calls are made directly, so each path that would
    // use a body or a camera is reached without one.
    h.runtime().input().setAxis("Vertical", 1.0f);
    h.runtime().input().setButton("Crouch", true);
    h.runtime().input().setButton("Jump", true);
    h.step(10);
    walker.HitJumpPad(4.0f);
    walker.Accelerate(1.0f, 1.0f);
    EXPECT_FALSE(walker.grounded);
    EXPECT_EQ(lone.transform().position(), glm::vec3(0.0f));
}

// ---- through the physics world ----

// A flat floor under the player's feet (the capsule's bottom rests on y = 0).
void flatFloor(Harness& h) { floorCollider(h); }

// A player standing on the floor, settled until its contacts report it grounded.
struct Standing : Player {
    // The base constructor builds the whole world but runs no frame, so `configure` changes the
    // walker before its first physics step. The 0.1 s afterwards is five steps for the floor
    // contact to ground the player.
    explicit Standing(const std::function<void(RigidController&)>& configure = {})
        : Player(frames(0.02f), {0.0f, 1.0f, 0.0f}, 0.5f, flatFloor) {
        if (configure) configure(*walker);
        h.stepSeconds(0.1);
    }
    [[nodiscard]] glm::vec3 groundVelocity() const {
        const glm::vec3 v = body->velocity();
        return {v.x, 0.0f, v.z};
    }
};

// `run` and `crouch` are buttons and `keyW` is the W key, each set apart from the axes. `velocity`
// is in world space, so a turned player has its expected direction turned too.
struct MoveCase {
    const char* name;
    float horizontal, vertical;
    bool run, keyW, crouch;
    float yawDegrees;
    glm::vec3 velocity;  // where the ground velocity settles
};

class RigidControllerMoves : public ::testing::TestWithParam<MoveCase> {};

TEST_P(RigidControllerMoves, HeldInputSettlesTheGroundVelocity) {
    const MoveCase c = GetParam();
    Standing p;
    // Turned only after settling, so the walker has to take its direction from the current
    // rotation and not from the one it started with.
    p.player->transform().setRotation(host::eulerDegrees({0.0f, c.yawDegrees, 0.0f}));
    host::Input& controls = p.h.runtime().input();
    controls.setAxis("Horizontal", c.horizontal);
    controls.setAxis("Vertical", c.vertical);
    controls.setButton("Run", c.run);
    controls.setKey("w", c.keyW);
    controls.setButton("Crouch", c.crouch);
    // Fifty physics steps, long enough for the velocity to settle. Even at 20 units per second the
    // player stays well inside the floor's half width of 100.
    p.h.stepSeconds(1.0);
    const glm::vec3 v = p.groundVelocity();
    // Floor friction takes about 0.1 off between the walker's step and the report.
    EXPECT_NEAR(v.x, c.velocity.x, 0.15f);
    EXPECT_NEAR(v.z, c.velocity.z, 0.15f);
    EXPECT_NEAR(p.position().y, 1.0f, 0.02f) << "stays on the floor";
    EXPECT_TRUE(p.damage->received.empty()) << "moving over flat ground never hurts";
}

// With both axes at full, each is scaled by 0.7071, so both components are about 5.66 and the
// speed along the diagonal is still 8.
constexpr float kDiagonal = 0.7071f * 8.0f;

// The defaults show here as 8 for walking, 20 for running and 2 for crouching. Half a push gives
// 0.5 * 8 = 4. A yaw of 90 degrees turns the player's forward from +z to +x. Run changes nothing
// when going backwards, and crouch wins when both are held.
INSTANTIATE_TEST_SUITE_P(
    Table, RigidControllerMoves,
    ::testing::Values(MoveCase{"Standing", 0, 0, false, false, false, 0, {0, 0, 0}},
                      MoveCase{"Walk", 0, 1, false, false, false, 0, {0, 0, 8}},
                      MoveCase{"WalkBack", 0, -1, false, false, false, 0, {0, 0, -8}},
                      MoveCase{"Diagonal", 1, 1, false, false, false, 0, {kDiagonal, 0, kDiagonal}},
                      MoveCase{"HalfStick", 0.5f, 0, false, false, false, 0, {4, 0, 0}},
                      MoveCase{"TurnedPlayerWalksItsOwnForward", 0, 1, false, false, false, 90, {8, 0, 0}},
                      MoveCase{"RunWithW", 0, 1, true, true, false, 0, {0, 0, 20}},
                      MoveCase{"RunHeldWithAStickForward", 0, 1, true, false, false, 0, {0, 0, 20}},
                      MoveCase{"RunHeldWalkingBackWalks", 0, -1, true, false, false, 0, {0, 0, -8}},
                      MoveCase{"Crouch", 0, 1, false, false, true, 0, {0, 0, 2}},
                      MoveCase{"CrouchBeatsRun", 0, 1, true, true, true, 0, {0, 0, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

// Keys push the axes all the way, so only a stick (a pad's, or the on-screen one) runs by a
// full push; a push short of full walks at its share of the walking speed.
TEST(RigidController, AFullStickPushRunsButAFullKeyPushWalks) {
    struct Case {
        const char* what;
        host::InputDevice device;
        float vertical;
        float speed;
    };
    const std::vector<Case> cases = {
        {"W on the keyboard", host::InputDevice::KeyboardMouse, 1.0f, 8.0f},
        {"a pad's stick all the way", host::InputDevice::Gamepad, 1.0f, 20.0f},
        {"the on-screen stick all the way", host::InputDevice::Touch, 1.0f, 20.0f},
        {"a pad's stick half way", host::InputDevice::Gamepad, 0.5f, 4.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each case, because the last device, the axes and the velocity would
        // otherwise carry over.
        Standing p;
        host::Input& controls = p.h.runtime().input();
        // Run is never pressed here, so the first two cases differ only in the device that was
        // used last.
        controls.setLastDevice(c.device);
        controls.setAxis("Vertical", c.vertical);
        p.h.stepSeconds(1.0);
        EXPECT_NEAR(p.groundVelocity().z, c.speed, 0.15f);
    }
}

// Three steps at a limit of 1 can add no more than 3, although the target is 8. The tolerance of
// 0.3 leaves about 0.1 of friction for each step. The second check shows that the limit delays the
// walking speed but does not lower it.
TEST(RigidController, VelocityChangeIsLimitedPerPhysicsStep) {
    Standing p([](RigidController& w) { w.maxVelocityChange = 1.0f; });
    p.h.runtime().input().setAxis("Vertical", 1.0f);
    p.h.step(3);
    EXPECT_NEAR(p.groundVelocity().z, 3.0f, 0.3f) << "at most 1 unit per second per step, less friction";
    p.h.stepSeconds(1.0);
    EXPECT_NEAR(p.groundVelocity().z, 8.0f, 0.15f);
}

// `rise` is the highest point above the resting height: the jump height itself, or 0 where jumping
// is not allowed.
struct JumpCase {
    const char* name;
    bool canJump;
    float jumpHeight;
    float rise;
};

class RigidControllerJumps : public ::testing::TestWithParam<JumpCase> {};

TEST_P(RigidControllerJumps, HeldJumpLaunchesToTheJumpHeight) {
    const JumpCase c = GetParam();
    Standing p([&](RigidController& w) {
        w.canJump = c.canJump;
        w.jumpHeight = c.jumpHeight;
    });
    p.h.runtime().input().setButton("Jump", true);
    float top = 0.0f;
    // 40 frames are 0.8 s. The default jump leaves at about 8.94 and peaks after 8.94 / 20 = 0.45
    // s, well inside the loop. The low jump lands and leaves again within that time, which does
    // not matter because only the highest point is kept.
    for (int i = 0; i < 40; ++i) {
        p.h.step();
        top = std::max(top, p.position().y - 1.0f);
    }
    // Fixed steps of 0.02 s land a little short of the exact peak.
    EXPECT_NEAR(top, c.rise, 0.15f);
}

INSTANTIATE_TEST_SUITE_P(Table, RigidControllerJumps,
                         ::testing::Values(JumpCase{"Default", true, 2.0f, 2.0f}, JumpCase{"Low", true, 0.5f, 0.5f},
                                           JumpCase{"NotAllowed", false, 2.0f, 0.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RigidController, HeldJumpRelaunchesOnEveryLandingWithoutDamage) {
    Standing p;
    p.h.runtime().input().setButton("Jump", true);
    int launches = 0;
    bool rising = false;
    for (int i = 0; i < 150; ++i) {  // 3 s; one jump lasts about 0.9 s
        const float before = p.position().y;
        p.h.step();
        // The small threshold keeps tiny corrections while resting on the floor from counting as a
        // rise. A launch is then a change from not rising to rising, so each jump counts once.
        const bool nowRising = p.position().y > before + 1e-3f;
        if (nowRising && !rising) ++launches;
        rising = nowRising;
    }
    // At about 0.9 s per jump, launches fall near 0, 0.9, 1.8 and 2.7 s; asking for three leaves
    // room for the steps spent on the floor. The player comes down at about the 8.94 it left with,
    // below the harmful 20.
    EXPECT_GE(launches, 3) << "relaunched at each landing";
    EXPECT_TRUE(p.damage->received.empty()) << "landing at jump speed is harmless";
}

TEST(RigidController, InTheAirOwnGravityPullsAndInputSteersWeakly) {
    Player p(frames(0.02f), {0.0f, 100.0f, 0.0f});
    p.h.runtime().input().setAxis("Vertical", 1.0f);
    p.h.runtime().input().setAxis("Horizontal", -1.0f);
    p.h.step(25);  // 25 physics steps, 0.5 s
    const glm::vec3 v = p.body->velocity();
    EXPECT_NEAR(v.y, -20.0f * 0.5f, 1e-3f) << "20 units per second squared, the world's gravity switched off";
    EXPECT_NEAR(v.z, 0.1f * 25.0f, 1e-3f) << "0.1 per step, no diagonal factor";
    EXPECT_NEAR(v.x, -0.1f * 25.0f, 1e-3f);
}

// A drop of h ends at sqrt(2 * 20 * h), so the harmful speed of 20 belongs to a drop of 10.
// Dropping 9 ends near 18.97 and is harmless, 15 near 24.5 for about 49 damage at multiplier 2,
// and 30 near 34.6 for about 104 at multiplier 3.
struct FallCase {
    const char* name;
    float dropHeight;  // of the capsule's bottom above the floor
    int multiplier;
    bool damaged;
};

class RigidControllerFalls : public ::testing::TestWithParam<FallCase> {};

TEST_P(RigidControllerFalls, FallsOfMoreThanTenUnitsHurtByImpactSpeed) {
    const FallCase c = GetParam();
    Player p(frames(0.02f), {0.0f, 1.0f + c.dropHeight, 0.0f}, 0.5f, flatFloor);
    p.walker->fallDamageMultiplier = c.multiplier;
    // The longest drop, 30 units, takes about 1.73 s. The rest of the time the player lies on the
    // floor, which must not send damage again.
    p.h.stepSeconds(3.0);
    EXPECT_NEAR(p.position().y, 1.0f, 0.02f) << "landed";
    if (!c.damaged) {
        EXPECT_TRUE(p.damage->received.empty());
        return;
    }
    ASSERT_EQ(p.damage->received.size(), 1u) << "one landing, one damage";
    const float impact = std::sqrt(2.0f * 20.0f * c.dropHeight);
    // Speed grows by 20 * 0.02 = 0.4 in one physics step, so the impact may be off by that much;
    // 0.5 covers it before the multiplier.
    EXPECT_NEAR(p.damage->received[0], impact * c.multiplier, 0.5f * c.multiplier) << "within one step of speed";
    std::string fallLine;
    for (const std::string& line : p.h.log())
        if (line.rfind("FallDamage", 0) == 0) fallLine = line;
    // "FallDamage" has 10 characters, so the number starts at index 10. The tolerance allows for
    // digits lost when the value is written as text.
    EXPECT_NEAR(std::stof(fallLine.substr(10)), p.damage->received[0], 1e-3f) << fallLine;
}

INSTANTIATE_TEST_SUITE_P(Table, RigidControllerFalls,
                         ::testing::Values(FallCase{"Short", 5.0f, 2, false}, FallCase{"JustUnderTen", 9.0f, 2, false},
                                           FallCase{"Fifteen", 15.0f, 2, true}, FallCase{"Thirty", 30.0f, 3, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A ramp tilted about z, its top face through the origin, with the player resting on it.
void ramp(Harness& h, float degrees) {
    SceneObject& r = h.runtime().createObject("Ramp");
    const float a = glm::radians(degrees);
    r.transform().setRotation(host::eulerDegrees({0.0f, 0.0f, degrees}));
    r.transform().setPosition({0.5f * std::sin(a), -0.5f * std::cos(a), 0.0f});
    r.addComponent<host::BoxCollider>([](host::BoxCollider& c) { c.size = {200.0f, 1.0f, 200.0f}; });
}

TEST(RigidController, GroundSteeperThanThirtyDegreesUnderTheProbeSlidesThePlayerOff) {
    struct Case {
        float degrees;
        bool slides;
    };
    // All four angles are below the 45 degrees that a contact normal may have and still ground the
    // player, so sliding here comes from the separate 30 degree limit, which 28 and 31 enclose.
    for (const Case c : {Case{20.0f, false}, Case{28.0f, false}, Case{31.0f, true}, Case{32.0f, true}}) {
        const float a = glm::radians(c.degrees);
        // The capsule touches the ramp with its lower cap: its centre is this far above the surface.
        const float clearance = 0.5f / std::cos(a) + 0.5f;
        Player p(frames(0.02f), {0.0f, clearance, 0.0f}, 0.5f, [&](Harness& h) { ramp(h, c.degrees); });
        p.h.stepSeconds(2.0);
        // The gap between the two bounds tells a slide from a little creep: a player that holds
        // may drift by less than 1 in 2 s, one that slides has gone more than 3.
        const float downhill = -p.position().x;
        if (c.slides)
            EXPECT_GT(downhill, 3.0f) << c.degrees << " degrees";
        else
            EXPECT_LT(downhill, 1.0f) << c.degrees << " degrees";
    }
}

// Floor first, then the wall: the floor's report of a step comes before the wall's.
void floorAndWall(Harness& h) {
    floorCollider(h);
    SceneObject& w = h.runtime().createObject("Wall");
    w.transform().setPosition({0.0f, 1.0f, 6.0f});
    w.addComponent<host::BoxCollider>([](host::BoxCollider& c) { c.size = {20.0f, 2.0f, 1.0f}; });
}

TEST(RigidController, RunningIntoAWallWhileGroundedIsNoFall) {
    Player p(frames(0.02f), {0.0f, 1.0f, 0.0f}, 0.5f, floorAndWall);
    p.h.stepSeconds(0.1);
    // Set by hand so the player counts as grounded when the push comes, whatever the last settling
    // step left behind.
    p.walker->grounded = true;
    p.h.runtime().input().setAxis("Vertical", 1.0f);
    p.h.runtime().input().setButton("Run", true);
    p.h.runtime().input().setKey("w", true);
    p.walker->HitJumpPad(30.0f);  // towards the wall at far more than a harmful speed
    p.h.stepSeconds(0.5);
    // The capsule's radius of 0.5 should stop its centre near z = 5; a centre past 5.5 would mean
    // it had entered the wall.
    EXPECT_LT(p.position().z, 5.5f) << "stopped by the wall";
    EXPECT_TRUE(p.damage->received.empty());
}

// ---- as a scene file writes the player ----

constexpr const char* kPier = R"({"objects": [
  {"name": "Pier", "tag": "Wood", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [100, 1, 100]}]},
  {"name": "Player", "tag": "Player", "position": [0, 1, 0], "components": [
     {"type": "RigidController", "crouchSpeed": 1, "walkSpeed": 5, "runSpeed": 9, "fallDamageMultiplier": 4,
      "inAirControl": 0.2, "gravity": 30, "maxVelocityChange": 8, "canJump": false, "jumpHeight": 1, "grounded": false},
     {"type": "RigidBody", "mass": 70},
     {"type": "CapsuleCollider"},
     {"type": "AudioSource"},
     {"type": "FootStepsRigidbody", "concrete": ["steps/c.wav"], "wood": ["steps/w.wav"], "dirt": [], "metal": [],
      "audioStepLengthWalk": 0.5, "audioStepLengthRun": 0.3, "walkSpeed": 5, "runSpeed": 12}]},
  {"name": "Eyes", "tag": "MainCamera", "position": [0, 2, 0]}
]})";

TEST(OnFootScene, ScenePlayerWalksWithItsDesignerValues) {
    Harness h(frames(0.02f));
    h.writeContent("scenes/Pier.json", kPier);
    ASSERT_TRUE(h.loadScene("Pier")) << (h.log().empty() ? "" : h.log().back());
    SceneObject* player = h.runtime().find("/Player");
    ASSERT_NE(player, nullptr);
    // Read before any frame has run. The camera has no parent here, so its local height is its
    // world height, brought from 2 to 0.5 while loading.
    EXPECT_FLOAT_EQ(h.runtime().find("/Eyes")->transform().localPosition().y, 0.5f)
        << "the camera listed after the player is found and brought to standing height";

    h.stepSeconds(0.1);
    h.runtime().input().setAxis("Vertical", 1.0f);
    // Held for the whole walk, so the height check below fails if `canJump` false is not
    // respected.
    h.runtime().input().setButton("Jump", true);
    h.stepSeconds(1.0);
    const auto* body = player->getComponent<host::RigidBody>();
    EXPECT_NEAR(body->velocity().z, 5.0f, 0.3f) << "walkSpeed 5 (not 8), less friction under gravity 30";
    EXPECT_NEAR(player->transform().position().y, 1.0f, 0.02f) << "jumping switched off";
    const auto* source = player->getComponent<host::AudioSource>();
    // A speed of 5 lies below the default walking band, which starts above 6, so a sound also
    // shows that the footsteps took their `walkSpeed` from the scene.
    EXPECT_GT(source->playCount(), 0);
    // Each filled set has a single clip, so the random pick is certain and the name proves that
    // the pier's Wood tag was used.
    EXPECT_EQ(source->clip, "steps/w.wav");
}

}  // namespace
