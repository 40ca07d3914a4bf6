// Every JSON file the game reads, written badly: each must end in one clear line naming the
// file, the place and the value, and the game must go on (defaults, or no new scene).

#include <gtest/gtest.h>

#include "host/adsdk/house_ad_network.h"
#include "host/anim/clip_player.h"
#include "host/input/sdl_input.h"
#include "host/testing/harness.h"

namespace {

using host::testing::Harness;

// One whole-number and one floating-point field, because the two are refused in different words:
// "expected a whole number" for lives, "expected a number" for speed.
struct Boat : host::Component {
    int lives = 3;
    float speed = 1.0f;
    static void describe(host::TypeBuilder<Boat>& t) {
        t.field("lives", &Boat::lives);
        t.field("speed", &Boat::speed);
    }
};

// Registers the types under the names the JSON below uses. ClipPlayer is there for the ClipTarget
// case, whose fault lies deep inside a component's own list.
host::testing::HarnessOptions options() {
    host::testing::HarnessOptions o;
    o.registerTypes = [](host::TypeRegistry& t) {
        t.add<Boat>("Boat");
        t.add<host::ClipPlayer>("ClipPlayer");
    };
    return o;
}

// The scene is sound and the fault sits in the template it uses. The name "B" replaces the
// template's "Boat", so the expected line gives the template's file and position but the object
// path /B.
constexpr const char* kUsesBadBoat = R"({"objects": [{"use": "templates/bad_boat.json", "name": "B"}]})";
// A sound template for the cases where the scene overrides part of it. Those scenes give no name,
// so their errors speak of /Boat, the name set here.
constexpr const char* kBoatTemplate = R"({"name": "Boat", "components": [{"type": "Boat", "lives": 2}]})";

// One bad file and the line it must produce. The name becomes the last part of the test's name,
// where gtest accepts letters, digits and underscores, and it must be unique in the list.
struct BadFile {
    const char* name;
    const char* file;  // under content/
    std::string text;
    std::string logged;  // the whole line; "{content}" stands for the content folder
};

class BadFiles : public ::testing::TestWithParam<BadFile> {};

// Reads the file the way the game does: scenes on load, config files on start, the input
// map and the ad settings through their loaders.
TEST_P(BadFiles, AreOneLineAndTheGameGoesOn) {
    const BadFile& c = GetParam();
    // The harness comes up before the bad file exists, so its first start is undisturbed. Files
    // that are read at start therefore need the restart further down.
    Harness h(options());
    h.writeContent("templates/boat.json", kBoatTemplate);
    h.writeContent("scenes/Good.json", R"({"objects": [{"name": "Keep"}]})");
    h.writeContent(c.file, c.text);
    const std::string file = c.file;
    // A template is not loaded by itself; this scene pulls it in, so template cases go through the
    // same failed load as scene cases.
    if (file.rfind("templates/", 0) == 0) h.writeContent("scenes/Bad.json", kUsesBadBoat);
    // These two loaders are called directly and their results dropped, since this test judges them
    // by the log line. Both paths also begin with "config/", so they have to be matched before the
    // general config branch, which would restart the game instead.
    if (file == "config/input.json") {
        (void)host::InputMapping::load(h.contentDir());
    } else if (file == "config/ads.json") {
        (void)host::readHouseAdSettings(h.contentDir() / file);
    } else if (file.rfind("config/", 0) == 0 || file == "scenes/list.json") {
        // Start-up reads these files, so a second start makes the game meet the bad one.
        h.restart();
    }
    // A good scene has to load even after a bad config file. It also puts /Keep in place, which
    // the failed load below must leave standing.
    ASSERT_TRUE(h.loadScene("Good"));
    // The prefix "scenes/Bad" leaves out scenes/list.json, which is no scene: its fault costs the
    // scene list but fails no load.
    if (file.rfind("scenes/Bad", 0) == 0 || file.rfind("templates/", 0) == 0) {
        EXPECT_FALSE(h.loadScene("Bad"));
        EXPECT_TRUE(h.logged("Scene \"Bad\" did not load"));
        EXPECT_NE(h.runtime().find("/Keep"), nullptr) << "the current scene stays";
    }
    std::string expected = c.logged;
    // Some messages give the full path and others the path under content/. The harness picks the
    // folder at run time, so the full form is filled in here; 9 is the length of "{content}".
    if (const auto at = expected.find("{content}"); at != std::string::npos)
        expected.replace(at, 9, h.contentDir().string());
    EXPECT_TRUE(h.logged(expected)) << "wanted: " << expected << "\n" << testing::PrintToString(h.log());
    // Loading once more after the failure shows that nothing half-built from the bad file stands
    // in the way.
    EXPECT_TRUE(h.loadScene("Good")) << "the game goes on";
}

// Positions are line:column, counted from 1, and point at the offending value: in {"layers":
// ["Default", 7]} the 7 is column 24. 6e666 is beyond a double and fails while parsing, whereas
// 1e300 parses and is refused later by the range of the int field. A bad override in a scene is
// blamed on the scene, a bad value in a template on the template. In DeepNesting the 201st bracket
// is the first one past the limit of 200, hence column 201. A change to a text here shifts the
// column it expects.
INSTANTIATE_TEST_SUITE_P(
    Reproducers, BadFiles,
    ::testing::Values(
        // A number beyond double range anywhere in any file.
        BadFile{"OverflowScene", "scenes/Bad.json", "6e666", "scenes/Bad.json:1:1: not valid JSON: number overflow parsing '6e666'"},
        BadFile{"OverflowField", "scenes/Bad.json", "{\"objects\": [\n  {\"name\": \"A\", \"position\": [0, 6e666, 0]}]}",
                "scenes/Bad.json:2:33: not valid JSON: number overflow parsing '6e666'"},
        BadFile{"OverflowLayers", "config/layers.json", "6e666",
                "{content}/config/layers.json:1:1: not valid JSON: number overflow parsing '6e666'; only the \"Default\" layer is known"},
        BadFile{"OverflowList", "scenes/list.json", "6e666",
                "scenes/list.json:1:1: not valid JSON: number overflow parsing '6e666'; no scene list"},
        BadFile{"OverflowInput", "config/input.json", R"({"deadZone": 6e666})",
                "config/input.json:1:14: not valid JSON: number overflow parsing '6e666'; using the default controls"},
        BadFile{"OverflowSettings", "config/settings.json", R"({"web": {"maxBytes": 6e666}})",
                "config/settings.json:1:22: not valid JSON: number overflow parsing '6e666'; using the default settings"},
        BadFile{"OverflowAds", "config/ads.json", R"({"fillRate": 6e666})",
                "{content}/config/ads.json:1:14: not valid JSON: number overflow parsing '6e666'; the house ad network uses its defaults"},
        // Config files of the wrong shape.
        BadFile{"LayersList", "config/layers.json", "[]",
                "{content}/config/layers.json:1:1: expected an object, got []; only the \"Default\" layer is known"},
        BadFile{"LayersNumber", "config/layers.json", "5",
                "{content}/config/layers.json:1:1: expected an object, got 5; only the \"Default\" layer is known"},
        BadFile{"LayerName", "config/layers.json", R"({"layers": ["Default", 7]})",
                "{content}/config/layers.json:1:24: /layers/1: expected a text, got 7; only the \"Default\" layer is known"},
        BadFile{"ListList", "scenes/list.json", "[]", "scenes/list.json:1:1: expected an object, got []; no scene list"},
        BadFile{"ListNumber", "scenes/list.json", "5", "scenes/list.json:1:1: expected an object, got 5; no scene list"},
        BadFile{"ListName", "scenes/list.json", R"({"scenes": ["Good", 5]})",
                "scenes/list.json:1:21: /scenes/1: expected a text, got 5; no scene list"},
        BadFile{"InputList", "config/input.json", "[]", "config/input.json:1:1: not an object; using the default controls"},
        BadFile{"InputName", "config/input.json", R"({"axes": [{"name": 5}]})",
                "config/input.json:1:11: an axis without a name; using the default controls"},
        BadFile{"SettingsList", "config/settings.json", "[5]",
                "config/settings.json:1:1: expected an object, got [5]; using the default settings"},
        BadFile{"PictureSide", "config/settings.json", R"({"web": {"maxPictureSide": 4}})",
                "config/settings.json:1:28: /web/maxPictureSide: expected a whole number from 16 to 2147483647, got 4; "
                "keeping the default"},
        BadFile{"AdsList", "config/ads.json", "[]", "{content}/config/ads.json:1:1: expected an object, got []; using the defaults"},
        // Scene values of the wrong kind.
        BadFile{"SceneList", "scenes/Bad.json", "[]", "scenes/Bad.json:1:1: a scene file needs an \"objects\" list"},
        BadFile{"NameNumber", "scenes/Bad.json", R"({"objects": [{"name": 5}]})",
                "scenes/Bad.json:1:23: /objects/0/name: expected a text, got 5"},
        BadFile{"FileKey", "scenes/Bad.json", R"({"objects": [{"name": "A", "components": [{"type": "Boat", "$file": 7}]}]})",
                "scenes/Bad.json:1:60: /A: Boat.$file: unknown field"},
        BadFile{"MergedType", "scenes/Bad.json",
                R"({"objects": [{"use": "templates/boat.json", "components": [{"type": 7, "lives": 1}]}]})",
                "scenes/Bad.json:1:69: /Boat: component type: expected a text, got 7"},
        BadFile{"MergedField", "scenes/Bad.json",
                "{\"objects\": [{\"use\": \"templates/boat.json\",\n  \"components\": [{\"type\": \"Boat\", \"lives\": \"x\"}]}]}",
                "scenes/Bad.json:2:44: /Boat: Boat.lives: expected a whole number, got \"x\""},
        BadFile{"TemplateField", "templates/bad_boat.json",
                "{\"name\": \"Boat\",\n \"components\": [{\"type\": \"Boat\", \"speed\": [1]}]}",
                "templates/bad_boat.json:2:43: /B: Boat.speed: expected a number, got [1]"},
        BadFile{"ClipTarget", "scenes/Bad.json", R"({"objects": [{"name": "Bow", "components": [{"type": "ClipPlayer",
                  "clips": [{"name": "Shot", "tracks": [{"target": 5, "keys": []}]}]}]}]})",
                "scenes/Bad.json:2:28: /Bow: ClipPlayer.clips: item 0: clip Shot: track 0: target: "
                "expected an object path, got 5"},
        BadFile{"WholeNumberTooBig", "scenes/Bad.json", R"({"objects": [{"name": "A", "components": [{"type": "Boat", "lives": 1e300}]}]})",
                "scenes/Bad.json:1:69: /A: Boat.lives: expected a whole number from -2147483648 to 2147483647, got 1e+300"},
        BadFile{"LayerTooBig", "scenes/Bad.json", R"({"objects": [{"name": "A", "layer": 18446744073709551615}]})",
                "scenes/Bad.json:1:37: /A: layer: no layer 18446744073709551615 in config/layers.json"},
        BadFile{"UseNumber", "scenes/Bad.json", R"({"objects": [{"use": 5}]})",
                "scenes/Bad.json:1:22: /objects/0: use: expected a text, got 5"},
        BadFile{"ComponentsNumber", "scenes/Bad.json", R"({"objects": [{"name": "A", "components": 5}]})",
                "scenes/Bad.json:1:42: /A: components: expected a list, got 5"},
        BadFile{"ChildNumber", "scenes/Bad.json", R"({"objects": [{"name": "A", "children": [5]}]})",
                "scenes/Bad.json:1:41: /objects/0/children/0: an object entry must be a JSON object, got 5"},
        BadFile{"DeepNesting", "scenes/Bad.json", std::string(300, '[') + std::string(300, ']'),
                "scenes/Bad.json:1:201: lists and objects nest deeper than 200"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
