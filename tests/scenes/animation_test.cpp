// What a player sees of the shipped boat's animation: a bite shakes the hull through one
// cycle and lets it settle before the next; the steering handle leans on the calls that
// on-screen controls make.

#include <gtest/gtest.h>

#include <algorithm>

#include "boat/boat_health.h"
#include "boat/ship_controller.h"
#include "host/ui/image.h"
#include "support/shipped_match.h"

namespace {

using host::SceneObject;

// How far a node's up axis leans toward +x (the starboard side): the sine of its roll.
float lean(const SceneObject& node) { return (node.transform().localRotation() * glm::vec3(0.0f, 1.0f, 0.0f)).x; }

TEST(Animation, ABiteShakesTheHullThroughOneCycleAndItSettles) {
    testsupport::ShippedMatch m;
    m.start(1);
    SceneObject* hull = m.rt().find("/Boat/Hull");
    auto* health = m.rt().find("/Boat")->getComponent<game::BoatHealth>();
    ASSERT_TRUE(hull && health && health->healthImage);
    const host::Image& bar = *health->healthImage;
    const float full = bar.fillAmount();

    // A player who touches nothing: the sharks come to the boat. Until then the hull rides
    // only its bobbing, which turns it and never moves it.
    const double giveUp = m.rt().clock().gameTime() + 60.0;
    while (bar.fillAmount() == full && m.rt().clock().gameTime() < giveUp) {
        m.h.step();
        ASSERT_EQ(hull->transform().localPosition(), glm::vec3(0.0f)) << "at " << m.rt().clock().gameTime() << " s";
    }
    ASSERT_LT(bar.fillAmount(), full) << "no bite in a minute";
    const float bitten = bar.fillAmount();

    float farthest = 0.0f;
    float deepestList = 0.0f;
    for (int frame = 0; frame < 30; ++frame) {
        m.h.step();
        farthest = std::max(farthest, glm::length(hull->transform().localPosition()));
        deepestList = std::max(deepestList, lean(*hull));
    }
    EXPECT_GT(farthest, 0.1f) << "the hull shudders, in metres";
    EXPECT_GT(deepestList, 0.12f) << "and lists to starboard, about 7 degrees or more";

    m.h.stepSeconds(0.5);
    ASSERT_EQ(bar.fillAmount(), bitten) << "a second bite came too soon to see the first settle";
    EXPECT_EQ(hull->transform().localPosition(), glm::vec3(0.0f)) << "back where it rode before the bite";
    EXPECT_LT(std::abs(lean(*hull)), 0.03f) << "only the bobbing's roll is left";
}

TEST(Animation, TheSteeringHandleLeansOnItsControlsCalls) {
    testsupport::ShippedMatch m;
    m.start(1);
    SceneObject* handle = m.rt().find("/Boat/Handle");
    auto* ship = m.rt().find("/Boat")->getComponent<game::ShipController>();
    ASSERT_TRUE(handle && ship);
    EXPECT_EQ(lean(*handle), 0.0f);

    ship->Left();
    m.h.stepSeconds(0.3);
    EXPECT_LT(lean(*handle), -0.4f) << "toward port";
    ship->Right();
    m.h.stepSeconds(0.3);
    EXPECT_GT(lean(*handle), 0.4f) << "toward starboard";
    ship->ObjectRessetter();
    m.h.stepSeconds(0.3);
    EXPECT_EQ(handle->transform().localRotation(), glm::quat(1.0f, 0.0f, 0.0f, 0.0f)) << "upright again";
}

// Every species at sea swims with a wag of its tail, whichever is chosen in the menu.
TEST(Animation, TheChosenSpeciesSwimsWithAWagOfItsTail) {
    for (const auto& [animalId, model] : {std::pair{1, "Shark"}, std::pair{2, "Crocodile"}, std::pair{3, "Barracuda"}}) {
        SCOPED_TRACE(model);
        testsupport::ShippedMatch m;
        m.rt().preferences().setInt("AnimalID", animalId);
        m.start(1);
        SceneObject* animal = m.rt().find("/Levels/Level 1/Animals")->child(0);
        ASSERT_NE(animal, nullptr);
        SceneObject* tail = animal->findPath(std::string(model) + "/Tail");
        ASSERT_TRUE(tail && tail->activeInHierarchy());
        float least = 1.0f, most = -1.0f;
        for (int frame = 0; frame < 90; ++frame) {
            m.h.step();
            // Where the tail points, sideways: the wag swings it from one flank to the other.
            const float side = (tail->transform().localRotation() * glm::vec3(0.0f, 1.0f, 0.0f)).x;
            least = std::min(least, side);
            most = std::max(most, side);
        }
        EXPECT_GT(most - least, 0.25f);
    }
}

}  // namespace
