/*
 * Casts rays, spheres and sight lines against small scenes whose surfaces lie at known
 * coordinates, then compares the hit with values worked out by hand. Most tests go through a small
 * wrapper that fills in a long range, a full layer mask and no triggers, so a test spells out just
 * the argument it is about. Boxes are placed by their centre, which puts the struck face half a
 * size nearer. Many queries run without a physics step first, so new colliders have to be visible
 * to them at once.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/host/physics/physics_fixture.h"

namespace {

using namespace physics_test;
using host::LayerMask;

// Indexes follow the list: Default 0, Rock 1, Water 2, Ghost 3. The ignored pair is there to show
// that it affects collisions between objects and not what a ray may strike.
constexpr const char* kLayers = R"({ "layers": ["Default", "Rock", "Water", "Ghost"],
                                     "ignore": [["Ghost", "Default"]] })";

// Triggers are left out by default, so a test that wants them has to pass the distance and the
// mask as well.
std::optional<host::RayHit> ray(Harness& h, glm::vec3 from, glm::vec3 dir, float distance = 100.0f,
                                LayerMask mask = LayerMask::all(), bool triggers = false) {
    return h.runtime().physics().raycast(from, dir, distance, mask, triggers);
}

TEST(Raycast, HitsTheNearestColliderWithPointNormalDistanceAndHandles) {
    Harness h;
    BoxCollider& near = box(h, "Near", glm::vec3(0.0f, 0.0f, 10.0f), glm::vec3(2.0f));
    box(h, "Far", glm::vec3(0.0f, 0.0f, 20.0f), glm::vec3(2.0f));
    // The direction has length 3 on purpose. The near box spans z = 9 to 11, so the distance must
    // come out as 9 and not as 3, which is what counting in direction lengths would give.
    const auto hit = ray(h, glm::vec3(0.0f, 0.5f, 0.0f), glm::vec3(0.0f, 0.0f, 3.0f));
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.z, 9.0f, 1e-4f);
    EXPECT_NEAR(hit->point.y, 0.5f, 1e-4f);
    EXPECT_NEAR(hit->normal.z, -1.0f, 1e-4f);
    EXPECT_NEAR(hit->distance, 9.0f, 1e-4f) << "metres, whatever the direction's length";
    EXPECT_EQ(hit->collider.get(), &near);
    EXPECT_EQ(hit->object.get(), &near.object());
    EXPECT_FALSE(hit->rigidBody.exists()) << "a static collider";

    EXPECT_FALSE(ray(h, glm::vec3(0.0f), glm::vec3(0, 0, 1), 8.9f)) << "beyond the distance";
    EXPECT_FALSE(ray(h, glm::vec3(0.0f, 0.0f, 10.0f), glm::vec3(0, 0, 1), 0.5f)) << "starting inside a box";

    // No step runs between adding the body and the next ray, so the existing collider must report
    // its new body straight away.
    RigidBody& body = near.object().addComponent<RigidBody>([](RigidBody& b) { b.isKinematic = true; });
    const auto again = ray(h, glm::vec3(0.0f), glm::vec3(0, 0, 1));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->rigidBody.get(), &body);
    EXPECT_EQ(again->collider.get(), &near);
}

TEST(Raycast, BadArgumentsAreNoHit) {
    Harness h;
    // The wall's front face is at z = 4, in the path of the forward rays below, so a miss comes
    // from the bad argument and not from an empty scene.
    box(h, "Wall", glm::vec3(0.0f, 0.0f, 5.0f), glm::vec3(2.0f));
    const float nan = std::nanf("");
    EXPECT_FALSE(ray(h, glm::vec3(0.0f), glm::vec3(0.0f)));
    EXPECT_FALSE(ray(h, glm::vec3(0.0f), glm::vec3(0, 0, 1), 0.0f));
    EXPECT_FALSE(ray(h, glm::vec3(0.0f), glm::vec3(0, 0, 1), -3.0f));
    EXPECT_FALSE(ray(h, glm::vec3(0.0f), glm::vec3(0, 0, 1), nan));
    EXPECT_FALSE(ray(h, glm::vec3(nan), glm::vec3(0, 0, 1)));
    EXPECT_FALSE(ray(h, glm::vec3(0.0f), glm::vec3(0, nan, 1)));
    // An infinite range is valid, unlike NaN, and this hit also proves that the wall can be struck
    // from here.
    EXPECT_TRUE(ray(h, glm::vec3(0.0f), glm::vec3(0, 0, 1), INFINITY));
    EXPECT_FALSE(h.runtime().physics().sphereCast(glm::vec3(0.0f), -1.0f, glm::vec3(0, 0, 1), 10.0f, LayerMask::all()));
    EXPECT_FALSE(h.runtime().physics().sphereCast(glm::vec3(0.0f), 0.5f, glm::vec3(0.0f), 10.0f, LayerMask::all()));
    // Both ends are the same point, so there is no direction to cast along; the answer is "not
    // blocked".
    EXPECT_FALSE(h.runtime().physics().lineOfSightBlocked(glm::vec3(1.0f), glm::vec3(1.0f), LayerMask::all()));
}

// Layers are given by name and looked up once the runtime has read the layer file.
struct MaskCase {
    const char* name;
    const char* rockLayer;  // the struck box's layer
    std::vector<const char*> mask;
    bool hits;
};

class RaycastMasks : public ::testing::TestWithParam<MaskCase> {};

TEST_P(RaycastMasks, HonourTheMaskOneWay) {
    const MaskCase c = GetParam();
    Harness h;
    useLayers(h, kLayers);
    const host::LayerTable& names = h.runtime().layers();
    BoxCollider& rock = box(h, "Rock", glm::vec3(0.0f, 0.0f, 5.0f), glm::vec3(2.0f));
    // The ray below follows without a step, so the layer of a freshly made box must count at once.
    rock.object().setLayer(names.find(c.rockLayer));
    LayerMask mask;
    // Builds up from a default mask, which must hold no layers for the EmptyMask case to miss.
    for (const char* layer : c.mask) mask.bits |= LayerMask::of(names.find(layer)).bits;
    EXPECT_EQ(ray(h, glm::vec3(0.0f), glm::vec3(0, 0, 1), 100.0f, mask).has_value(), c.hits);
}

INSTANTIATE_TEST_SUITE_P(
    Raycast, RaycastMasks,
    ::testing::Values(MaskCase{"OwnLayer", "Rock", {"Rock"}, true}, MaskCase{"OtherLayer", "Rock", {"Water"}, false},
                      MaskCase{"AmongOthers", "Rock", {"Water", "Rock"}, true},
                      MaskCase{"EmptyMask", "Rock", {}, false},
                      // Ghost ignores Default in the matrix; a ray asking for Ghost still finds it.
                      MaskCase{"IgnoredPairStillStruck", "Ghost", {"Ghost"}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Raycast, LayerChangesAtRunTimeArePickedUp) {
    Harness h;
    useLayers(h, kLayers);
    BoxCollider& rock = box(h, "Rock", glm::vec3(0.0f, 0.0f, 5.0f), glm::vec3(2.0f));
    const LayerMask rocks = LayerMask::of(1);
    // The rock is still on Default here, so a mask for layer 1 passes it by.
    EXPECT_FALSE(ray(h, glm::vec3(0.0f), glm::vec3(0, 0, 1), 100.0f, rocks));
    rock.object().setLayer(1);
    // Gives the world one step to take over the new layer before the ray looks for it.
    stepPhysics(h, 1);
    EXPECT_TRUE(ray(h, glm::vec3(0.0f), glm::vec3(0, 0, 1), 100.0f, rocks));
}

TEST(Raycast, IgnoresTriggersUnlessAsked) {
    Harness h;
    BoxCollider& zone = box(h, "Zone", glm::vec3(0.0f, 0.0f, 5.0f), glm::vec3(2.0f), true);
    BoxCollider& wall = box(h, "Wall", glm::vec3(0.0f, 0.0f, 10.0f), glm::vec3(2.0f));
    // Passes through the nearer zone, whose face is at z = 4, and stops at the wall.
    const auto solid = ray(h, glm::vec3(0.0f), glm::vec3(0, 0, 1));
    ASSERT_TRUE(solid);
    EXPECT_EQ(solid->collider.get(), &wall);
    const auto any = ray(h, glm::vec3(0.0f), glm::vec3(0, 0, 1), 100.0f, LayerMask::all(), true);
    ASSERT_TRUE(any);
    EXPECT_EQ(any->collider.get(), &zone);
    EXPECT_NEAR(any->distance, 4.0f, 1e-4f);
    // The line ends at z = 7, past the zone's far face at 6 and short of the wall's face at 9, so
    // the trigger is the one thing in the way.
    EXPECT_FALSE(h.runtime().physics().lineOfSightBlocked(glm::vec3(0.0f), glm::vec3(0, 0, 7), LayerMask::all()))
        << "a trigger does not block the view";
}

TEST(Raycast, SphereCastAndLineOfSight) {
    Harness h;
    useLayers(h, kLayers);
    BoxCollider& reef = box(h, "Reef", glm::vec3(1.2f, 0.0f, 10.0f), glm::vec3(2.0f));  // its side face at x = 0.2
    reef.object().setLayer(1);
    auto& physics = h.runtime().physics();
    EXPECT_FALSE(ray(h, glm::vec3(0.0f), glm::vec3(0, 0, 1))) << "the ray passes beside it";
    // The sphere reaches x = 0.5 while the reef begins at x = 0.2, so it catches an edge that its
    // centre line misses by 0.2 m.
    const auto swept = physics.sphereCast(glm::vec3(0.0f), 0.5f, glm::vec3(0, 0, 1), 100.0f, LayerMask::all());
    ASSERT_TRUE(swept) << "the sphere's width does not";
    EXPECT_EQ(swept->collider.get(), &reef);
    // Starting at x = 0.5 puts the centre in front of the face itself. The sphere touches when its
    // centre is at z = 8.5, while the reported point lies on the reef at z = 9.
    const auto faceOn = physics.sphereCast(glm::vec3(0.5f, 0.0f, 0.0f), 0.5f, glm::vec3(0, 0, 2), 100.0f, LayerMask::all());
    ASSERT_TRUE(faceOn);
    EXPECT_NEAR(faceOn->distance, 9.0f - 0.5f, 1e-3f) << "how far the centre travelled";
    EXPECT_NEAR(faceOn->normal.z, -1.0f, 1e-3f);
    EXPECT_NEAR(faceOn->point.z, 9.0f, 1e-3f);
    EXPECT_FALSE(physics.sphereCast(glm::vec3(0.0f), 0.5f, glm::vec3(0, 0, 1), 100.0f, LayerMask::of(2)));
    // Zero is a valid radius, whereas the negative one tried earlier is refused.
    const auto thin = physics.sphereCast(glm::vec3(0.5f, 0.0f, 0.0f), 0.0f, glm::vec3(0, 0, 1), 100.0f, LayerMask::all());
    ASSERT_TRUE(thin) << "radius 0 is a ray";
    EXPECT_NEAR(thin->distance, 9.0f, 1e-4f);

    EXPECT_TRUE(physics.lineOfSightBlocked(glm::vec3(1.0f, 0.0f, 0.0f), glm::vec3(1.0f, 0.0f, 20.0f), LayerMask::all()));
    // This line stops at z = 8.5, half a metre before the reef's face.
    EXPECT_FALSE(physics.lineOfSightBlocked(glm::vec3(1.0f, 0.0f, 0.0f), glm::vec3(1.0f, 0.0f, 8.5f), LayerMask::all()));
    EXPECT_FALSE(physics.lineOfSightBlocked(glm::vec3(1.0f, 0.0f, 0.0f), glm::vec3(1.0f, 0.0f, 20.0f), LayerMask::of(2)));
}

TEST(Raycast, FindsCompoundChildrenAndCharacters) {
    Harness h;
    // The body sits on a parent that has no collider of its own; both boxes on its children belong
    // to it.
    SceneObject& boat = object(h, "Boat", glm::vec3(0.0f, 0.0f, 10.0f));
    boat.addComponent<RigidBody>([](RigidBody& b) { b.useGravity = false; });
    // Positions are in world space even with a parent: the children sit at z = 10, not 20, and
    // their unit boxes have a face at 9.5.
    BoxCollider& bow = object(h, "Bow", glm::vec3(-2.0f, 0.0f, 10.0f), &boat).addComponent<BoxCollider>();
    BoxCollider& stern = object(h, "Stern", glm::vec3(2.0f, 0.0f, 10.0f), &boat).addComponent<BoxCollider>();
    auto& walker = object(h, "Walker", glm::vec3(0.0f, 0.0f, -5.0f)).addComponent<host::CharacterController>();

    const auto left = ray(h, glm::vec3(-2.0f, 0.0f, 0.0f), glm::vec3(0, 0, 1));
    const auto right = ray(h, glm::vec3(2.0f, 0.0f, 0.0f), glm::vec3(0, 0, 1));
    ASSERT_TRUE(left && right);
    EXPECT_EQ(left->collider.get(), &bow);
    EXPECT_EQ(right->collider.get(), &stern);
    // A compound hit names the child's collider and object but the parent's body.
    EXPECT_EQ(right->rigidBody.get(), boat.getComponent<RigidBody>());
    EXPECT_EQ(right->object.get(), &stern.object());
    EXPECT_NEAR(right->point.z, 9.5f, 1e-4f);

    const auto person = ray(h, glm::vec3(0.0f, 1.0f, 0.0f), glm::vec3(0, 0, -1));
    ASSERT_TRUE(person);
    EXPECT_EQ(person->collider.get(), &walker);
    // The walker stands at z = -5 and is struck 0.5 m before its axis. The controller is itself
    // the collider, and the tolerance is wider than for boxes.
    EXPECT_NEAR(person->distance, 4.5f, 5e-3f);
}

TEST(Raycast, StrikesMeshesAndHeightFields) {
    Harness h;
    SceneObject& island = object(h, "Island", glm::vec3(0.0f, 1.0f, 0.0f));
    island.addComponent<host::MeshCollider>([](host::MeshCollider& m) {
        m.vertices = {{-5, 0, -5}, {5, 0, -5}, {5, 2, 5}, {-5, 2, 5}};  // rises 2 m over 10 m of z
        m.triangles = {0, 2, 1, 0, 3, 2};
    });
    // Halfway up the slope the mesh is 1 m high, plus 1 m for the object, giving 2. The ray lands
    // on the diagonal shared by both triangles, so a gap between them would show here. The normal
    // runs along (0, 10, -2), whose length is √104.
    const auto onMesh = ray(h, glm::vec3(0.0f, 10.0f, 0.0f), glm::vec3(0, -1, 0));
    ASSERT_TRUE(onMesh);
    EXPECT_NEAR(onMesh->point.y, 2.0f, 1e-4f);
    EXPECT_NEAR(onMesh->normal.y, 10.0f / std::sqrt(104.0f), 1e-3f);

    SceneObject& dunes = object(h, "Dunes", glm::vec3(100.0f, 0.0f, 0.0f));
    // Doubles the heights alone, so the flat ground at 1 is struck at 2 and the grid keeps its
    // width.
    dunes.transform().setLocalScale(glm::vec3(1.0f, 2.0f, 1.0f));
    dunes.addComponent<host::HeightFieldCollider>([](host::HeightFieldCollider& f) {
        f.columns = 4;  // 6 m along x, 4 m along z, centred on the object
        f.rows = 3;
        // Heights are stored row by row along x. Four samples 2 m apart span x = -3 to 3, so index
        // 5, in row 1 and column 1, lands at x = -1 and z = 0.
        f.cellSize = 2.0f;
        f.heights = {1, 1, 1, 1,  //
                     1, 3, 1, 1,  // a 3 m peak (6 m scaled) at x = -1, z = 0
                     1, 1, 1, 1};
    });
    const auto peak = ray(h, glm::vec3(99.0f, 20.0f, 0.0f), glm::vec3(0, -1, 0));
    ASSERT_TRUE(peak);
    EXPECT_NEAR(peak->point.y, 6.0f, 1e-3f);
    const auto flat = ray(h, glm::vec3(102.0f, 20.0f, -1.0f), glm::vec3(0, -1, 0));
    ASSERT_TRUE(flat);
    EXPECT_NEAR(flat->point.y, 2.0f, 1e-3f);
    EXPECT_NEAR(flat->normal.y, 1.0f, 1e-4f);
    // The last column is at x = 103, half a metre before this ray.
    EXPECT_FALSE(ray(h, glm::vec3(103.5f, 20.0f, 0.0f), glm::vec3(0, -1, 0))) << "beyond the grid";
}

}  // namespace
