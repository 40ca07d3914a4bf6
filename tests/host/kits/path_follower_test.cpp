/*
 * Moves objects along waypoint paths in simulated time and compares their positions with distances
 * worked out by hand. Each follower test fixes the frame at 0.05 s, builds a path from child
 * objects, attaches a follower and steps one frame to start it. After that, speed times stepped
 * seconds gives the distance covered along the path. The last test needs no follower and inspects
 * the smoothed polyline itself.
 */
#include <gtest/gtest.h>

#include "host/kits/path_follower.h"
#include "host/testing/harness.h"

namespace {

using host::PathFollower;
using host::SceneObject;
using host::WaypointPath;
using host::testing::Harness;

// A path of straight legs through `points`.
WaypointPath& makePath(Harness& h, const std::string& name, std::initializer_list<glm::vec3> points, bool loop = false) {
    SceneObject& obj = h.runtime().createObject(name);
    int i = 0;
    // The waypoints are children named P0, P1 and so on, created in the order in which the path is
    // to be travelled.
    for (glm::vec3 p : points) h.runtime().createObject("P" + std::to_string(i++), &obj).transform().setLocalPosition(p);
    return obj.addComponent<WaypointPath>([&](WaypointPath& w) { w.loop = loop; });
}

// Returns a distance, not a yes or no, so callers must compare it with a tolerance.
float near(glm::vec3 a, glm::vec3 b) { return glm::distance(a, b); }

TEST(PathFollower, TravelsThePathAtItsSpeedFacingAlongItAndStopsAtTheEnd) {
    Harness h(host::testing::withFrameDelta(0.05f));
    WaypointPath& path = makePath(h, "Route", {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}});
    SceneObject& shark = h.runtime().createObject("Shark");
    shark.addComponent<PathFollower>([&](PathFollower& f) {
        f.path = &path;
        f.speed = 5.0f;
    });
    h.step();  // first frame starts it at the first waypoint
    h.stepSeconds(1.0);
    // 5 units/s for 1 s is 5 units; the tolerance is just above one frame's travel of 0.25.
    EXPECT_LT(near(shark.transform().position(), {5, 0, 0}), 0.3f);
    EXPECT_GT(shark.transform().forward().x, 0.99f);
    h.stepSeconds(2.0);
    // 15 units in all: 10 use up the first leg and 5 go along z.
    EXPECT_LT(near(shark.transform().position(), {10, 0, 5}), 0.3f);
    EXPECT_GT(shark.transform().forward().z, 0.99f);
    // Only 5 units are left, so this runs well past the end and shows that the follower does not
    // overshoot.
    h.stepSeconds(5.0);
    EXPECT_LT(near(shark.transform().position(), {10, 0, 10}), 1e-4f);
    EXPECT_FALSE(shark.getComponent<PathFollower>()->isMoving());
}

TEST(PathFollower, LoopsAndChangesSpeedUnderWay) {
    Harness h(host::testing::withFrameDelta(0.05f));
    WaypointPath& ring = makePath(h, "Ring", {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}}, /*loop=*/true);
    SceneObject& fish = h.runtime().createObject("Fish");
    auto& follower = fish.addComponent<PathFollower>([&](PathFollower& f) {
        f.path = &ring;
        f.speed = 10.0f;
    });
    h.step();
    h.stepSeconds(4.0);  // once round (40 units)
    EXPECT_LT(near(fish.transform().position(), {0, 0, 0}), 0.6f);
    EXPECT_TRUE(follower.isMoving());
    follower.changeSpeed(0.0f);
    const glm::vec3 halted = fish.transform().position();
    h.stepSeconds(2.0);
    EXPECT_LT(near(fish.transform().position(), halted), 1e-5f) << "speed 0 halts it where it is";
    // The halt must not lose the place on the path: one second at 5 units/s is measured from where
    // it stood.
    follower.changeSpeed(5.0f);
    h.stepSeconds(1.0);
    EXPECT_NEAR(near(fish.transform().position(), halted), 5.0f, 0.3f);
}

TEST(PathFollower, SwitchingPathsCanTravelFromWhereItIs) {
    Harness h(host::testing::withFrameDelta(0.05f));
    WaypointPath& route = makePath(h, "Route", {{0, 0, 0}, {100, 0, 0}});
    WaypointPath& escape = makePath(h, "Escape", {{0, 0, 20}, {0, 0, 40}});
    SceneObject& shark = h.runtime().createObject("Shark");
    auto& f = shark.addComponent<PathFollower>([&](PathFollower& p) {
        p.path = &route;
        p.speed = 10.0f;
    });
    h.step();
    h.stepSeconds(1.0);
    const glm::vec3 hitAt = shark.transform().position();
    f.moveToPathFirst = true;
    f.setPath(&escape);
    // No frame is stepped after setPath, so a jump made inside the call itself would show here.
    EXPECT_LT(near(shark.transform().position(), hitAt), 1e-5f) << "no jump to the new path's start";
    // From about (10, 0, 0), 5 units straight towards (0, 0, 20) change x by about -2.2 and z by
    // about 4.5.
    h.stepSeconds(0.5);
    EXPECT_GT(shark.transform().position().z, 1.0f);
    EXPECT_LT(shark.transform().position().x, hitAt.x);

    f.moveToPathFirst = false;
    f.setPath(&route);
    EXPECT_LT(near(shark.transform().position(), {0, 0, 0}), 1e-5f) << "without the flag it starts at the first waypoint";
    // Without the stop, the next second would carry it 10 units along the route.
    f.stop();
    h.stepSeconds(1.0);
    EXPECT_LT(near(shark.transform().position(), {0, 0, 0}), 1e-5f);
}

TEST(WaypointPath, SmoothingPassesThroughTheWaypoints) {
    Harness h;
    WaypointPath& path = makePath(h, "Curve", {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}});
    path.smooth = true;
    const auto line = path.polyline();
    // Two legs of 8 segments each share their joints, so there are 17 points and index 8 is the
    // middle waypoint.
    ASSERT_EQ(line.size(), 2u * 8u + 1u);
    EXPECT_LT(near(line[8], {10, 0, 0}), 1e-4f);
    EXPECT_LT(near(line.back(), {10, 0, 10}), 1e-4f);
}

}  // namespace
