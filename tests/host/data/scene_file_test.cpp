/*
 * Checks the way from scene and template files to live objects, and the scene manager that runs
 * such loads. Most tests write JSON into a harness's content folder, load it by scene name or
 * create a template at run time, and then look at the objects or the log. Templates are merged
 * under the entries that use them, fields and references are set, and components are created after
 * that. Files that are read at start, such as the layer and scene lists, need a restart after they
 * are written.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "host/testing/harness.h"

namespace {

using host::Component;
using host::Handle;
using host::SceneObject;
using host::testing::Harness;
using host::testing::HarnessOptions;

// A second component type, so that references to a particular kind of component and entries with
// several types can be tested.
struct Slider : Component {
    float value = 0;
    static void describe(host::TypeBuilder<Slider>& t) { t.field("value", &Slider::value); }
};

// Holds one field of each kind the tests set from a file: numbers, a flag, text, a vector, a
// reference to an object, one to a component, and a list of references. A field the file leaves
// out keeps the initial value given here.
struct Ship : Component {
    float speed = 1.0f;
    int lives = 3;
    bool controlledByInput = false;
    std::string label;
    glm::vec3 offset{0.0f};
    // Written in files as a path from the object that owns the component: "Fin" is a child,
    // "../Yacht" a sibling, and "/Yacht" would start at the scene's roots.
    Handle<SceneObject> target;
    // The path needs "#" and a component type after the object, and the component must be of the
    // handle's kind; "/A#Ship" is refused for this field.
    Handle<Slider> Throttle;
    std::vector<Handle<SceneObject>> raycastPoints;
    // Set by onCreate and not listed in describe, so true means that creation really ran.
    bool created = false;
    // Remembers whether the target was there at the moment of creation, since looking after the
    // load could not tell the order.
    bool sawTargetOnCreate = false;
    void onCreate() override {
        created = true;
        sawTargetOnCreate = target.exists();
    }
    // The names given here are the keys that files must use. They are also the names offered in
    // "did you mean" when a key is not known.
    static void describe(host::TypeBuilder<Ship>& t) {
        t.field("speed", &Ship::speed);
        t.field("lives", &Ship::lives);
        t.field("controlledByInput", &Ship::controlledByInput);
        t.field("label", &Ship::label);
        t.field("offset", &Ship::offset);
        t.field("target", &Ship::target);
        t.field("Throttle", &Ship::Throttle);
        t.field("raycastPoints", &Ship::raycastPoints);
    }
};

// Shared by the tests that need both types; a type must be registered under the name the files use
// before a scene can hold it.
HarnessOptions options() {
    HarnessOptions o;
    o.registerTypes = [](host::TypeRegistry& types) {
        types.add<Ship>("Ship");
        types.add<Slider>("Slider");
    };
    return o;
}

TEST(SceneFile, BuildsObjectsFieldsAndReferences) {
    Harness h(options());
    // A layer is stored as its position in this list, so "Boat" becomes 1. The restart comes
    // before the scene is loaded so that the names are known by then.
    h.writeContent("config/layers.json", R"({"layers": ["Default", "Boat"]})");
    h.restart();
    h.writeContent("scenes/Sea.json", R"({
      // comments are allowed
      "objects": [
        { "name": "Canvas", "children": [ { "name": "Throttle", "components": [ { "type": "Slider" } ] } ] },
        { "name": "Boat", "tag": "Player", "layer": "Boat", "position": [1, 2, 3], "rotation": [0, 90, 0],
          "components": [ { "type": "Ship", "speed": 2.5, "lives": 5, "controlledByInput": true, "label": "mine",
                            "offset": [0, 1, 0], "target": "../Yacht", "Throttle": "/Canvas/Throttle#Slider",
                            "raycastPoints": ["Probes/Bow", "Probes/Stern"] } ],
          "children": [ { "name": "Probes", "children": [ { "name": "Bow" }, { "name": "Stern" } ] } ] },
        { "name": "Yacht", "active": false }
      ]})");
    ASSERT_TRUE(h.loadScene("Sea")) << (h.log().empty() ? "" : h.log().front());
    SceneObject* boat = h.runtime().find("/Boat");
    ASSERT_NE(boat, nullptr);
    Ship* ship = boat->getComponent<Ship>();
    ASSERT_NE(ship, nullptr);
    EXPECT_EQ(boat->tag(), "Player");
    // "Boat" is second in the layer list, and positions count from 0.
    EXPECT_EQ(boat->layer(), 1);
    EXPECT_FLOAT_EQ(boat->transform().position().y, 2.0f);
    EXPECT_FLOAT_EQ(ship->speed, 2.5f);
    EXPECT_EQ(ship->lives, 5);
    EXPECT_TRUE(ship->controlledByInput);
    EXPECT_EQ(ship->label, "mine");
    EXPECT_FLOAT_EQ(ship->offset.y, 1.0f);
    // Yacht comes after Boat in the file, so this reference cannot be resolved while Boat is being
    // read; it has to wait until the objects of the scene exist.
    EXPECT_EQ(ship->target.get(), h.runtime().find("/Yacht"));
    // An object that starts inactive can still be the target of a reference.
    EXPECT_FALSE(ship->target->activeSelf());
    EXPECT_EQ(ship->Throttle.get(), h.runtime().find("/Canvas/Throttle")->getComponent<Slider>());
    ASSERT_EQ(ship->raycastPoints.size(), 2u);
    EXPECT_EQ(ship->raycastPoints[1].get(), h.runtime().find("/Boat/Probes/Stern"));
    // Boat's Ship refers to an object further down the file, so this also shows that creation
    // waits for the whole scene and not just for the object at hand.
    EXPECT_TRUE(ship->sawTargetOnCreate) << "fields are set before any component is created";
}

struct BadFile {
    // Becomes part of the test's name, so it may hold only letters and digits here and must differ
    // from case to case.
    const char* name;
    const char* text;
    const char* expected;  // the whole error line
};

class SceneFileErrors : public ::testing::TestWithParam<BadFile> {};

// A good scene is loaded first, so that there is something to lose when the bad one fails. The log
// must then hold two lines: the exact error and the summary that the scene did not load.
TEST_P(SceneFileErrors, NameFileObjectAndFieldAndLoadNothing) {
    Harness h(options());
    h.writeContent("scenes/Good.json", R"({"objects": [{"name": "Keep"}]})");
    ASSERT_TRUE(h.loadScene("Good"));
    h.writeContent("scenes/Bad.json", GetParam().text);
    EXPECT_FALSE(h.loadScene("Bad"));
    EXPECT_TRUE(h.logged(GetParam().expected)) << (h.log().empty() ? "(no log)" : h.log().front());
    EXPECT_TRUE(h.logged("Scene \"Bad\" did not load"));
    EXPECT_NE(h.runtime().find("/Keep"), nullptr) << "the current scene stays";
}

// The column tells what is wrong: an unknown field or key points at the key, as with "sped" at 60,
// while a bad value points at the value, as with "many" at 69. For a list it points at the list's
// opening bracket and the text names the item, counted from 0. The reference "B" has no leading
// slash, so it is looked for under /A. An entry that has no name yet is called by its pointer,
// /objects/0.
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneFileErrors,
    ::testing::Values(
        BadFile{"Syntax", "{\"objects\": [\n  {\"name\": \"A\",}\n]}",
                "scenes/Bad.json:2:16: not valid JSON: syntax error while parsing object key - unexpected '}'; "
                "expected string literal"},
        BadFile{"UnknownType", R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Nope"}]}]}]})",
                "scenes/Bad.json:1:79: /A/B: unknown component type \"Nope\""},
        BadFile{"UnknownField", R"({"objects": [{"name": "A", "components": [{"type": "Ship", "sped": 2}]}]})",
                "scenes/Bad.json:1:60: /A: Ship.sped: unknown field; did you mean \"speed\"?"},
        // A field renamed since the scene was written: the key still ends like the new name.
        BadFile{"RenamedField", R"({"objects": [{"name": "A", "components": [{"type": "Ship", "shipRaycastPoints": []}]}]})",
                "scenes/Bad.json:1:60: /A: Ship.shipRaycastPoints: unknown field; did you mean \"raycastPoints\"?"},
        BadFile{"UnknownFieldLikeNothing", R"({"objects": [{"name": "A", "components": [{"type": "Ship", "colourID": 2}]}]})",
                "scenes/Bad.json:1:60: /A: Ship.colourID: unknown field"},
        BadFile{"WrongValueType", R"({"objects": [{"name": "A", "components": [{"type": "Ship", "lives": "many"}]}]})",
                "scenes/Bad.json:1:69: /A: Ship.lives: expected a whole number, got \"many\""},
        BadFile{"DanglingReference", R"({"objects": [{"name": "A", "components": [{"type": "Ship", "target": "../Gone"}]}]})",
                "scenes/Bad.json:1:70: /A: Ship.target: no object at \"../Gone\""},
        BadFile{"WrongComponentKind", R"({"objects": [{"name": "A", "components": [{"type": "Ship", "Throttle": "/A#Ship"}]}]})",
                "scenes/Bad.json:1:72: /A: Ship.Throttle: \"/A#Ship\" is not a component of the field's kind"},
        BadFile{"BadListItem", R"({"objects": [{"name": "A", "components": [{"type": "Ship", "raycastPoints": ["/A", "B"]}]}]})",
                "scenes/Bad.json:1:77: /A: Ship.raycastPoints: item 1: no object at \"B\""},
        BadFile{"UnknownKey", R"({"objects": [{"name": "A", "postion": [0, 0, 0]}]})",
                "scenes/Bad.json:1:28: /A: unknown key \"postion\""},
        BadFile{"MissingTemplate", R"({"objects": [{"use": "templates/none.json"}]})",
                "scenes/Bad.json:1:22: /objects/0: use: templates/none.json: cannot be read"}),
    [](const auto& info) { return std::string(info.param.name); });

// The same template is used in two ways, by a scene entry with overrides and by a call at run
// time. Both must end up with the template's values and with references inside their own copy.
TEST(SceneFile, TemplatesAreUsedByScenesAndCreatedAtRunTime) {
    Harness h(options());
    h.writeContent("templates/shark.json", R"({
      "name": "Shark", "tag": "Animal",
      "components": [ { "type": "Ship", "speed": 4, "target": "Fin" } ],
      "children": [ { "name": "Fin" } ] })");
    // The entry gives its own name and position, changes one field of the template's Ship and adds
    // a child beside "Fin".
    h.writeContent("scenes/Sea.json", R"({"objects": [
      { "use": "templates/shark.json", "name": "Shark 1", "position": [30, 0, 12],
        "components": [ { "type": "Ship", "lives": 9 } ], "children": [ { "name": "Tail" } ] } ]})");
    ASSERT_TRUE(h.loadScene("Sea"));
    SceneObject* shark = h.runtime().find("/Shark 1");
    ASSERT_NE(shark, nullptr);
    EXPECT_EQ(shark->tag(), "Animal");
    EXPECT_FLOAT_EQ(shark->transform().position().x, 30.0f);
    ASSERT_EQ(shark->getComponents<Ship>().size(), 1u) << "a component of the template's type is overridden, not added";
    Ship* ship = shark->getComponent<Ship>();
    EXPECT_FLOAT_EQ(ship->speed, 4.0f);
    EXPECT_EQ(ship->lives, 9);
    // "Fin" is looked up from the object that was built, so it means this shark's own child.
    EXPECT_EQ(ship->target.get(), shark->findChild("Fin"));
    EXPECT_NE(shark->findChild("Tail"), nullptr);

    SceneObject* spawned = h.runtime().instantiate("templates/shark.json", {5, 0, 0});
    ASSERT_NE(spawned, nullptr);
    // Creation has already run when the call returns; no frame step is needed.
    EXPECT_TRUE(spawned->getComponent<Ship>()->created);
    EXPECT_FLOAT_EQ(spawned->transform().position().x, 5.0f);
    // The second copy points at its own fin and not at that of the shark placed by the scene.
    EXPECT_EQ(spawned->getComponent<Ship>()->target.get(), spawned->findChild("Fin"));

    // A template that cannot be read gives a null pointer and a log line, so callers must check
    // the result.
    EXPECT_EQ(h.runtime().instantiate("templates/missing.json"), nullptr);
    EXPECT_TRUE(h.logged("templates/missing.json: cannot be read"));
}

// One template used by many entries, through another template and as a child: each object
// gets the template's values under its own overrides alone, and a nested template edited on
// disk between loads is what the next load builds.
TEST(SceneFile, EveryUseOfATemplateGetsOnlyItsOwnOverrides) {
    Harness h(options());
    h.writeContent("templates/hull.json", R"({"name": "Hull", "components": [ { "type": "Ship", "speed": 1, "lives": 1 } ],
      "children": [ { "name": "Keel", "components": [ { "type": "Slider", "value": 1 } ] } ] })");
    // The hull comes in twice here, as the base of the boat and as its child "Tender". An override
    // put on the boat must not reach the tender.
    h.writeContent("templates/boat.json", R"({"use": "templates/hull.json", "name": "Boat",
      "children": [ { "use": "templates/hull.json", "name": "Tender" } ] })");
    // A changes just the lives and B just the speed, so a value leaking from one use to another
    // would show in the rows below. The last entry uses the plain hull and takes its name from it.
    h.writeContent("scenes/Sea.json", R"({"objects": [
      { "use": "templates/boat.json", "name": "A", "components": [ { "type": "Ship", "lives": 5 } ] },
      { "use": "templates/boat.json", "name": "B", "components": [ { "type": "Ship", "speed": 9 } ] },
      { "use": "templates/hull.json" } ]})");
    struct Seen {
        const char* path;
        float speed;
        int lives;
    };
    // Loads the scene afresh and compares each row, the keel's slider included. An ASSERT in here
    // leaves just this lambda, so the test itself goes on to the next call.
    auto expect = [&](const std::vector<Seen>& rows, float keel) {
        ASSERT_TRUE(h.loadScene("Sea")) << (h.log().empty() ? "" : h.log().back());
        for (const Seen& row : rows) {
            SceneObject* o = h.runtime().find(row.path);
            ASSERT_NE(o, nullptr) << row.path;
            EXPECT_FLOAT_EQ(o->getComponent<Ship>()->speed, row.speed) << row.path;
            EXPECT_EQ(o->getComponent<Ship>()->lives, row.lives) << row.path;
            EXPECT_FLOAT_EQ(o->findChild("Keel")->getComponent<Slider>()->value, keel) << row.path;
        }
    };
    // A keeps the hull's speed 1 and has its own lives 5; B has its own speed 9 and keeps lives 1.
    // The plain hull and both tenders still have 1 and 1.
    expect({{"/A", 1, 5}, {"/B", 9, 1}, {"/Hull", 1, 1}, {"/A/Tender", 1, 1}, {"/B/Tender", 1, 1}}, 1);
    // Only the innermost template changes. The scene and boat.json stay as they are, so the new
    // values can arrive only if the nested file is checked again too.
    h.writeContent("templates/hull.json", R"({"name": "Hull", "components": [ { "type": "Ship", "speed": 2, "lives": 1 } ],
      "children": [ { "name": "Keel", "components": [ { "type": "Slider", "value": 4 } ] } ] })");
    // Both writes may fall within one tick of the file clock. Setting the time five seconds ahead
    // makes sure that the file counts as changed.
    std::filesystem::last_write_time(h.contentDir() / "templates/hull.json",
                                     std::filesystem::file_time_type::clock::now() + std::chrono::seconds(5));
    // A takes the new speed 2 from the hull but keeps lives 5; B's own speed 9 still wins over it.
    // The keels move from 1 to 4.
    expect({{"/A", 2, 5}, {"/B", 9, 1}, {"/Hull", 2, 1}, {"/A/Tender", 2, 1}}, 4);
}

// Two levels of templates under a scene entry: keys and fields merge level by level, the
// latest winning; components of a type the templates lack are added, two of one type too.
TEST(SceneFile, TemplatesOfTemplatesMergeFieldByField) {
    Harness h(options());
    // The deepest level turns both the object and its Ship off, so the "true" values one level up
    // have something to override.
    h.writeContent("templates/hull.json", R"({
      "name": "Hull", "tag": "Hull", "active": false,
      "components": [ { "type": "Ship", "speed": 1, "lives": 1, "label": "hull", "enabled": false } ],
      "children": [ { "name": "Keel" } ] })");
    h.writeContent("templates/boat.json", R"({
      "use": "templates/hull.json", "name": "Boat", "active": true,
      "components": [ { "type": "Ship", "lives": 2, "enabled": true } ],
      "children": [ { "name": "Mast" } ] })");
    // Ship is known from the templates, so its entry merges into the existing component. The
    // templates have no Slider, so both entries become components of their own.
    h.writeContent("scenes/Sea.json", R"({"objects": [
      { "use": "templates/boat.json", "name": "Mine",
        "components": [ { "type": "Ship", "label": "mine" }, { "type": "Slider", "value": 7 }, { "type": "Slider" } ],
        "children": [ { "name": "Flag" } ] } ]})");
    ASSERT_TRUE(h.loadScene("Sea")) << (h.log().empty() ? "" : h.log().front());
    SceneObject* boat = h.runtime().find("/Mine");
    ASSERT_NE(boat, nullptr);
    // Set by the hull alone and passed up through two levels.
    EXPECT_EQ(boat->tag(), "Hull");
    EXPECT_TRUE(boat->activeSelf());
    ASSERT_EQ(boat->getComponents<Ship>().size(), 1u);
    const Ship* ship = boat->getComponent<Ship>();
    // One component with values from three places: speed 1 from the hull, lives 2 from the boat
    // and the label from the scene.
    EXPECT_FLOAT_EQ(ship->speed, 1.0f);
    EXPECT_EQ(ship->lives, 2);
    EXPECT_EQ(ship->label, "mine");
    EXPECT_TRUE(ship->enabled());
    const auto sliders = boat->getComponents<Slider>();
    ASSERT_EQ(sliders.size(), 2u) << "a type the templates lack may come twice in one entry";
    EXPECT_FLOAT_EQ(sliders[0]->value, 7.0f);
    // The second slider has no value in the file and shows the default 0, so it did not pick up
    // the 7 from the one before it.
    EXPECT_FLOAT_EQ(sliders[1]->value, 0.0f);
    std::vector<std::string> children;
    for (const auto& child : boat->children()) children.push_back(child->name());
    EXPECT_EQ(children, (std::vector<std::string>{"Keel", "Mast", "Flag"})) << "template children come first";
}

// Errors inside a template name the template's own file and place; an entry without a name
// yet is called by its JSON pointer in that file.
TEST(SceneFile, ErrorsInTemplatesPointIntoTheTemplate) {
    struct Case {
        const char* templateText;
        const char* expected;
    };
    // The position belongs to the template file, while the object's path is the one in the scene:
    // the template calls itself "T", but the entry that uses it says "A", so the path reads /A. A
    // child that was built without a name shows up as "Object".
    const Case cases[] = {
        {R"({"name": "T", "children": [{"components": [{"type": "Ship", "sped": 1}]}]})",
         "templates/t.json:1:61: /A/Object: Ship.sped: unknown field; did you mean \"speed\"?"},
        {R"({"name": "T", "children": [{"children": 5}]})",
         "templates/t.json:1:41: /children/0: children: expected a list, got 5"},
        {R"({"children": [{"name": "C", "use": 7}]})",
         "templates/t.json:1:36: /A/C: use: expected a text, got 7"},
        {R"({"children": [{"use": "../x.json"}]})",
         "templates/t.json:1:23: /children/0: use: \"../x.json\" is refused: \"..\" leaves the content folder"},
        {R"({"name": "T", "components": [{"type": "Ship", "lives": "many"}]})",
         "templates/t.json:1:56: /A: Ship.lives: expected a whole number, got \"many\""},
    };
    for (const Case& c : cases) {
        // A fresh harness per case keeps the log and the template file of one case out of the
        // next.
        Harness h(options());
        h.writeContent("templates/t.json", c.templateText);
        h.writeContent("scenes/Bad.json", R"({"objects": [{"use": "templates/t.json", "name": "A"}]})");
        EXPECT_FALSE(h.loadScene("Bad"));
        EXPECT_TRUE(h.logged(c.expected)) << (h.log().empty() ? "(no log)" : h.log().front());
    }
}

// A template among its own children (directly or round a loop) would build for ever: the load
// stops with one line instead of running off the end of the stack.
TEST(SceneFile, ATemplateThatContainsItselfIsRefused) {
    // The first round makes a.json contain itself. The second sends a.json to b.json and back
    // again, a loop that a check of a file against its direct parent would miss.
    for (const char* loop : {"templates/a.json", "templates/b.json"}) {
        SCOPED_TRACE(loop);
        Harness h(options());
        h.writeContent("templates/a.json", std::string(R"({"name": "A", "children": [{"use": ")") + loop + R"("}]})");
        // Written in both rounds but reached only in the second.
        h.writeContent("templates/b.json", R"({"name": "B", "children": [{"use": "templates/a.json"}]})");
        h.writeContent("scenes/Loop.json", R"({"objects": [{"use": "templates/a.json"}]})");
        EXPECT_FALSE(h.loadScene("Loop"));
        // The loop is found many levels deep or after one round, yet the message must appear once
        // and not again for each level on the way out.
        const auto hits = std::count_if(h.log().begin(), h.log().end(), [](const std::string& line) {
            return line.find("does a template use itself?") != std::string::npos;
        });
        EXPECT_EQ(hits, 1);
    }
}

TEST(SceneManager, LoadsByListPositionOnTheNextFrame) {
    Harness h(options());
    // Positions count from 0, so load(1) below means "Menu". The restart makes the runtime read
    // this list.
    h.writeContent("scenes/list.json", R"({"scenes": ["Consent", "Menu"]})");
    h.writeContent("scenes/Consent.json", R"({"objects": [{"name": "C"}]})");
    h.writeContent("scenes/Menu.json", R"({"objects": [{"name": "M"}]})");
    h.restart();
    // The request is just noted here and carried out by the next step, so code that asks for a
    // load can finish its frame with the current scene.
    h.runtime().scenes().load(1);
    EXPECT_EQ(h.runtime().find("/M"), nullptr) << "not before the next frame";
    h.step();
    EXPECT_NE(h.runtime().find("/M"), nullptr);
    EXPECT_EQ(h.runtime().scenes().activeScenePosition(), 1);
    // The list has two entries, so 5 is past its end, and "Nowhere" is in no entry. Both are
    // refused at the call: the lines are in the log without another step.
    h.runtime().scenes().load(5);
    h.runtime().scenes().load("Nowhere");
    EXPECT_TRUE(h.logged("No scene at list position 5; nothing loaded"));
    EXPECT_TRUE(h.logged("Scene \"Nowhere\" is not in the scene list; nothing loaded"));
}

// Follows one load through its stages: nothing at first, partial progress over several frames, a
// hold at 0.9 while activation is forbidden, then completion one step after it is allowed.
TEST(SceneManager, BackgroundLoadHoldsAtNinetyPercentUntilAllowed) {
    Harness h(options());
    std::string objects;
    // The comma goes before each object but the first, giving the names O0 to O299.
    for (int i = 0; i < 300; ++i) objects += std::string(i ? "," : "") + R"({"name": "O)" + std::to_string(i) + "\"}";
    h.writeContent("scenes/Big.json", "{\"objects\": [" + objects + "]}");
    auto load = h.runtime().scenes().loadInBackground("Big");
    // Set before the first step; a load left to itself could finish and switch scenes during the
    // frames below.
    load->setAllowActivation(false);
    EXPECT_FLOAT_EQ(load->progress(), 0.0f);
    float last = 0.0f;
    bool sawPartial = false;
    // Thirty frames are plenty for 300 objects to be prepared, so progress has reached its hold by
    // the end of the loop. On the way it may stand still but must not go back.
    for (int i = 0; i < 30; ++i) {
        h.step();
        EXPECT_GE(load->progress(), last);
        last = load->progress();
        sawPartial = sawPartial || (last > 0.0f && last < 0.9f);
    }
    EXPECT_TRUE(sawPartial) << "a big scene takes several frames";
    EXPECT_FLOAT_EQ(load->progress(), 0.9f);
    EXPECT_FALSE(load->isDone());
    // Objects prepared in the background cannot be found in the runtime until the scene is
    // activated.
    EXPECT_EQ(h.runtime().find("/O0"), nullptr);
    load->setAllowActivation(true);
    // A single frame is enough to activate, because the objects were prepared beforehand.
    h.step();
    EXPECT_TRUE(load->isDone());
    EXPECT_FLOAT_EQ(load->progress(), 1.0f);
    EXPECT_NE(h.runtime().find("/O299"), nullptr);
}

}  // namespace

namespace {

// Moves its own root from the scene to the kept objects while the scene's components are still
// being created, so the list of roots changes during the walk over it.
struct KeepsItself : host::Component {
    void onCreate() override { runtime().keepAcrossLoads(object()); }
};
// Records that creation reached this object; it sits on the root that could be skipped.
struct Flag : host::Component {
    bool created = false;
    void onCreate() override { created = true; }
};

TEST(SceneManager, ARootKeptDuringCreationDoesNotSkipTheNextRoot) {
    host::testing::HarnessOptions o;
    o.registerTypes = [](host::TypeRegistry& types) {
        types.add<KeepsItself>("KeepsItself");
        types.add<Flag>("Flag");
    };
    host::testing::Harness h(o);
    // The order matters: the root that leaves comes first. Once "Ads" is gone, "Next" moves from
    // position 0 + 1 to 0, and a walk that went on to position 1 would pass it by.
    h.writeContent("scenes/Boot.json", R"({"objects": [
      {"name": "Ads", "components": [{"type": "KeepsItself"}]},
      {"name": "Next", "components": [{"type": "Flag"}]}]})");
    ASSERT_TRUE(h.loadScene("Boot"));
    EXPECT_TRUE(h.runtime().find("/Next")->getComponent<Flag>()->created);
    // Shows that the root really moved, without which the check above would prove nothing.
    EXPECT_EQ(h.runtime().scenes().keptObjects().roots().size(), 1u);
}

}  // namespace

namespace {

// Parsed files are kept between loads; a file edited on disk (even to the same size) is read
// again, and one that broke and was mended loads again.
TEST(SceneFile, KeptFilesAreReadAgainOnceChangedOnDisk) {
    Harness h(options());
    h.restart();
    const auto file = h.contentDir() / "templates/buoy.json";
    // Writes the file and sets its time a given number of seconds ahead. The callers use 1, 2, 3
    // and 4, so each version is later than the one before, although the whole test may run within
    // a second.
    auto write = [&](const std::string& text, int secondsLater) {
        h.writeContent("templates/buoy.json", text);
        std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() +
                                                   std::chrono::seconds(secondsLater));
    };
    // Builds a new object from the template and reads its speed; -1, which no version of the file
    // uses, means that nothing was built.
    auto speedOf = [&]() -> float {
        SceneObject* made = h.runtime().instantiate("templates/buoy.json");
        return made ? made->getComponent<Ship>()->speed : -1.0f;
    };
    write(R"({"name": "Buoy", "components": [{"type": "Ship", "speed": 1}]})", 1);
    EXPECT_EQ(speedOf(), 1.0f);
    // Nothing changed on disk in between, so a second use must give the same value whether or not
    // the file is read again.
    EXPECT_EQ(speedOf(), 1.0f);
    // Only one digit differs, so the size cannot reveal the change and the time has to.
    write(R"({"name": "Buoy", "components": [{"type": "Ship", "speed": 7}]})", 2);  // same size
    EXPECT_EQ(speedOf(), 7.0f);
    // The text breaks off in the middle of a value. The result must be a failure, not the 7 from
    // the last good version.
    write(R"({"name": "Buoy", "components": [{"type": "Ship", "speed": )", 3);
    EXPECT_EQ(speedOf(), -1.0f);
    // The failure must not be remembered once the file has changed again.
    write(R"({"name": "Buoy", "components": [{"type": "Ship", "speed": 3}]})", 4);
    EXPECT_EQ(speedOf(), 3.0f);
}

}  // namespace
