/*
 * Tests clip playback by stepping a loaded scene frame by frame and reading the result off the
 * animated child's transform. BowScene writes the scene file, loads it and hands out the bow, its
 * string and its player. The playback tests start clips on that player, advance the harness in
 * 0.05 s frames and check position, blend weight or play state. The last test needs no scene: it
 * feeds JSON straight to the clip codec and compares the error text.
 */
#include <gtest/gtest.h>

#include "host/anim/clip_player.h"
#include "host/testing/harness.h"

namespace {

using host::ClipPlayer;
using host::SceneObject;
using host::testing::Harness;

// A bow whose "String" child slides from z 0 to z -1 in the one-second clip "Shot", and a
// looping two-second "Idle" that lifts it.
constexpr const char* kBow = R"({"objects": [{"name": "Bow", "children": [{"name": "String"}],
  "components": [{"type": "ClipPlayer", "clips": [
    {"name": "Shot", "length": 1, "tracks": [{"target": "String",
       "keys": [{"time": 0, "position": [0, 0, 0]}, {"time": 1, "position": [0, 0, -1]}]}]},
    {"name": "Idle", "length": 2, "loop": true, "tracks": [{"target": "String",
       "keys": [{"time": 0, "position": [0, 0, 0]}, {"time": 1, "position": [0, 1, 0]}, {"time": 2, "position": [0, 0, 0]}]}]},
    {"name": "Wave", "length": 1, "layer": 1, "tracks": [{"target": ".", "keys": [{"time": 0, "rotation": [0, 0, 0]}, {"time": 1, "rotation": [0, 90, 0]}]}]}
  ]}]}]})";

// The three pointers are borrowed from the runtime inside h, so they are good only while h lives
// and the scene stays loaded.
struct BowScene {
    Harness h{options()};
    SceneObject* bow = nullptr;
    SceneObject* string = nullptr;
    ClipPlayer* player = nullptr;

    // Static because it runs in h's initializer, before the constructor body. Registering
    // ClipPlayer here is what lets the loader turn the scene's "type": "ClipPlayer" into a
    // component.
    static host::testing::HarnessOptions options() {
        host::testing::HarnessOptions o = host::testing::withFrameDelta(0.05f);
        o.registerTypes = [](host::TypeRegistry& t) { t.add<ClipPlayer>("ClipPlayer"); };
        return o;
    }
    BowScene() {
        h.writeContent("scenes/Bow.json", kBow);
        EXPECT_TRUE(h.loadScene("Bow"));
        bow = h.runtime().find("/Bow");
        string = bow->findChild("String");
        player = bow->getComponent<ClipPlayer>();
    }
    float z() const { return string->transform().localPosition().z; }
};

TEST(ClipPlayer, PlaysKeyframesAndStopsAtTheEnd) {
    BowScene s;
    s.player->setSpeed("Shot", 3.0f);
    s.player->play("Shot");
    s.h.step(2);  // 0.1 s at speed 3
    EXPECT_NEAR(s.z(), -0.3f, 1e-4f);
    // Ten more frames add 1.5 s of clip time to the 0.3 s already played, well past the length of
    // 1, so the clip has to hold its last key instead of wrapping or overshooting.
    s.h.step(10);
    EXPECT_NEAR(s.z(), -1.0f, 1e-5f);
    EXPECT_FALSE(s.player->isPlaying("Shot"));
}

TEST(ClipPlayer, NegativeSpeedPlaysBackwardsFromTheEnd) {
    BowScene s;
    s.player->setSpeed("Shot", -3.0f);
    s.player->play("Shot");
    s.h.step(2);
    // Playback starts at time 1 and loses 2 x 0.05 x 3 = 0.3, which leaves the clip at 0.7 s and z
    // at -0.7.
    EXPECT_NEAR(s.z(), -0.7f, 1e-4f);
    s.h.step(10);
    EXPECT_NEAR(s.z(), 0.0f, 1e-5f);
    EXPECT_FALSE(s.player->isPlaying());
}

TEST(ClipPlayer, CrossFadeBlendsAndStopsTheOthersOfItsLayer) {
    BowScene s;
    s.player->play("Idle");
    s.player->play("Wave");  // another layer plays alongside
    s.h.step(10);            // Idle at 0.5 s: y 0.5
    s.player->crossFade("Shot", 0.3f);
    s.h.step(3);
    // Three frames are 0.15 s, half of the 0.3 s fade, hence the equal weights.
    EXPECT_NEAR(s.player->weight("Shot"), 0.5f, 1e-4f);
    EXPECT_NEAR(s.player->weight("Idle"), 0.5f, 1e-4f);
    const float yMidFade = s.string->transform().localPosition().y;
    // Idle alone would now be at 0.65 s and y 0.65, while Shot holds y at 0, so a blend of the two
    // lies between them.
    EXPECT_GT(yMidFade, 0.0f);
    EXPECT_LT(yMidFade, 0.75f);
    // Seven frames make 0.35 s, just past the fade, and that is when Idle stops. Wave sits on
    // layer 1, so a fade on layer 0 must leave it running.
    s.h.step(4);
    EXPECT_FALSE(s.player->isPlaying("Idle"));
    EXPECT_TRUE(s.player->isPlaying("Shot"));
    EXPECT_TRUE(s.player->isPlaying("Wave") || s.player->time("Wave") == 1.0f);

    const float t = s.player->time("Shot");
    s.player->crossFade("Shot", 0.3f);  // re-issued every frame by creatures: keeps playing
    s.h.step();
    EXPECT_GT(s.player->time("Shot"), t);
}

TEST(ClipPlayer, QueuedClipStartsWhenTheLayerIsDone) {
    BowScene s;
    s.player->play("Shot");
    s.player->queue("Idle");
    // Ten frames are 0.5 s, half of Shot, so Idle must still wait. Twelve more bring the total to
    // 1.1 s, past Shot's length of 1.
    s.h.step(10);
    EXPECT_FALSE(s.player->isPlaying("Idle"));
    s.h.step(12);
    EXPECT_TRUE(s.player->isPlaying("Idle"));
    s.player->play("Nope");
    EXPECT_TRUE(s.h.logged("ClipPlayer on /Bow: no clip \"Nope\""));
}

// Clip data of the wrong kind is an error naming the clip, track and key, never a throw.
TEST(ClipPlayer, BadClipDataNamesTheProblem) {
    // A context that finds no object and no layer, so the errors below come from the clip data
    // alone. contentDir() returns a reference, which is why the path is a member.
    struct NoContext : host::FieldContext {
        SceneObject* findObject(std::string_view) const override { return nullptr; }
        int layerNamed(std::string_view) const override { return -1; }
        const std::filesystem::path& contentDir() const override { return dir; }
        std::filesystem::path dir;
    };
    struct Case {
        const char* clip;
        const char* error;
    };
    const Case cases[] = {
        {R"({"name": "Shot", "tracks": [{"target": 5, "keys": []}]})", "clip Shot: track 0: target: expected an object path, got 5"},
        {R"({"name": "Shot", "tracks": [{"keys": [{"time": "soon"}]}]})", "clip Shot: track 0: key 0: time: expected a number, got \"soon\""},
        {R"({"name": "Shot", "length": 1e300})", "clip Shot: length: a number too large, got 1e+300"},
        {R"({"name": "Shot", "layer": 1e12})", "clip Shot: layer: expected a whole number from -1000000 to 1000000"},
        {R"({"name": "Shot", "tracks": [{"keys": [{"time": 0, "position": [0, 1e300, 0]}]}]})",
         "clip Shot: track 0: key 0: position: item 1: a number too large, got [0,1e+300,0]"},
        {R"({"name": "Shot", "tracks": [{"keys": [], "tagret": "x"}]})", "clip Shot: track 0: unknown track field \"tagret\""},
        {R"({"name": 5})", "a clip needs a \"name\""},
    };
    for (const Case& c : cases) {
        host::AnimationClip clip;
        const host::FieldError e = host::FieldCodec<host::AnimationClip>::read(nlohmann::json::parse(c.clip), clip, NoContext{});
        // An empty error means the clip was read; "(read)" then takes its place, so bad data that
        // gets accepted fails with a readable mismatch.
        EXPECT_EQ(e.value_or("(read)"), c.error) << c.clip;
    }
}

}  // namespace
