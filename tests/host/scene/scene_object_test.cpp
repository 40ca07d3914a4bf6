/*
 * Checks the life of scene objects and their components in a runtime that the harness drives frame
 * by frame. Objects are built through the runtime, step() plays frames, and the outcome is read
 * from the objects themselves, from handles that tell whether their target still exists, or from a
 * journal that Probe components write into. Much of it turns on timing: what happens inside a
 * call, and what waits for the end of the frame or for the next one.
 */
#include <gtest/gtest.h>

#include "host/testing/harness.h"

namespace {

using host::Component;
using host::Handle;
using host::SceneObject;
using host::testing::Harness;

// Records the host moments it sees, in order, into a shared journal.
struct Probe : Component {
    std::vector<std::string>* journal = nullptr;
    std::string label = "probe";
    void note(const std::string& what) {
        if (journal) journal->push_back(label + ":" + what);
    }
    void onCreate() override { note("create"); }
    void onFirstFrame() override { note("first"); }
    void onFrame() override { note("frame"); }
    void afterFrame() override { note("after"); }
    void onEnabled() override { note("enabled"); }
    void onDisabled() override { note("disabled"); }
};

TEST(SceneObject, HandleKnowsWhenItsObjectIsGone) {
    Harness h;
    SceneObject& obj = h.runtime().createObject("Shark");
    SceneObject& child = h.runtime().createObject("Fin", &obj);
    Probe& probe = child.addComponent<Probe>();
    Handle<SceneObject> objHandle = obj.handle();
    Handle<Probe> probeHandle(&probe);

    h.runtime().remove(obj);
    EXPECT_TRUE(objHandle.exists()) << "removal waits for the end of the frame";
    h.step();
    EXPECT_FALSE(objHandle.exists());
    EXPECT_FALSE(probeHandle.exists()) << "components of children end with the parent";
    EXPECT_EQ(Handle<SceneObject>().get(), nullptr);
}

TEST(SceneObject, RemovalRequestedDuringAFrameHappensAtItsEnd) {
    struct RemovesSelf : Component {
        void onFrame() override { runtime().remove(object()); }
    };
    struct Watcher : Component {
        Handle<SceneObject> target;
        // Goes up only in frames where the target is still there when this component runs, so 1
        // after two frames means removal fell between them.
        int framesSeen = 0;
        void onFrame() override {
            if (target.exists()) ++framesSeen;
        }
    };
    Harness h;
    SceneObject& doomed = h.runtime().createObject("Doomed");
    doomed.addComponent<RemovesSelf>();
    SceneObject& watcher = h.runtime().createObject("Watcher");
    Watcher& w = watcher.addComponent<Watcher>([&](Watcher& c) { c.target = doomed.handle(); });
    h.step();
    EXPECT_EQ(w.framesSeen, 1) << "still there for the rest of the frame that removed it";
    h.step();
    EXPECT_EQ(w.framesSeen, 1);
}

TEST(SceneObject, FirstDelayedRemovalFixesTheTime) {
    Harness h(host::testing::withFrameDelta(0.1f));
    SceneObject& obj = h.runtime().createObject("Animal");
    Handle<SceneObject> handle = obj.handle();
    // Frames last 0.1 s, so removal is due at 0.3 s; the second request, made at 0.1 s, would move
    // it to 5.1 s if it counted. After two steps the clock is at 0.2 s, and two more take it to
    // 0.4 s, a frame past the due time.
    h.runtime().remove(obj, 0.3f);
    h.step();
    h.runtime().remove(obj, 5.0f);  // must not postpone
    h.step();
    EXPECT_TRUE(handle.exists());
    h.step(2);
    EXPECT_FALSE(handle.exists());
}

TEST(SceneObject, HostMomentsComeInFrameOrder) {
    std::vector<std::string> journal;  // outlives the harness, whose teardown still reports
    Harness h;
    SceneObject& obj = h.runtime().createObject("A");
    // The setup function runs before onCreate, so even the first note finds the journal. Set after
    // addComponent returned, it would miss both create and enabled.
    obj.addComponent<Probe>([&](Probe& p) { p.journal = &journal; });
    EXPECT_EQ(journal, (std::vector<std::string>{"probe:create", "probe:enabled"}));
    h.step(2);
    EXPECT_EQ(journal, (std::vector<std::string>{"probe:create", "probe:enabled", "probe:first", "probe:frame",
                                                 "probe:after", "probe:frame", "probe:after"}));
}

TEST(SceneObject, ObjectsCreatedDuringAFrameStartNextFrame) {
    struct Spawner : Component {
        std::vector<std::string>* journal = nullptr;
        bool spawned = false;
        void onFrame() override {
            if (spawned) return;
            spawned = true;
            SceneObject& o = runtime().createObject("Spawned");
            o.addComponent<Probe>([&](Probe& p) {
                p.journal = journal;
                p.label = "new";
            });
        }
    };
    std::vector<std::string> journal;  // outlives the harness, whose teardown still reports
    Harness h;
    h.runtime().createObject("S").addComponent<Spawner>([&](Spawner& s) { s.journal = &journal; });
    h.step();
    // Creation and enabling happen inside addComponent, in the middle of the frame, but the new
    // component gets no afterFrame in that frame either.
    EXPECT_EQ(journal, (std::vector<std::string>{"new:create", "new:enabled"}));
    h.step();
    EXPECT_EQ(journal, (std::vector<std::string>{"new:create", "new:enabled", "new:first", "new:frame", "new:after"}));
}

TEST(SceneObject, ActivationFollowsTheHierarchy) {
    std::vector<std::string> journal;  // outlives the harness, whose teardown still reports
    Harness h;
    SceneObject& level = h.runtime().createObject("Level");
    level.setActive(false);
    SceneObject& group = h.runtime().createObject("Group", &level);
    // With the parent off, addComponent calls neither onCreate nor onEnabled; both wait until the
    // level is turned on and run inside that setActive call.
    Probe& probe = group.addComponent<Probe>([&](Probe& p) { p.journal = &journal; });
    EXPECT_TRUE(group.activeSelf());
    EXPECT_FALSE(group.activeInHierarchy());
    h.step();
    EXPECT_TRUE(journal.empty()) << "nothing runs under an inactive parent, not even creation";

    level.setActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"probe:create", "probe:enabled"}));
    h.step();
    level.setActive(false);
    EXPECT_EQ(journal.back(), "probe:disabled");
    const auto seen = journal.size();
    h.step();
    EXPECT_EQ(journal.size(), seen);

    // Disabled while its object is already inactive, so no second disabled note is due either.
    probe.setEnabled(false);
    level.setActive(true);
    EXPECT_EQ(journal.size(), seen) << "a disabled component stays quiet when its object comes back";
}

TEST(SceneObject, LookupsByClassNameIndexAndTag) {
    struct Marker : Component {};
    Harness h;
    SceneObject& boat = h.runtime().createObject("Boat");
    boat.setTag("Player");
    SceneObject& probes = h.runtime().createObject("Probes", &boat);
    SceneObject& bow = h.runtime().createObject("Bow", &probes);
    // The second child of Probes, so child(1) below: children are numbered from 0 in the order
    // they were created.
    h.runtime().createObject("Stern", &probes);
    Marker& marker = bow.addComponent<Marker>();

    EXPECT_EQ(boat.findPath("Probes/Bow"), &bow);
    EXPECT_EQ(bow.findPath("../Stern"), probes.child(1));
    EXPECT_EQ(probes.findChild("Stern"), probes.child(1));
    EXPECT_EQ(probes.child(7), nullptr);
    EXPECT_EQ(boat.getComponentInChildren<Marker>(), &marker);
    // The search upwards starts at the object itself, while getComponent below looks at that
    // object alone and so misses Bow's marker from Boat.
    EXPECT_EQ(bow.getComponentInParent<Marker>(), &marker);
    EXPECT_EQ(boat.getComponent<Marker>(), nullptr);
    EXPECT_EQ(h.runtime().findComponent<Marker>(), &marker);
    EXPECT_EQ(h.runtime().findWithTag("Player"), &boat);
    EXPECT_EQ(h.runtime().find("/Boat/Probes/Bow"), &bow);
    EXPECT_EQ(bow.path(), "/Boat/Probes/Bow");

    probes.setActive(false);
    EXPECT_EQ(h.runtime().findComponent<Marker>(), nullptr) << "inactive objects are not found by class";
    EXPECT_EQ(boat.getComponentInChildren<Marker>(true), &marker);
}

TEST(SceneObject, WorldTransformGoesThroughTheParent) {
    Harness h;
    SceneObject& parent = h.runtime().createObject("Parent");
    parent.transform().setLocalPosition({10, 0, 0});
    parent.transform().setLocalEulerDegrees({0, 90, 0});
    SceneObject& child = h.runtime().createObject("Child", &parent);
    // A quarter turn about y carries local +z to world +x, so the child lands at 10 + 1 = 11 on x
    // and 0 on z.
    child.transform().setLocalPosition({0, 0, 1});
    const glm::vec3 p = child.transform().position();
    EXPECT_NEAR(p.x, 11.0f, 1e-5f);
    EXPECT_NEAR(p.z, 0.0f, 1e-5f);

    // The setters without Local in their name take world values and convert them: here the local
    // position becomes (0, 5, -10), and the world turn of 45 degrees below a local one of -45.
    child.transform().setPosition({0, 5, 0});
    EXPECT_NEAR(glm::length(child.transform().position() - glm::vec3(0, 5, 0)), 0.0f, 1e-5f);
    const glm::quat world = host::eulerDegrees({0, 45, 0});
    child.transform().setRotation(world);
    EXPECT_NEAR(glm::dot(child.transform().rotation(), world), 1.0f, 1e-5f);
}

TEST(SceneObject, KeptObjectsSurviveSceneLoads) {
    Harness h;
    h.writeContent("scenes/Next.json", R"({"objects": [{"name": "Thing"}]})");
    SceneObject& manager = h.runtime().createObject("AdManager");
    SceneObject& plain = h.runtime().createObject("Plain");
    Handle<SceneObject> kept = manager.handle(), dropped = plain.handle();
    h.runtime().keepAcrossLoads(manager);
    // Takes effect inside the call, so the checks follow without a step. The scene's file has to
    // be written before it.
    ASSERT_TRUE(h.loadScene("Next"));
    EXPECT_TRUE(kept.exists());
    EXPECT_FALSE(dropped.exists());
    EXPECT_EQ(h.runtime().find("/AdManager"), kept.get());
    EXPECT_NE(h.runtime().find("/Thing"), nullptr);
}

TEST(SceneObject, HandlesFromAnEarlierRunStayDead) {
    Handle<SceneObject> old;
    {
        Harness h;
        old = h.runtime().createObject("Old").handle();
    }
    Harness h;
    // New objects can come to occupy the place the old one had, and a handle must not take one of
    // them for its target.
    for (int i = 0; i < 50; ++i) h.runtime().createObject("New");
    EXPECT_FALSE(old.exists());
}

}  // namespace
