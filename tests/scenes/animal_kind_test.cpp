// The species chosen in the menu, in the shipped match: the animal choice decides what every
// sea level sends, and each species goes down to the bow and to a gun in its own steps, through
// its own receivers, to its removal.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "creatures/animal_kind.h"
#include "flow/level_manager.h"
#include "flow/preferences.h"
#include "host/audio/audio_source.h"
#include "host/kits/path_follower.h"
#include "host/physics/collider.h"
#include "host/render/camera.h"
#include "host/ui/image.h"
#include "support/game_harness.h"
#include "support/shipped_match.h"

namespace {

using host::SceneObject;
using testsupport::ShippedMatch;

// The species' models an animal draws.
std::vector<std::string> shownModels(const game::AnimalKind& species) {
    // An entry counts only when its model resolves to an object and no ancestor is inactive, since
    // activeInHierarchy() looks past the model's own flag. Every shown model is listed, so a
    // caller sees two species drawn at once as well as none.
    std::vector<std::string> shown;
    for (const game::AnimalKindEntry& kind : species.kinds)
        if (const SceneObject* model = kind.model.get(); model && model->activeInHierarchy()) shown.push_back(model->name());
    return shown;
}

// One way to arrive at a species: choose runs on a new match before its first level starts, and
// model is then expected on every animal. The same name, lower-cased and made plural, is looked
// for in the level's words.
struct Choice {
    const char* what;
    std::function<void(ShippedMatch&)> choose;
    const char* model;
    const char* logged;  // a piece of a log line, or null
};

// Takes the player's road through the menu, so the choice is saved by the buttons and not by the
// test. It returns void because ASSERT_TRUE needs that; a failure there leaves this helper but
// does not stop the calling test.
void tapAnimal(ShippedMatch& m, int number) {
    ASSERT_TRUE(m.h.loadScene("MainMenu"));
    m.h.step(2);
    m.tap("/Canvas/MainMenu/Play");
    m.tap("/Canvas/WeaponChoice/Bow");
    m.tap("/Canvas/AnimalChoice/Animal " + std::to_string(number));
    ASSERT_TRUE(m.shown("/Canvas/LevelGrid"));
}

TEST(AnimalKind, TheAnimalChosenInTheMenuIsWhatEveryLevelSends) {
    const std::vector<Choice> choices = {
        {"a fresh install", [](ShippedMatch&) {}, "Shark", nullptr},
        {"sharks tapped", [](ShippedMatch& m) { tapAnimal(m, 1); }, "Shark", nullptr},
        {"crocodiles tapped", [](ShippedMatch& m) { tapAnimal(m, 2); }, "Crocodile", nullptr},
        {"barracudas tapped", [](ShippedMatch& m) { tapAnimal(m, 3); }, "Barracuda", nullptr},
        {"a saved number without a species", [](ShippedMatch& m) { m.rt().preferences().setInt("AnimalID", 7); }, "Shark",
         "no kind for animal 7"},
    };
    // Five choices must end as three entries: the fresh install, animal 1 and the unknown number 7
    // all show the Shark, and a set keeps equal pairs once.
    std::set<std::pair<std::string, float>> voices;  // clip and pitch of each species' cry
    for (const Choice& c : choices) {
        SCOPED_TRACE(c.what);
        ShippedMatch m;
        c.choose(m);
        m.start(1);
        const int levels = m.levelCount();
        int seaLevels = 0;
        for (int level = 1; level <= levels; ++level) {
            SCOPED_TRACE("level " + std::to_string(level));
            // Level 1 is already running from the start above, which also comes before the level
            // count is read.
            if (level > 1) m.start(level);
            std::vector<game::AnimalKind*> animals;
            m.rt().findComponent<game::LevelManager>()->currentLevelObject()->forEachInTree([&](SceneObject& o) {
                if (auto* s = o.getComponent<game::AnimalKind>()) animals.push_back(s);
            });
            if (animals.empty()) continue;  // a level on foot, with creatures of its own
            ++seaLevels;
            for (const game::AnimalKind* animal : animals) {
                // Comparing the whole list with a single name fails when no model is shown, when
                // the wrong one is, and when a second is left on beside the right one.
                EXPECT_EQ(shownModels(*animal), std::vector<std::string>{c.model}) << animal->object().path();
                EXPECT_TRUE(animal->object().activeInHierarchy());
            }
            if (level == 1) {
                const auto* voice = animals.front()->object().getComponent<host::AudioSource>();
                ASSERT_NE(voice, nullptr);
                voices.insert({voice->clip, voice->pitch});
                // The words name them too: "Stop the crocodiles before they sink you."
                std::string plural = c.model;
                // Only the first letter changes, as the word stands inside a sentence: "Shark"
                // becomes "shark", then "sharks".
                plural[0] = static_cast<char>(std::tolower(plural[0]));
                plural += "s";
                m.h.step();
                for (const char* words : {"/Canvas/GamePlay/Status/Objective", "/Canvas/GamePlay/Briefing/Panel/Card/Face/Words"})
                    EXPECT_NE(m.text(words).find(plural), std::string::npos) << words << ": " << m.text(words);
            }
        }
        // Levels without an AnimalKind are skipped, so this floor keeps the loop from passing with
        // next to nothing checked.
        EXPECT_GE(seaLevels, 12);
        if (c.logged) {
            EXPECT_TRUE(std::any_of(m.h.log().begin(), m.h.log().end(),
                                    [&](const std::string& line) { return line.find(c.logged) != std::string::npos; }));
        }
    }
    EXPECT_EQ(voices.size(), 3u) << "each species cries in its own voice";
}

// ---- the kinds in a small scene ----

// An animal of two kinds, its AnimalKind listed before or after its touch volume: the volume is
// in the physics world already when a later AnimalKind comes alive.
std::string twoKinds(bool speciesFirst) {
    // Neither the 3 m touch volume nor the 1 m hit box below matches either kind, and Big starts
    // shown with Small hidden. Choosing Small must therefore change both sizes and both models,
    // and a scene left as it was written cannot pass.
    const std::string species = R"({"type": "AnimalKind", "hitBox": "HitBox#BoxCollider", "kinds": [
        {"model": "Big", "touchSize": [2, 2, 4], "hitSize": [1.8, 1.8, 3.8]},
        {"model": "Small", "touchCenter": [0, 0.5, 0], "touchSize": [1, 1, 2], "hitSize": [0.8, 0.8, 1.8]}]})";
    const std::string body = R"({"type": "RigidBody", "isKinematic": true},
        {"type": "BoxCollider", "isTrigger": true, "size": [3, 3, 3]})";
    return R"({"objects": [{"name": "Animal", "tag": "Animal", "position": [0, 0, 10], "components": [)" +
           (speciesFirst ? species + ", " + body : body + ", " + species) + R"(], "children": [
        {"name": "HitBox", "components": [{"type": "BoxCollider", "size": [1, 1, 1]}]},
        {"name": "Big"}, {"name": "Small", "active": false}]}]})";
}

TEST(AnimalKind, TheTouchVolumeAndTheHitBoxFitTheChosenKindWhereverTheTemplateListsIt) {
    for (const bool speciesFirst : {true, false}) {
        SCOPED_TRACE(speciesFirst ? "AnimalKind first" : "AnimalKind after the volume");
        host::testing::Harness h(testsupport::gameOptions());
        h.writeContent("scenes/Pond.json", twoKinds(speciesFirst));
        // Saved before the scene loads. Animal numbers count from 1, so 2 picks the second entry,
        // Small.
        h.runtime().preferences().setInt("AnimalID", 2);
        ASSERT_TRUE(h.loadScene("Pond")) << (h.log().empty() ? "" : h.log().back());
        h.step(2);
        SceneObject& animal = *h.runtime().find("/Animal");
        EXPECT_FALSE(animal.findChild("Big")->activeInHierarchy());
        EXPECT_TRUE(animal.findChild("Small")->activeInHierarchy());
        const host::Bounds touch = animal.getComponent<host::Collider>()->bounds();
        EXPECT_NEAR(glm::distance(touch.size(), glm::vec3(1, 1, 2)), 0.0f, 1e-3f);
        // The animal stands at (0, 0, 10) and Small's touchCenter lifts the volume by 0.5, which
        // puts its middle at (0, 0.5, 10) in the world.
        EXPECT_NEAR(glm::distance(touch.center(), glm::vec3(0, 0.5f, 10)), 0.0f, 1e-3f);
        const host::Bounds hit = animal.findChild("HitBox")->getComponent<host::Collider>()->bounds();
        EXPECT_NEAR(glm::distance(hit.size(), glm::vec3(0.8f, 0.8f, 1.8f)), 0.0f, 1e-3f);
    }
}

TEST(AnimalKind, AKindTheDataMisspellsIsRefusedWithItsReason) {
    struct Case {
        const char* kind;
        const char* reason;
    };
    // Each entry breaks one rule only. The first names Big, which exists, so the misspelled key is
    // all that can be refused; the last is well formed but points at no object.
    for (const Case& c : {Case{R"({"model": "Big", "sped": 2})", "unknown key \"sped\""},
                          Case{R"({"speed": 2})", "a kind needs its \"model\""},
                          Case{R"({"model": "Nowhere"})", "model: no object at \"Nowhere\""}}) {
        SCOPED_TRACE(c.kind);
        host::testing::Harness h(testsupport::gameOptions());
        h.writeContent("scenes/Pond.json", std::string(R"({"objects": [{"name": "Animal", "components": [
            {"type": "AnimalKind", "kinds": [)") + c.kind + R"(]}], "children": [{"name": "Big"}]}]})");
        EXPECT_FALSE(h.loadScene("Pond"));
        EXPECT_TRUE(std::any_of(h.log().begin(), h.log().end(),
                                [&](const std::string& line) { return line.find(c.reason) != std::string::npos; }))
            << (h.log().empty() ? "" : h.log().back());
    }
}

// ---- the weapons ----

float yawOf(glm::vec3 d) { return glm::degrees(std::atan2(d.x, d.z)); }
// Positive is downward: (0, -1, 1) gives 45 degrees. Yaw above is 0 along +z and 90 along +x.
float pitchOf(glm::vec3 d) { return glm::degrees(std::atan2(-d.y, glm::length(glm::vec2(d.x, d.z)))); }

// Level 1 with the weapon (0 the bow) and the animal chosen, down to one animal that holds
// still 15 m ahead of the boat.
struct Range {
    Range(int gunId, int animalId) : h(testsupport::gameOptions(/*projectContent=*/true)) {
        game::Preferences::Instance().Level(1);
        game::Preferences::Instance().LevelUnlock(1);
        h.runtime().preferences().setInt("GunID", gunId);
        h.runtime().preferences().setInt("AnimalID", animalId);
        // A constructor cannot use ASSERT, so a failed load leaves the pointers null and the test
        // checks animal before going on.
        if (!h.loadScene("GamePlay")) return;
        h.step(3);
        animals = h.runtime().find("/Levels/Level 1/Animals");
        camera = h.runtime().find("/MainCamera");
        SceneObject& boat = *h.runtime().find("/Boat");
        animal = animals->child(0);
        // Child 0 stays and the others go, so an empty child list at the end of a kill means that
        // this very animal was removed.
        for (std::size_t i = 1; i < animals->childCount(); ++i) h.runtime().remove(*animals->child(i));
        // With the follower off nothing moves the animal along its path; a hit can still hand the
        // follower a new path, which the kill test reads.
        animal->getComponent<host::PathFollower>()->setEnabled(false);
        animal->transform().setPosition(boat.transform().position() + boat.transform().forward() * 15.0f);
        animal->transform().setRotation(boat.transform().rotation());
        h.step(2);
    }

    [[nodiscard]] float bar() const { return animal->findChild("HealthBar")->getComponent<host::Image>()->fillAmount(); }

    // Lays the crosshair on the middle of the animal's touch volume with the look axes.
    bool aim() {
        // A feedback loop: each frame measures the remaining error and turns by about half of it.
        // The target is read once because the animal holds still.
        host::Input& input = h.runtime().input();
        const glm::vec3 target = animal->getComponent<host::Collider>()->bounds().center();
        for (int frame = 0; frame < 240; ++frame) {
            const glm::vec3 view = camera->transform().forward();
            const glm::vec3 to = target - camera->transform().position();
            // The remainder takes the short way round: from a view at 170 to a target at -170 the
            // difference is -340, which becomes 20.
            const float yawError = std::remainder(yawOf(to) - yawOf(view), 360.0f);
            // The operands are swapped against the yaw line because pitch grows downward; the
            // error is positive when the target lies above the view.
            const float pitchError = pitchOf(view) - pitchOf(to);
            const bool on = std::abs(yawError) < 0.3f && std::abs(pitchError) < 0.3f;
            // Degrees turned per unit of axis, shrinking with the field of view. At 60 it is 2, so
            // an error of 10 degrees asks for 2.5 units, and one of 40 asks for 10 and is held to
            // 4.
            const float perUnit = 2.0f * camera->getComponent<host::Camera>()->fieldOfView / 60.0f;
            input.setAxis("Mouse X", on ? 0.0f : std::clamp(0.5f * yawError / perUnit, -4.0f, 4.0f));
            input.setAxis("Mouse Y", on ? 0.0f : std::clamp(0.5f * pitchError / perUnit, -4.0f, 4.0f));
            // The step also runs on the frame that is on target, with both axes at zero, so no
            // turn is left over when the shot follows.
            h.step();
            if (on) return true;
        }
        return false;
    }

    void fire() {
        // Pressed for one frame and released for the next, so that each call is a press of its
        // own.
        h.runtime().input().setButton("Fire1", true);
        h.step();
        h.runtime().input().setButton("Fire1", false);
        h.step();
    }

    // Owns the runtime that the three pointers below lead into. They are plain pointers, so animal
    // must not be followed once the object is removed.
    host::testing::Harness h;
    SceneObject* animals = nullptr;
    SceneObject* camera = nullptr;
    SceneObject* animal = nullptr;
};

struct Kill {
    int animalId;
    int gunId;    // 0: the bow
    float step;   // off the bar per hit
    int hits;     // to empty it
};

// GoogleTest finds this by argument lookup and uses it to describe the parameter, so it has to
// stay in Kill's own namespace.
void PrintTo(const Kill& k, std::ostream* os) { *os << "animal " << k.animalId << ", gun " << k.gunId; }

class AnimalKindKill : public ::testing::TestWithParam<Kill> {};

TEST_P(AnimalKindKill, GoesDownInItsOwnStepsFleeingEachHitAndCryingAndIsRemoved) {
    const Kill k = GetParam();
    Range r(k.gunId, k.animalId);
    ASSERT_NE(r.animal, nullptr);
    // The handle turns false when the object is removed, which the plain pointer in Range cannot
    // show.
    const host::Handle<SceneObject> held = r.animal->handle();
    const auto* species = r.animal->getComponent<game::AnimalKind>();
    const auto* follower = r.animal->getComponent<host::PathFollower>();
    const auto* voice = r.animal->getComponent<host::AudioSource>();
    float health = 1.0f;
    for (int hit = 1; hit <= k.hits; ++hit) {
        SCOPED_TRACE("hit " + std::to_string(hit));
        ASSERT_TRUE(r.aim());
        r.fire();
        // Allows up to 120 frames for the hit to land. The handle is tested before bar(), which
        // reaches through the animal.
        for (int frame = 0; frame < 120 && held && r.bar() == health; ++frame) r.h.step();
        ASSERT_TRUE(held) << "gone before its bar emptied";
        // Clamped as the last hit may overshoot: steps of 0.3 go 0.7, 0.4, 0.1 and then 0, not
        // -0.2.
        health = std::max(0.0f, health - k.step);
        EXPECT_FLOAT_EQ(r.bar(), health);
        EXPECT_EQ(follower->path.get(), species->escapePath.get()) << "sent onto the level's escape path";
        EXPECT_EQ(voice->playCount(), hit) << "a cry for each hit";
        // No wait after the last hit: the animal is about to go, and its removal is timed below.
        if (hit < k.hits) r.h.stepSeconds(1.0);  // the weapon is ready again
    }
    EXPECT_EQ(r.bar(), 0.0f);
    r.h.stepSeconds(0.5);
    EXPECT_FALSE(held) << "removed once its bar is empty";
    EXPECT_EQ(r.animals->childCount(), 0u);
}

// Animal 1 takes six arrows, not five: 0.2 has no exact float, and five subtractions from 1 leave
// about 0.00000003 on the bar, which the sixth clears. Steps of 0.5 are exact, so two hits reach
// zero.
INSTANTIATE_TEST_SUITE_P(Table, AnimalKindKill,
                         ::testing::Values(Kill{1, 0, 0.2f, 6}, Kill{2, 0, 0.3f, 4}, Kill{3, 0, 0.3f, 4}, Kill{1, 2, 0.5f, 2},
                                           Kill{2, 2, 0.5f, 2}, Kill{3, 2, 0.5f, 2}));

}  // namespace
