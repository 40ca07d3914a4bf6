/*
 * Checks how messages sent by name reach components. A send runs the operation of that name on one
 * object's components, or on those of an object and its descendants, and returns how many
 * components took it. The Receiver component registers its operations by name and records its
 * calls as strings, so a test can compare both the count and what arrived, argument included.
 */
#include <gtest/gtest.h>

#include "host/testing/harness.h"

namespace {

using host::Component;
using host::SceneObject;
using host::testing::Harness;

struct Receiver : Component {
    std::vector<std::string> got;
    void getHit() { got.push_back("getHit"); }
    // Tenths as a whole number, so the text does not depend on how a float prints: 0.5 gives
    // "damage 5" and 2 gives "damage 20".
    void damage(float amount) { got.push_back("damage " + std::to_string(static_cast<int>(amount * 10))); }
    void named(std::string text) { got.push_back("named " + text); }
    static void describe(host::TypeBuilder<Receiver>& t) {
        t.operation("getHit", &Receiver::getHit);
        t.operation("damage", &Receiver::damage);
        t.operation("named", &Receiver::named);
    }
};

TEST(Messages, ReachEveryComponentWithTheOperation) {
    Harness h;
    SceneObject& animal = h.runtime().createObject("Animal");
    auto& a = animal.addComponent<Receiver>();
    auto& b = animal.addComponent<Receiver>();
    // The count is of components, not objects: one object with two receivers gives 2.
    EXPECT_EQ(h.runtime().sendToObject(animal, "getHit"), 2);
    EXPECT_EQ(a.got, std::vector<std::string>{"getHit"});
    EXPECT_EQ(b.got, std::vector<std::string>{"getHit"});
    EXPECT_EQ(h.runtime().sendToObject(animal, "noSuchThing"), 0) << "no receiver required";
}

TEST(Messages, TreeMessagesReachDescendantsWithTheirArgument) {
    Harness h;
    SceneObject& root = h.runtime().createObject("Root");
    SceneObject& child = h.runtime().createObject("Child", &root);
    SceneObject& hidden = h.runtime().createObject("Hidden", &root);
    auto& r = root.addComponent<Receiver>();
    auto& c = child.addComponent<Receiver>();
    auto& x = hidden.addComponent<Receiver>();
    hidden.setActive(false);
    // Root and Child make 2; Hidden has a receiver too, but was turned off before the send.
    EXPECT_EQ(h.runtime().sendToTree(root, "damage", 0.5f), 2);
    EXPECT_EQ(r.got, std::vector<std::string>{"damage 5"});
    EXPECT_EQ(c.got, std::vector<std::string>{"damage 5"});
    EXPECT_TRUE(x.got.empty()) << "inactive objects get no messages";
    h.runtime().sendToObject(root, "damage", 2);  // an int argument converts
    h.runtime().sendToObject(root, "named", std::string("shark"));
    EXPECT_EQ(r.got, (std::vector<std::string>{"damage 5", "damage 20", "named shark"}));
}

}  // namespace

namespace {

TEST(Messages, AMessageThatNeedsAReceiverLogsWhenNobodyTakesIt) {
    host::testing::Harness h;
    host::SceneObject& player = h.runtime().createObject("Player");
    EXPECT_EQ(h.runtime().sendToTree(player, "PickUpArrow", {}, /*requireReceiver=*/true), 0);
    EXPECT_TRUE(h.logged("Message \"PickUpArrow\" to /Player had no receiver"));
}

}  // namespace
