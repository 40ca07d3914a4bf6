// Threats that keep coming and levels that can be won: on every shipped sea level, whichever
// species the menu chose, a player who does nothing loses within a few minutes, and a player
// who lands two shots in three wins with the arrows the level hands out. Around it, the pursuit itself in small scenes: strikes again
// and again, follows a moving target, comes back after a flight, never rests inside a hull.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "boat/yacht_get_animal_hit.h"
#include "creatures/animal_destroy.h"
#include "creatures/animal_take_arrow_damage.h"
#include "creatures/arrow_hit.h"
#include "creatures/bow_script.h"
#include "creatures/pursuit.h"
#include "flow/preferences.h"
#include "host/kits/path_follower.h"
#include "host/physics/collider.h"
#include "host/testing/harness.h"
#include "host/ui/image.h"
#include "support/game_harness.h"

namespace {

using game::Pursuit;
using host::SceneObject;
using host::testing::Harness;

// A tenth of a second per frame: five physics steps, inside the eight a frame may take, and
// no animal moves more than 0.4 m between two looks at its contacts. (Measured: at 60 frames
// a second every outcome is the same, its time within a few seconds.)
constexpr float kFrame = 0.1f;

host::testing::HarnessOptions matchOptions() {
    host::testing::HarnessOptions o = testsupport::gameOptions(/*projectContent=*/true);
    o.frameDelta = kFrame;
    return o;
}

// Metres a shark after the boat counts as farther off than it is (see Match::mostPressing).
constexpr float kBoatSlack = 20.0f;

float flatDistance(glm::vec3 a, glm::vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// The menu's animal choice ("AnimalID").
enum class AnimalKind { shark = 1, crocodile = 2, barracuda = 3 };

std::string nameOf(AnimalKind s) {
    switch (s) {
        case AnimalKind::shark: return "Shark";
        case AnimalKind::crocodile: return "Crocodile";
        case AnimalKind::barracuda: return "Barracuda";
    }
    return "?";
}

// The health bar of the arrow receiver the animal's species switched on.
const host::Image* arrowBarOf(const SceneObject& animal) {
    if (const auto* r = animal.getComponent<game::AnimalDestroy>(); r && r->isActiveAndEnabled()) return r->healthImage.get();
    if (const auto* r = animal.getComponent<game::AnimalTakeArrowDamage>(); r && r->isActiveAndEnabled())
        return r->HealthBar.get();
    return nullptr;
}

// One shipped level, loaded as the game loads it, with `species` chosen in the menu.
struct Match {
    explicit Match(int level, AnimalKind species = AnimalKind::shark) : h(matchOptions()), number(level) {
        h.runtime().preferences().setInt("AnimalID", static_cast<int>(species));
        game::Preferences::Instance().Level(level);
        game::Preferences::Instance().LevelUnlock(level);
        loaded = h.loadScene("GamePlay");
        if (!loaded) return;
        h.step(2);  // the level switches on, then its own first frames run
        const std::string path = "/Levels/Level " + std::to_string(level);
        animals = h.runtime().find(path + "/Animals");
        boat = h.runtime().find("/Boat");
        bow = h.runtime().findComponent<game::BowScript>();
        // What an arrow brings to a strike: an object tagged "arrow" with its collider, and the
        // arrow's own receiver. Far below the sea, so that nothing touches it by itself.
        SceneObject& arrow = h.runtime().createObject("Scripted Arrow");
        arrow.setTag("arrow");
        arrow.transform().setPosition({0.0f, -500.0f, 0.0f});
        arrowCollider = &arrow.addComponent<host::BoxCollider>();
        arrowHit = &arrow.addComponent<game::ArrowHit>();
    }

    [[nodiscard]] bool lost() const { return h.logged("Game Over Fun"); }
    [[nodiscard]] bool won() const { return h.logged("Level Complete Fun"); }
    [[nodiscard]] double seconds() { return h.runtime().clock().gameTime(); }

    // Of the animals still alive within `range` of the boat, the one closest to what it goes
    // for: a player shoots first at the bite about to happen. The boat can take a hundred bites,
    // a beach or a school far fewer, so sharks after the boat count as a little farther.
    SceneObject* mostPressing(float range) const {
        SceneObject* best = nullptr;
        float bestDistance = 0.0f;
        for (const auto& animal : animals->children()) {
            const host::Image* bar = arrowBarOf(*animal);
            if (bar && bar->fillAmount() == 0.0f) continue;  // already on its way out
            const glm::vec3 at = animal->transform().position();
            if (flatDistance(at, boat->transform().position()) > range) continue;
            const auto* pursuit = animal->getComponent<Pursuit>();
            const SceneObject* goal = pursuit ? pursuit->currentTarget() : nullptr;
            float pressing = goal ? flatDistance(at, goal->transform().position()) : 0.0f;
            if (goal == boat) pressing += kBoatSlack;
            if (!best || pressing < bestDistance) {
                bestDistance = pressing;
                best = animal.get();
            }
        }
        return best;
    }

    // An arrow strikes `animal`: both receivers hear the contact, as they do in flight, the
    // animal's only while its species has it switched on.
    void strike(SceneObject& animal) {
        for (game::AnimalDestroy* receiver : animal.getComponents<game::AnimalDestroy>())
            if (receiver->isActiveAndEnabled()) receiver->onTriggerBegin(*arrowCollider);
        if (auto* body = animal.getComponent<host::Collider>()) arrowHit->onTriggerBegin(*body);
    }

    Harness h;
    int number = 0;
    bool loaded = false;
    SceneObject* animals = nullptr;
    SceneObject* boat = nullptr;
    game::BowScript* bow = nullptr;
    host::Collider* arrowCollider = nullptr;
    game::ArrowHit* arrowHit = nullptr;
};

// A player who stays at the start, looses an arrow every `interval` seconds at the most
// pressing animal in range while the bow holds any, and hits with two shots in three.
struct Marksman {
    float interval = 1.5f;  // seconds: aiming and drawing, well above the bow's reload
    float range = 40.0f;    // metres: a shark's length still fills the zoomed crosshair
    int shots = 0;
    int hits = 0;

    void play(Match& m, double until) {
        double nextShot = m.seconds() + interval;
        while (!m.won() && !m.lost() && m.seconds() < until) {
            m.h.step();
            if (m.seconds() < nextShot) continue;
            SceneObject* animal = m.mostPressing(range);
            if (!animal || m.bow->arrowCount <= 0) continue;  // holds the shot until one is in range
            nextShot = m.seconds() + interval;
            --m.bow->arrowCount;
            if (shots++ % 3 == 2) continue;  // the third of every three misses
            ++hits;
            m.strike(*animal);
        }
    }
};

// What a level puts at stake. A player who does nothing loses one of them first; which one
// may hang on the species (barracudas reach the yacht before the sharks wear the boat down).
enum class Stake { boat, school, yacht, beach };

struct LevelCase {
    int level;
    std::vector<Stake> atStake;
    double idleLostWithin;  // minutes of game time
    double wonWithin;       // minutes of game time, by the marksman
};

void PrintTo(const LevelCase& c, std::ostream* os) { *os << "level " << c.level; }
void PrintTo(AnimalKind s, std::ostream* os) { *os << nameOf(s); }

// The sea levels. Measured at a shot every 1.5 s: every level is won, whichever the species.
// At one every 2 s they still are; at one every 2.2 s levels 13 and 14 are lost to the sharks,
// and 4, 11 and 14 to the quicker crocodiles and barracudas, so the last levels ask for a quick
// hand. Levels 5 and 6 are played on foot (tests/scenes/on_foot_test.cpp, tests/bot/).
const LevelCase kLevels[] = {
    {1, {Stake::boat}, 3.5, 2.0},
    {2, {Stake::school}, 1.5, 2.0},
    {3, {Stake::yacht}, 3.0, 2.0},
    {4, {Stake::beach}, 1.0, 2.0},
    {7, {Stake::boat}, 3.0, 2.0},
    {8, {Stake::school, Stake::boat}, 1.5, 2.0},
    {9, {Stake::boat, Stake::yacht}, 3.5, 2.0},
    {10, {Stake::beach, Stake::boat}, 1.0, 2.0},
    {11, {Stake::school, Stake::yacht}, 1.5, 2.0},
    {12, {Stake::boat}, 2.0, 2.5},
    {13, {Stake::school, Stake::yacht, Stake::boat}, 1.5, 2.5},
    {14, {Stake::beach, Stake::boat}, 1.0, 2.5},
};

float barOf(Match& m, const char* path) {
    return m.h.runtime().find(path)->getComponent<host::Image>()->fillAmount();
}

// Whether what `stake` names is gone: its bar empty, its school eaten, or an animal on its beach.
bool stakeIsGone(Match& m, Stake stake) {
    const std::string level = "/Levels/Level " + std::to_string(m.number);
    switch (stake) {
        case Stake::boat: return barOf(m, "/Canvas/GamePlay/BoatHealth") == 0.0f;
        case Stake::yacht: return barOf(m, "/Canvas/GamePlay/YachtHealth") == 0.0f;
        case Stake::school: return m.h.runtime().find(level + "/Fishes")->childCount() == 0;
        case Stake::beach: {
            const SceneObject* beach = m.h.runtime().find(level + "/Beach");
            for (const auto& landing : beach->children())
                for (const auto& animal : m.animals->children())
                    if (flatDistance(animal->transform().position(), landing->transform().position()) < 6.0f) return true;
            return false;
        }
    }
    return false;
}

class LevelBalance : public ::testing::TestWithParam<std::tuple<LevelCase, AnimalKind>> {};

TEST_P(LevelBalance, APlayerWhoDoesNothingLosesWithinMinutes) {
    const auto& [c, species] = GetParam();
    Match idle(c.level, species);
    ASSERT_TRUE(idle.loaded);
    const double limit = c.idleLostWithin * 60.0;
    while (!idle.lost() && !idle.won() && idle.seconds() < limit) idle.h.step();
    EXPECT_TRUE(idle.lost()) << "still playing after " << idle.seconds() << " s";
    EXPECT_FALSE(idle.won());
    EXPECT_TRUE(std::any_of(c.atStake.begin(), c.atStake.end(), [&](Stake s) { return stakeIsGone(idle, s); }))
        << "lost, but not by what the level puts at stake";
}

TEST_P(LevelBalance, APlayerWhoLandsTwoShotsInThreeWinsWithTheArrowsHandedOut) {
    const auto& [c, species] = GetParam();
    Match m(c.level, species);
    ASSERT_TRUE(m.loaded);
    ASSERT_NE(m.bow, nullptr);
    const int arrows = m.bow->arrowCount;
    EXPECT_GT(arrows, 20) << "the level hands out its own quiver";
    Marksman player;
    player.play(m, c.wonWithin * 60.0);
    EXPECT_TRUE(m.won()) << "after " << m.seconds() << " s, " << player.shots << " of " << arrows
                         << " arrows, boat " << barOf(m, "/Canvas/GamePlay/BoatHealth");
    EXPECT_FALSE(m.lost());
    EXPECT_LT(player.shots, arrows) << "arrows to spare";
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, LevelBalance,
                         ::testing::Combine(::testing::ValuesIn(kLevels),
                                            ::testing::Values(AnimalKind::shark, AnimalKind::crocodile, AnimalKind::barracuda)),
                         [](const ::testing::TestParamInfo<LevelBalance::ParamType>& info) {
                             return "Level" + std::to_string(std::get<0>(info.param).level) + nameOf(std::get<1>(info.param));
                         });

// ---- the pursuit in small scenes ----

// A dinghy with the boat's hull volume and health, a shark from the shipped animal template
// (nothing chosen in the menu sends sharks) going for it, and an escape path far to the east.
constexpr const char* kPen = R"({"objects": [
  {"name": "Canvas", "children": [
    {"name": "DinghyHealth", "components": [{"type": "Image", "fillAmount": 1}]}]},
  {"name": "DinghyRoute", "components": [{"type": "WaypointPath"}],
   "children": [{"name": "A", "position": [0, 0, 0]}, {"name": "B", "position": [0, 0, 400]}]},
  {"name": "Dinghy", "tag": "Player", "layer": "Boat",
   "components": [{"type": "RigidBody", "isKinematic": true},
                  {"type": "BoxCollider", "isTrigger": true, "center": [0, 0.5, 0], "size": [2.6, 1.6, 6]},
                  {"type": "BoatHealth", "healthImage": "/Canvas/DinghyHealth#Image"},
                  {"type": "PathFollower", "path": "/DinghyRoute#WaypointPath", "speed": 0}]},
  {"name": "Escape", "components": [{"type": "WaypointPath"}],
   "children": [{"name": "Away", "position": [80, 0, 0]}, {"name": "Far", "position": [160, 0, 0]}]},
  {"name": "Animals", "children": [
    {"use": "templates/animal.json", "name": "Shark", "position": [-30, 0, 10],
     "components": [{"type": "PathFollower", "speed": 3},
                    {"type": "AnimalKind", "escapePath": "/Escape#WaypointPath"},
                    {"type": "Pursuit", "target": "/Dinghy", "circleRadius": 8, "escapeTime": 6}]}]}
]})";

struct Pen {
    explicit Pen(const char* scene = kPen) : h(testsupport::gameOptions()) {
        for (const char* t : {"templates/animal.json", "templates/models/shark.json", "templates/models/crocodile.json",
                              "templates/models/barracuda.json", "templates/yacht.json"})
            h.writeContent(t, testsupport::shippedContent(t));
        h.writeContent("scenes/Pen.json", scene);
        loaded = h.loadScene("Pen");
        if (!loaded) return;
        shark = h.runtime().find("/Animals/Shark");
        pursuit = shark->getComponent<Pursuit>();
        SceneObject& arrow = h.runtime().createObject("Arrow");
        arrow.setTag("arrow");
        arrow.transform().setPosition({0.0f, -500.0f, 0.0f});
        arrowCollider = &arrow.addComponent<host::BoxCollider>();
    }

    void hit() { shark->getComponent<game::AnimalDestroy>()->onTriggerBegin(*arrowCollider); }
    float bar(const char* name) { return h.runtime().find(std::string("/Canvas/") + name)->getComponent<host::Image>()->fillAmount(); }

    Harness h;
    bool loaded = false;
    SceneObject* shark = nullptr;
    Pursuit* pursuit = nullptr;
    host::Collider* arrowCollider = nullptr;
};

// Health after `steps` single-precision steps, as the bar takes them.
float afterSteps(int steps, float step) {
    float health = 1.0f;
    for (int i = 0; i < steps; ++i) health = std::max(0.0f, health - step);
    return health;
}

TEST(Pursuit, StrikesAgainAndAgainForOneStepEachAndNeverRestsInsideTheHull) {
    struct Case {
        const char* what;
        float dinghySpeed;
    };
    for (const Case& c : {Case{"a dinghy at anchor", 0.0f}, Case{"a dinghy under way, slower than the shark", 2.0f}}) {
        SCOPED_TRACE(c.what);
        Pen pen;
        ASSERT_TRUE(pen.loaded) << (pen.h.log().empty() ? "" : pen.h.log().back());
        SceneObject* dinghy = pen.h.runtime().find("/Dinghy");
        dinghy->getComponent<host::PathFollower>()->changeSpeed(c.dinghySpeed);

        float closest = 1e9f;
        int framesInside = 0, strikesLastHalf = 0;
        for (int frame = 0; frame < 60 * 90; ++frame) {
            pen.h.step();
            const float d = flatDistance(pen.shark->transform().position(), dinghy->transform().position());
            closest = std::min(closest, d);
            if (d < 2.0f) ++framesInside;
            if (frame == 60 * 45) strikesLastHalf = -pen.pursuit->strikes();
        }
        strikesLastHalf += pen.pursuit->strikes();
        EXPECT_GE(pen.pursuit->strikes(), 6);
        EXPECT_GE(strikesLastHalf, 3) << "it keeps up and keeps striking";
        EXPECT_FLOAT_EQ(pen.bar("DinghyHealth"), afterSteps(pen.pursuit->strikes(), 0.01f)) << "one step per strike";
        EXPECT_EQ(framesInside, 0) << "closest " << closest << " m";
        EXPECT_GT(closest, pen.pursuit->standOff - 0.3f);
    }
}

TEST(Pursuit, AHitSendsItFleeingAndItComesBackWhenTheFlightIsOver) {
    Pen pen;
    ASSERT_TRUE(pen.loaded) << (pen.h.log().empty() ? "" : pen.h.log().back());
    for (int frame = 0; frame < 60 * 30 && pen.pursuit->strikes() == 0; ++frame) pen.h.step();
    ASSERT_EQ(pen.pursuit->strikes(), 1);
    pen.h.stepSeconds(1.0);

    pen.hit();
    pen.h.step();
    EXPECT_EQ(pen.pursuit->phase(), Pursuit::Phase::flee);
    const float startX = pen.shark->transform().position().x;
    pen.h.stepSeconds(4.0);
    EXPECT_GT(pen.shark->transform().position().x, startX + 5.0f) << "off to the east";
    pen.hit();  // hit again in flight: the flight starts over
    pen.h.stepSeconds(5.0);
    EXPECT_EQ(pen.pursuit->phase(), Pursuit::Phase::flee) << "nine seconds in, five after the second hit";
    pen.h.stepSeconds(1.5);
    EXPECT_EQ(pen.pursuit->phase(), Pursuit::Phase::pursue) << "back for the dinghy";
    const int strikes = pen.pursuit->strikes();
    const float health = pen.bar("DinghyHealth");
    for (int frame = 0; frame < 60 * 40 && pen.pursuit->strikes() == strikes; ++frame) pen.h.step();
    EXPECT_EQ(pen.pursuit->strikes(), strikes + 1) << "and strikes again";
    EXPECT_LT(pen.bar("DinghyHealth"), health);
}

// The shipped yacht on a loop, a shark from the shipped animal template going for it.
constexpr const char* kAnchorage = R"({"objects": [
  {"name": "Canvas", "children": [{"name": "YachtHealth", "components": [{"type": "Image", "fillAmount": 1}]}]},
  {"name": "GameplaySound"},
  {"name": "Route", "components": [{"type": "WaypointPath", "loop": true, "smooth": true}],
   "children": [{"name": "A", "position": [20, 0, 0]}, {"name": "B", "position": [20, 0, 40]},
                {"name": "C", "position": [-20, 0, 40]}, {"name": "D", "position": [-20, 0, 0]}]},
  {"name": "Carrier", "position": [20, 0, 0], "components": [{"type": "PathFollower", "path": "/Route#WaypointPath", "speed": 3}],
   "children": [{"use": "templates/yacht.json", "name": "Yacht",
                 "components": [{"type": "YachtGetAnimalHit", "HealthBar": "/Canvas/YachtHealth#Image", "GameplaySound": "/GameplaySound"}]}]},
  {"name": "Animals", "children": [
    {"use": "templates/animal.json", "name": "Shark", "position": [-40, 0, -20],
     "components": [{"type": "PathFollower", "speed": 3},
                    {"type": "Pursuit", "target": "/Carrier/Yacht", "circleRadius": 14}]}]}
]})";

TEST(Pursuit, ReachesTheCruisingYachtWhichTakesOneStepPerApproachOnceHalted) {
    Pen pen(kAnchorage);
    ASSERT_TRUE(pen.loaded) << (pen.h.log().empty() ? "" : pen.h.log().back());
    const auto* yacht = pen.h.runtime().find("/Carrier/Yacht")->getComponent<game::YachtGetAnimalHit>();
    int paid = 0;  // strikes made while the yacht was already taking damage
    for (int frame = 0; frame < 60 * 120; ++frame) {
        const bool halted = yacht->isHealthDown;
        const int before = pen.pursuit->strikes();
        pen.h.step();
        if (halted) paid += pen.pursuit->strikes() - before;
    }
    EXPECT_FALSE(yacht->isFirstHit) << "the shark reached the yacht";
    EXPECT_TRUE(yacht->isHealthDown);
    EXPECT_GE(paid, 4);
    EXPECT_FLOAT_EQ(pen.bar("YachtHealth"), afterSteps(paid, 0.04f));
}

// An animal that swims right through the shipped yacht, hull and all, is one approach.
TEST(Pursuit, TheShippedYachtChargesOneStepForAnAnimalThatPassesThroughIt) {
    constexpr const char* kDock = R"({"objects": [
      {"name": "Canvas", "children": [{"name": "YachtHealth", "components": [{"type": "Image", "fillAmount": 1}]}]},
      {"use": "templates/yacht.json", "name": "Yacht",
       "components": [{"type": "YachtGetAnimalHit", "HealthBar": "/Canvas/YachtHealth#Image", "isHealthDown": true}]},
      {"name": "Animals", "children": [{"use": "templates/animal.json", "name": "Shark", "position": [30, 0, 0],
        "components": [{"type": "Pursuit", "target": ""}]}]}
    ]})";
    Pen pen(kDock);
    ASSERT_TRUE(pen.loaded) << (pen.h.log().empty() ? "" : pen.h.log().back());
    for (const float x : {8.0f, 4.0f, 2.0f, 0.0f, -2.0f, -4.0f, -8.0f, -30.0f}) {
        pen.shark->transform().setPosition({x, 0.0f, 0.0f});
        pen.h.stepSeconds(0.2);
    }
    EXPECT_FLOAT_EQ(pen.bar("YachtHealth"), 0.96f);
}

}  // namespace
