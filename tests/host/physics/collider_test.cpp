/*
 * Checks colliders through what the world reports of them: bounds, ray hits, attached bodies,
 * contact moments and log lines. Each test builds its scene in its own harness; a collider's
 * values are set in the callback passed to addComponent, or changed later and picked up by the
 * next step. Bad shapes, meshes and height fields are expected to log a line and then act as a
 * replacement shape, a reduced one or none. The last test loads the same kinds of component from a
 * scene file and compares the fields read back.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/host/physics/physics_fixture.h"

namespace {

using namespace physics_test;
using host::Bounds;
using host::LayerMask;

void expectBounds(const Bounds& b, glm::vec3 min, glm::vec3 max, float tolerance = 1e-3f) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(b.min[i], min[i], tolerance) << "min axis " << i;
        EXPECT_NEAR(b.max[i], max[i], tolerance) << "max axis " << i;
    }
}

TEST(Collider, BoundsApplyCenterScaleAndRotation) {
    Harness h;
    SceneObject& a = object(h, "Box", glm::vec3(10.0f, 0.0f, 0.0f));
    a.transform().setLocalScale(glm::vec3(2.0f));
    BoxCollider& boxed = a.addComponent<BoxCollider>([](BoxCollider& b) {
        b.size = glm::vec3(1.0f, 2.0f, 3.0f);
        b.center = glm::vec3(1.0f, 0.0f, 0.0f);
    });
    // The scale of 2 applies to both size and center: the size becomes (2, 4, 6) and the center
    // offset 2 along x, so x spans 12 - 1 to 12 + 1.
    expectBounds(boxed.bounds(), {10.0f + 2.0f - 1.0f, -2.0f, -3.0f}, {10.0f + 2.0f + 1.0f, 2.0f, 3.0f});

    SceneObject& s = object(h, "Sphere", glm::vec3(0.0f, 5.0f, 0.0f));
    // Only y is stretched, yet the radius grows on all axes to 0.5 * 3 = 1.5.
    s.transform().setLocalScale(glm::vec3(1.0f, 3.0f, 1.0f));
    auto& sphere = s.addComponent<host::SphereCollider>([](host::SphereCollider& c) { c.radius = 0.5f; });
    // A sphere takes the largest scale axis.
    expectBounds(sphere.bounds(), {-1.5f, 3.5f, -1.5f}, {1.5f, 6.5f, 1.5f});

    SceneObject& c = object(h, "Capsule", glm::vec3(0.0f, 0.0f, -10.0f));
    c.transform().setRotation(host::eulerDegrees(glm::vec3(0.0f, 90.0f, 0.0f)));
    auto& capsule = c.addComponent<host::CapsuleCollider>([](host::CapsuleCollider& k) {
        k.radius = 0.5f;
        k.height = 3.0f;
        k.direction = 0;  // along local x, which the yaw turns onto world -z
    });
    // The height includes the round ends: half of 3 gives 1.5 either way along z, from -11.5 to
    // -8.5, and the radius gives 0.5 on the other axes.
    expectBounds(capsule.bounds(), {-0.5f, -0.5f, -11.5f}, {0.5f, 0.5f, -8.5f});

    SceneObject& hull = object(h, "Hull", glm::vec3(0.0f, 20.0f, 0.0f));
    hull.addComponent<RigidBody>([](RigidBody& b) { b.useGravity = false; });
    // The position given is in world space, so the child's box sits around (0, 19, 1) and is not
    // offset again by the hull's position.
    BoxCollider& keel = object(h, "Keel", glm::vec3(0.0f, 19.0f, 1.0f), &hull).addComponent<BoxCollider>();
    expectBounds(keel.bounds(), {-0.5f, 18.5f, 0.5f}, {0.5f, 19.5f, 1.5f});  // a child of a body
}

TEST(Collider, AttachedRigidBodyIsTheNearestBodyAbove) {
    Harness h;
    SceneObject& ship = object(h, "Ship", glm::vec3(0.0f));
    RigidBody& shipBody = ship.addComponent<RigidBody>([](RigidBody& b) { b.useGravity = false; });
    SceneObject& deck = object(h, "Deck", glm::vec3(0.0f), &ship);
    BoxCollider& deckBox = deck.addComponent<BoxCollider>();
    // Ship, Deck, Dinghy and Seat form one chain with bodies on Ship and Dinghy, so the search up
    // from Seat has to stop at Dinghy.
    SceneObject& dinghy = object(h, "Dinghy", glm::vec3(5.0f, 0.0f, 0.0f), &deck);
    RigidBody& dinghyBody = dinghy.addComponent<RigidBody>([](RigidBody& b) { b.useGravity = false; });
    BoxCollider& dinghyBox = object(h, "Seat", glm::vec3(5.0f, 0.0f, 0.0f), &dinghy).addComponent<BoxCollider>();
    BoxCollider& rock = box(h, "Rock", glm::vec3(0.0f, -5.0f, 0.0f), glm::vec3(1.0f));
    EXPECT_EQ(deckBox.attachedRigidBody(), &shipBody);
    EXPECT_EQ(dinghyBox.attachedRigidBody(), &dinghyBody) << "down to another body only";
    EXPECT_EQ(rock.attachedRigidBody(), nullptr);

    dinghyBody.setEnabled(false);
    EXPECT_EQ(dinghyBox.attachedRigidBody(), &shipBody) << "a switched-off body hands its colliders up";
    // No step runs between the switch and the query, so the ray has to see the new owner at once.
    // It comes down at x = 5, clear of the deck's box, onto the seat.
    const auto hit = h.runtime().physics().raycast(glm::vec3(5.0f, 5.0f, 0.0f), glm::vec3(0, -1, 0), 10.0f,
                                                   LayerMask::all());
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->rigidBody.get(), &shipBody);
}

TEST(Collider, ShapeValuesChangedAtRunTimeAreRebuiltAtTheNextStep) {
    Harness h;
    BoxCollider& wall = box(h, "Wall", glm::vec3(0.0f, 0.0f, 10.0f), glm::vec3(2.0f));
    // The result is dereferenced at once, so this may be called only while the wall lies on the
    // ray along +z.
    const auto distance = [&] {
        return h.runtime().physics().raycast(glm::vec3(0.0f), glm::vec3(0, 0, 1), 100.0f, LayerMask::all())->distance;
    };
    EXPECT_NEAR(distance(), 9.0f, 1e-4f);
    wall.size = glm::vec3(6.0f);
    wall.center = glm::vec3(0.0f, 0.0f, -1.0f);
    stepPhysics(h, 1);
    // Center -1 puts the box around z = 9, and half of 6 brings the near face to 6.
    EXPECT_NEAR(distance(), 6.0f, 1e-4f);
    wall.object().transform().setLocalScale(glm::vec3(0.5f));
    stepPhysics(h, 1);
    // The scale halves both the offset and the size: 10 - 0.5 - 1.5 = 8.
    EXPECT_NEAR(distance(), 10.0f - 0.5f - 1.5f, 1e-4f);
}

// Bad shape values: a log line naming the collider, a safe shape or none, never a crash.
TEST(Collider, DegenerateShapesAreLoggedAndStillSafe) {
    Harness h;
    BoxCollider& flat = box(h, "Flat", glm::vec3(0.0f, 0.0f, 5.0f), glm::vec3(2.0f, 2.0f, 0.0f));
    auto& sphere = object(h, "Ball", glm::vec3(5.0f, 0.0f, 5.0f)).addComponent<host::SphereCollider>(
        [](host::SphereCollider& s) { s.radius = -1.0f; });
    object(h, "Odd", glm::vec3(-5.0f, 0.0f, 5.0f)).addComponent<host::CapsuleCollider>([](host::CapsuleCollider& c) {
        c.direction = 7;
        c.height = std::nanf("");
    });
    const auto hit = h.runtime().physics().raycast(glm::vec3(0.0f), glm::vec3(0, 0, 1), 100.0f, LayerMask::all());
    ASSERT_TRUE(hit) << "a flat box is a thin one";
    EXPECT_EQ(hit->collider.get(), &flat);
    EXPECT_NEAR(hit->distance, 5.0f, 0.01f);
    EXPECT_TRUE(h.logged("BoxCollider on /Flat: size (2, 2, 0) is degenerate; using a thin box"));
    EXPECT_TRUE(h.logged("SphereCollider on /Ball: radius -1 is degenerate; using 1 cm"));
    EXPECT_TRUE(h.logged("CapsuleCollider on /Odd: direction 7 is not 0, 1 or 2; using 1 (y)"));
    EXPECT_TRUE(h.logged("CapsuleCollider on /Odd: height nan is not a number; using a sphere"));
    // A radius of 1 cm gives bounds 2 cm wide, under the 5 cm limit.
    EXPECT_LT(sphere.bounds().size().x, 0.05f);
    // Taken after the lines above were logged, so any repeat in the next five steps would change
    // the count.
    const std::size_t lines = h.log().size();
    stepPhysics(h, 5);
    EXPECT_EQ(h.log().size(), lines) << "logged once, not every step";

    // A dynamic body made of the flat box falls onto a floor and rests there.
    box(h, "Floor", glm::vec3(0.0f, -5.5f, 0.0f), glm::vec3(20.0f, 1.0f, 20.0f));
    // The floor's top is at -5.5 + 0.5 = -5 and the box is 2 m tall, so standing upright its
    // center comes to rest at -4.
    flat.object().addComponent<RigidBody>();
    stepPhysics(h, 150);
    EXPECT_NEAR(flat.object().transform().position().y, -5.0f + 1.0f, 0.1f) << "on its edge or face, not through";
}

TEST(Collider, MeshesSkipBadTrianglesAndKeepTheGoodOnes) {
    Harness h;
    SceneObject& land = object(h, "Land", glm::vec3(0.0f));
    auto& mesh = land.addComponent<host::MeshCollider>([](host::MeshCollider& m) {
        m.vertices = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}, {0, std::nanf(""), 0}};
        // The list has 6 + 6 + 3 + 3 + 2 = 20 indices: six whole triangles and two left over. Four
        // of the six are unusable, for three different reasons.
        m.triangles = {0, 2, 1, 0, 3, 2,  // the two good ones
                       0, 1, 9, -1, 2, 3,  // indices out of range
                       0, 1, 4,            // a vertex that is not a number
                       0, 0, 1,            // no area
                       2, 3};              // a dangling pair
    });
    stepPhysics(h, 1);
    EXPECT_TRUE(h.logged("MeshCollider on /Land: 20 triangle indices is not a multiple of 3; the last 2 are ignored"));
    EXPECT_TRUE(h.logged("MeshCollider on /Land: 2 triangles with vertex indices outside 0..4 skipped"));
    EXPECT_TRUE(h.logged("MeshCollider on /Land: 1 triangles with non-number vertices skipped"));
    // Comes down at x = z = 1, on the diagonal that the two good triangles share, so a gap along
    // that edge would show as a miss.
    const auto hit = h.runtime().physics().raycast(glm::vec3(1.0f, 3.0f, 1.0f), glm::vec3(0, -1, 0), 10.0f,
                                                   LayerMask::all());
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.y, 0.0f, 1e-4f);
    EXPECT_EQ(hit->collider.get(), &mesh);

    SceneObject& empty = object(h, "Empty", glm::vec3(20.0f, 0.0f, 0.0f));
    empty.addComponent<host::MeshCollider>([](host::MeshCollider& m) {
        m.vertices = {{0, 0, 0}};
        m.triangles = {0, 5, 6};
    });
    auto& grid = object(h, "Grid", glm::vec3(40.0f, 0.0f, 0.0f)).addComponent<host::HeightFieldCollider>(
        [](host::HeightFieldCollider& f) {
            f.columns = 3;
            f.rows = 3;
            // 3 x 3 needs 9 heights; with 3 there is no shape to build.
            f.heights = {1, 2, 3};
        });
    stepPhysics(h, 2);
    EXPECT_TRUE(h.logged("MeshCollider on /Empty: no usable triangles; it collides with nothing"));
    EXPECT_TRUE(h.logged("HeightFieldCollider on /Grid: has 3 heights for 3 x 3; it collides with nothing"));
    EXPECT_FALSE(h.runtime().physics().raycast(glm::vec3(40.0f, 5.0f, 0.0f), glm::vec3(0, -1, 0), 10.0f,
                                               LayerMask::all()));
    // Without a shape the bounds collapse to zero at the world origin, not at the grid's own x =
    // 40.
    expectBounds(grid.bounds(), glm::vec3(0.0f), glm::vec3(0.0f));

    // A mesh under a body stays static (with a line) and does not collide with its own body.
    SceneObject& hulk = object(h, "Hulk", glm::vec3(0.0f, 10.0f, 0.0f));
    // This box overlaps the keel mesh at the same position, so a contact between the body and its
    // own mesh would reach the Moments added below.
    hulk.addComponent<BoxCollider>();
    hulk.addComponent<RigidBody>([](RigidBody& b) { b.useGravity = false; });
    auto& keel = object(h, "Keel", glm::vec3(0.0f, 10.0f, 0.0f), &hulk).addComponent<host::MeshCollider>(
        [](host::MeshCollider& m) {
            m.vertices = {{-1, 0, -1}, {1, 0, -1}, {0, 0, 1}};
            m.triangles = {0, 2, 1};
        });
    Moments& heard = hulk.addComponent<Moments>();
    stepPhysics(h, 3);
    EXPECT_TRUE(h.logged(
        "MeshCollider on /Hulk/Keel is under a RigidBody but only primitive shapes move with a body; it stays static"));
    // Being static does not detach it: the mesh still names the body above it.
    EXPECT_EQ(keel.attachedRigidBody(), hulk.getComponent<RigidBody>());
    EXPECT_EQ(heard.entries.size(), 0u);
}

TEST(Collider, SceneFilesSetEveryColliderField) {
    host::testing::HarnessOptions o;
    // The type names in the scene file are looked up among these, so a type the file uses has to
    // be registered before the scene loads.
    o.registerTypes = [](host::TypeRegistry& types) {
        types.add<RigidBody>("RigidBody");
        types.add<BoxCollider>("BoxCollider");
        types.add<host::SphereCollider>("SphereCollider");
        types.add<host::CapsuleCollider>("CapsuleCollider");
        types.add<host::MeshCollider>("MeshCollider");
        types.add<host::HeightFieldCollider>("HeightFieldCollider");
        types.add<host::CharacterController>("CharacterController");
    };
    Harness h(o);
    h.writeContent("scenes/Bay.json", R"({ "objects": [
      { "name": "Crate", "components": [
          { "type": "BoxCollider", "size": [1, 2, 3], "center": [0, 1, 0], "isTrigger": true },
          { "type": "RigidBody", "mass": 4, "drag": 0.5, "angularDrag": 0.2, "isKinematic": true,
            "useGravity": false, "freezeRotation": true } ] },
      { "name": "Buoy", "components": [ { "type": "SphereCollider", "radius": 0.75 } ] },
      { "name": "Mast", "components": [ { "type": "CapsuleCollider", "radius": 0.2, "height": 4, "direction": 2 } ] },
      { "name": "Reef", "components": [ { "type": "MeshCollider", "vertices": [[0,0,0],[1,0,0],[0,0,1]],
                                          "triangles": [0, 2, 1] } ] },
      { "name": "Dunes", "components": [ { "type": "HeightFieldCollider", "columns": 2, "rows": 2, "cellSize": 3,
                                           "heights": [0, 1, 2, 3] } ] },
      { "name": "Diver", "components": [ { "type": "CharacterController", "radius": 0.3, "height": 1.8,
          "center": [0, 0.9, 0], "slopeLimit": 40, "stepOffset": 0.25, "skinWidth": 0.01 } ] }
    ]})");
    // A failed load stops the test, as the lookups below dereference what they find; the first log
    // line goes into the message.
    ASSERT_TRUE(h.loadScene("Bay")) << (h.log().empty() ? "" : h.log().front());
    auto* crate = h.runtime().find("/Crate")->getComponent<BoxCollider>();
    EXPECT_EQ(crate->size, glm::vec3(1, 2, 3));
    EXPECT_EQ(crate->center, glm::vec3(0, 1, 0));
    EXPECT_TRUE(crate->trigger());
    auto* body = h.runtime().find("/Crate")->getComponent<RigidBody>();
    EXPECT_EQ(body->mass, 4.0f);
    EXPECT_EQ(body->drag, 0.5f);
    EXPECT_EQ(body->angularDrag, 0.2f);
    EXPECT_TRUE(body->kinematic());
    EXPECT_FALSE(body->useGravity);
    EXPECT_TRUE(body->freezeRotation);
    EXPECT_EQ(h.runtime().find("/Buoy")->getComponent<host::SphereCollider>()->radius, 0.75f);
    auto* mast = h.runtime().find("/Mast")->getComponent<host::CapsuleCollider>();
    EXPECT_EQ(mast->radius, 0.2f);
    EXPECT_EQ(mast->height, 4.0f);
    EXPECT_EQ(mast->direction, 2);
    auto* reef = h.runtime().find("/Reef")->getComponent<host::MeshCollider>();
    EXPECT_EQ(reef->vertices.size(), 3u);
    EXPECT_EQ(reef->triangles, (std::vector<int>{0, 2, 1}));
    auto* dunes = h.runtime().find("/Dunes")->getComponent<host::HeightFieldCollider>();
    EXPECT_EQ(dunes->cellSize, 3.0f);
    EXPECT_EQ(dunes->heights.size(), 4u);
    auto* diver = h.runtime().find("/Diver")->getComponent<host::CharacterController>();
    EXPECT_EQ(diver->radius, 0.3f);
    EXPECT_EQ(diver->height, 1.8f);
    EXPECT_EQ(diver->center, glm::vec3(0, 0.9f, 0));
    EXPECT_EQ(diver->slopeLimit, 40.0f);
    EXPECT_EQ(diver->stepOffset, 0.25f);
    EXPECT_EQ(diver->skinWidth, 0.01f);
    // The steps run the world with the loaded values, and the empty log shows that none was
    // rejected or replaced.
    stepPhysics(h, 2);
    EXPECT_EQ(h.log().size(), 0u) << (h.log().empty() ? "" : h.log().front());
}

}  // namespace
