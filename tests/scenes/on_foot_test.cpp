// The shipped on-foot levels as a player meets them: the walker moves and jumps under the named
// inputs, spent arrows are collected into the quiver, crocodiles strike the PLAYER bar down to
// the end of the match, and the HUD shows the player's bar on foot only.

#include <SDL.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "creatures/bow_script.h"
#include "host/audio/audio_source.h"
#include "host/physics/rigid_body.h"
#include "host/render/camera.h"
#include "host/ui/image.h"
#include "support/shipped_match.h"

namespace {

using host::SceneObject;

// These numbers are passed to start() and also appear spelled out in scene paths such as
// "/Levels/Level 5/Pick-ups", so changing one here means changing the paths in the tests below as
// well.
constexpr int kPier = 5;
constexpr int kPierAtNight = 6;

// An on-foot level with its briefing closed, the crocodiles taken off unless a test wants them.
struct OnFoot : testsupport::ShippedMatch {
    // The level has to be started before the walker is looked up, because "/Player" is searched
    // for in the running scene. Clearing comes last for the same reason: it asks the scene's
    // LevelManager which level is current.
    explicit OnFoot(int level = kPier, bool creatures = false) {
        start(level);
        key(SDLK_RETURN);  // closes the briefing
        walker = rt().find("/Player");
        if (!creatures) clearCreatures();
    }

    // Moves the creatures 400 units down instead of destroying them, so each group keeps its child
    // count and does not look like one whose animals have all been killed. A group that the scene
    // does not have comes back as null, and the loop condition then skips it.
    void clearCreatures() {
        SceneObject* animals = rt().find("/Levels/Level " + std::to_string(rt().findComponent<game::LevelManager>()->currentLevel()) + "/Animals");
        for (std::size_t i = 0; animals && i < animals->childCount(); ++i) animals->child(i)->transform().setPosition({0, -400, 0});
        SceneObject* wild = rt().find("/Levels/Level 5/Wildlife");
        for (std::size_t i = 0; wild && i < wild->childCount(); ++i) wild->child(i)->transform().setPosition({0, -400, 0});
    }

    // Presses a key, runs the match with it down, then releases it. The extra step at the end
    // gives the release a frame of its own, so the key is no longer held when the test takes its
    // next reading.
    void hold(SDL_Keycode sym, double seconds) {
        keys.handle(testsupport::keyEvent(sym, true), rt().input());
        h.stepSeconds(seconds);
        keys.handle(testsupport::keyEvent(sym, false), rt().input());
        h.step();
    }

    // The path must name an object that carries an Image, since both lookups are used unchecked. A
    // full bar reads 1.
    [[nodiscard]] float bar(const std::string& path) {
        return rt().find(path)->getComponent<host::Image>()->fillAmount();
    }

    [[nodiscard]] glm::vec3 at() const { return walker->transform().position(); }

    SceneObject* walker = nullptr;
};

TEST(OnFootLevels, TheWalkerStandsOnTheLevelsStartWithTheBowInHandAndTheBoatAway) {
    for (int level : {kPier, kPierAtNight}) {
        SCOPED_TRACE("level " + std::to_string(level));
        OnFoot m(level);
        ASSERT_NE(m.walker, nullptr);
        EXPECT_TRUE(m.walker->activeInHierarchy());
        EXPECT_FALSE(m.shown("/Boat"));
        EXPECT_FALSE(m.shown("/MainCamera")) << "one camera at a time: the chase camera is off";
        EXPECT_TRUE(m.shown("/Player/Eye/Hands/Bow"));
        const glm::vec3 start = m.rt().find("/Levels/Level " + std::to_string(level) + "/Start")->transform().position();
        // The distance is three-dimensional, so any difference in height between the walker and
        // the marker uses up part of the 0.6 as well.
        EXPECT_LT(glm::distance(m.at(), start), 0.6f) << "standing where the level starts";
    }
}

TEST(OnFootLevels, TheHudShowsThePlayersBarOnlyOnFoot) {
    struct Case {
        int level;
        bool onFoot;
    };
    // Levels 1 and 7 lie on either side of the two on-foot levels, so the switch is checked in
    // both directions. Each case starts a plain ShippedMatch, without the Return key that OnFoot
    // sends.
    for (const Case& c : std::vector<Case>{{1, false}, {kPier, true}, {kPierAtNight, true}, {7, false}}) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        testsupport::ShippedMatch m;
        m.start(c.level);
        m.h.step();
        EXPECT_EQ(m.shown("/Canvas/GamePlay/OnFoot/PlayerHealth"), c.onFoot);
        // The tag is read in the boat levels too, where the bar is hidden, so this line holds
        // whether or not the object is active.
        EXPECT_EQ(m.text("/Canvas/GamePlay/OnFoot/PlayerHealth/Tag"), "PLAYER");
        EXPECT_EQ(m.shown("/Canvas/GamePlay/BoatHealth"), !c.onFoot);
        EXPECT_EQ(m.shown("/Canvas/GamePlay/Throttle"), !c.onFoot);
        EXPECT_FALSE(m.shown("/Canvas/GamePlay/YachtHealth"));
        EXPECT_EQ(m.shown("/Canvas/GamePlay/FireButton"), !c.onFoot) << "the boat's fires on Space too";
        EXPECT_EQ(m.shown("/Canvas/GamePlay/OnFoot/FireButton"), c.onFoot) << "on foot Space jumps instead";
    }
}

TEST(OnFootLevels, WalkingAndJumpingThroughTheNamedInputsMoveTheWalker) {
    OnFoot m;
    // Lets the walker settle first, so that the starting position is not taken in mid-drop.
    m.h.stepSeconds(0.5);
    const glm::vec3 before = m.at();
    m.hold(SDLK_w, 1.0);
    EXPECT_GT(m.at().z - before.z, 3.0f) << "W walks along the pier";

    const float standing = m.at().y;
    // The peak is sampled after every frame, because a single reading at the end could catch the
    // walker already on the way down. Space stays pressed for all 30 frames, half a second at 60
    // frames a second.
    float highest = standing;
    m.keys.handle(testsupport::keyEvent(SDLK_SPACE, true), m.rt().input());
    for (int frame = 0; frame < 30; ++frame) {
        m.h.step();
        highest = std::max(highest, m.at().y);
    }
    m.keys.handle(testsupport::keyEvent(SDLK_SPACE, false), m.rt().input());
    EXPECT_GT(highest - standing, 0.8f) << "Space jumps";
    // The count is compared with a fixed 18 and not with an earlier reading, so a different number
    // of arrows in the shipped level has to be carried over here.
    EXPECT_EQ(m.rt().findComponent<game::BowScript>()->arrowCount, 18) << "and never shoots";
    m.h.stepSeconds(1.0);
    EXPECT_NEAR(m.at().y, standing, 0.1f) << "back on the planks";
}

TEST(OnFootLevels, TheMovingPlatformCarriesThePlayerStandingOnIt) {
    OnFoot m(kPierAtNight);
    SceneObject* platform = m.rt().find("/Levels/Level 6/Platform");
    ASSERT_NE(platform, nullptr);
    // Starts the walker a little above the platform. Position and offset are read only after the
    // half second that follows, so the drop onto the platform does not count as slip.
    m.walker->transform().setPosition(platform->transform().position() + glm::vec3(0.0f, 1.2f, 0.0f));
    m.h.stepSeconds(0.5);
    const glm::vec3 from = platform->transform().position();
    const glm::vec3 offset = m.at() - from;
    m.h.stepSeconds(2.0);
    const glm::vec3 moved = platform->transform().position() - from;
    // Without this check a platform at rest would pass the test, since a walker standing still on
    // it has no slip either.
    ASSERT_GT(glm::length(glm::vec2(moved.x, moved.z)), 1.0f) << "the platform is under way";
    // Slip is how far the walker has shifted relative to the platform. If the platform moves 2.0
    // along x and the walker 1.9, the slip is -0.1 and its length 0.1, within the 0.3 allowed.
    // Height is left out of both lengths.
    const glm::vec3 slip = m.at() - platform->transform().position() - offset;
    EXPECT_LT(glm::length(glm::vec2(slip.x, slip.z)), 0.3f) << "the player rides along";
}

TEST(OnFootLevels, ZoomNarrowsTheWalkersOwnView) {
    OnFoot m;
    const host::Camera* eye = m.rt().find("/Player/Eye")->getComponent<host::Camera>();
    ASSERT_NE(eye, nullptr);
    // A copy from before the first press; the later checks read the live value through the
    // pointer. Z works as a toggle, so the second press has to bring the view back to this width.
    const float wide = eye->fieldOfView;
    m.key(SDLK_z);
    m.h.stepSeconds(1.0);
    EXPECT_LT(eye->fieldOfView, wide - 10.0f) << "Z zooms the view the player sees through";
    m.key(SDLK_z);
    m.h.stepSeconds(2.0);
    EXPECT_NEAR(eye->fieldOfView, wide, 1.0f);
}

TEST(OnFootLevels, AnArrowStuckInThePierIsPickedUpIntoTheQuiver) {
    struct Case {
        const char* how;
        // Takes the match as a parameter because each case builds its own inside the loop, after
        // this table has been filled.
        std::function<void(OnFoot&)> press;
    };
    const std::vector<Case> cases = {
        {"E", [](OnFoot& m) { m.key(SDLK_e); }},
        {"pad X", [](OnFoot& m) { m.pad(SDL_CONTROLLER_BUTTON_X); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        OnFoot m;
        const game::BowScript* bow = m.rt().findComponent<game::BowScript>();
        const int arrows = bow->arrowCount;
        SceneObject* arrow = m.rt().find("/Levels/Level 5/Pick-ups/Arrow 1");
        m.walker->transform().setPosition(arrow->transform().position() + glm::vec3(0.0f, 1.0f, 0.0f));
        m.h.stepSeconds(0.3);
        EXPECT_EQ(bow->arrowCount, arrows) << "standing over it is not enough";
        c.press(m);
        m.h.step();
        EXPECT_EQ(bow->arrowCount, arrows + 1);
        // The arrow is looked up again by its path, as the pointer taken earlier must not be used
        // once the object has been removed.
        EXPECT_EQ(m.rt().find("/Levels/Level 5/Pick-ups/Arrow 1"), nullptr) << "the arrow is gone from the pier";
        EXPECT_NE(m.rt().find("/Levels/Level 5/Pick-ups/Arrow 2"), nullptr) << "and only that arrow";
    }
}

TEST(OnFootLevels, OnATouchScreenThePickUpButtonShowsWhileAnArrowIsInReach) {
    OnFoot m;
    m.rt().input().setLastDevice(host::InputDevice::Touch);
    // One frame has to run after the device changes before the button's visibility is checked, or
    // the check would see the state from before the change.
    m.h.step();
    EXPECT_FALSE(m.shown("/Canvas/GamePlay/OnFoot/PickUpButton")) << "no arrow in reach at the start";
    SceneObject* arrow = m.rt().find("/Levels/Level 5/Pick-ups/Arrow 2");
    m.walker->transform().setPosition(arrow->transform().position() + glm::vec3(0.0f, 1.0f, 0.0f));
    m.h.stepSeconds(0.2);
    ASSERT_TRUE(m.shown("/Canvas/GamePlay/OnFoot/PickUpButton"));
    const int arrows = m.rt().findComponent<game::BowScript>()->arrowCount;
    m.tap("/Canvas/GamePlay/OnFoot/PickUpButton");
    m.h.stepSeconds(0.2);
    EXPECT_EQ(m.rt().findComponent<game::BowScript>()->arrowCount, arrows + 1);
    EXPECT_FALSE(m.shown("/Canvas/GamePlay/OnFoot/PickUpButton")) << "nothing left in reach";
}

// Walking the planks sounds of wood, wading in the shallows of water.
TEST(OnFootLevels, FootstepsSoundOfTheSurfaceUnderFoot) {
    OnFoot m;
    const auto* steps = m.walker->getComponent<host::AudioSource>();
    // Puts the walker down at a spot, waits for it to settle, then walks for 90 frames and returns
    // the distinct clips its footsteps played.
    const auto walkAndListen = [&](glm::vec3 from) {
        m.walker->transform().setPosition(from);
        m.h.stepSeconds(0.5);
        std::set<std::string> heard;
        m.keys.handle(testsupport::keyEvent(SDLK_w, true), m.rt().input());
        // Counting starts from the current play count, so sounds made while settling are left out.
        for (int frame = 0, before = steps->playCount(); frame < 90; ++frame) {
            m.h.step();
            // The clip is read in the same frame as the count changes, before a later step can
            // replace it. The comma keeps both actions under the if.
            if (steps->playCount() != before) heard.insert(steps->clip), before = steps->playCount();
        }
        m.keys.handle(testsupport::keyEvent(SDLK_w, false), m.rt().input());
        m.h.step();
        return heard;
    };
    const auto onWood = walkAndListen({120.0f, 1.45f, -134.0f});
    // An empty set would let the loop below pass without checking a single clip.
    ASSERT_FALSE(onWood.empty());
    for (const std::string& clip : onWood) EXPECT_NE(clip.find("footstep_wood"), std::string::npos) << clip;
    const auto inWater = walkAndListen({100.0f, 0.85f, -134.0f});
    ASSERT_FALSE(inWater.empty());
    for (const std::string& clip : inWater) EXPECT_NE(clip.find("footstep_water"), std::string::npos) << clip;
}

// The red pad at night throws the player high; the landing costs a share of the bar, the
// lookout pad's gentler throw nothing.
TEST(OnFootLevels, AThrowFromTheHighPadLandsHardAndHurts) {
    struct Case {
        const char* pad;
        bool hurts;
    };
    for (const Case& c : std::vector<Case>{{"High Pad", true}, {"Lookout Pad", false}}) {
        SCOPED_TRACE(c.pad);
        OnFoot m(kPierAtNight);
        const std::string bar = "/Canvas/GamePlay/OnFoot/PlayerHealth";
        const glm::vec3 pad = m.rt().find(std::string("/Levels/Level 6/Jump Pads/") + c.pad)->transform().position();
        m.walker->transform().setPosition(pad + glm::vec3(0.0f, 1.0f, 0.0f));
        float highest = m.at().y;
        // Five seconds at 60 frames a second, which has to cover the whole flight and the landing,
        // since the bar is read only afterwards.
        for (int frame = 0; frame < 60 * 5; ++frame) {
            m.h.step();
            highest = std::max(highest, m.at().y);
        }
        // Height is measured from the pad, while the walker starts 1 unit above it. The gentler
        // pad must therefore lift it more than 2 units beyond its starting point to pass 3.
        EXPECT_GT(highest - pad.y, c.hurts ? 10.0f : 3.0f) << "thrown up";
        EXPECT_EQ(m.bar(bar) < 1.0f, c.hurts) << m.bar(bar);
        EXPECT_FALSE(m.h.logged("Game Over Fun")) << "a hard landing hurts, it does not kill";
    }
}

// A player who stands still: each run of a crocodile costs a tenth of the bar, never more at
// once, and the tenth strike loses the match.
TEST(OnFootLevels, EachCrocodileStrikeCostsATenthAndTheTenthEndsTheMatch) {
    OnFoot m(kPier, /*creatures=*/true);
    const std::string bar = "/Canvas/GamePlay/OnFoot/PlayerHealth";
    // Records the bar's value each time it changes, beginning with the full bar. Ten strikes give
    // eleven values: 1.0, 0.9 and so on down to 0.0.
    std::vector<float> seen{m.bar(bar)};
    // Gives up after 14400 frames, 240 seconds at 60 frames a second, so a match that never ends
    // fails the assertion below instead of hanging. The bar is read after each step and before the
    // log is tested again, so the frame that ends the match is recorded too.
    for (int frame = 0; frame < 60 * 240 && !m.h.logged("Game Over Fun"); ++frame) {
        m.h.step();
        const float now = m.bar(bar);
        if (now != seen.back()) seen.push_back(now);
    }
    ASSERT_TRUE(m.h.logged("Game Over Fun")) << "the crocodiles win against a player who does nothing";
    EXPECT_EQ(seen.size(), 11u) << "ten strikes from a full bar";
    // Two strikes landing in one frame would show as a single drop of 0.2 and fail here. The
    // tolerance absorbs float rounding.
    for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_NEAR(seen[i - 1] - seen[i], 0.1f, 1e-4f) << "strike " << i;
    EXPECT_TRUE(m.shown("/Canvas/GameOver"));
}

}  // namespace
