// Scene load against parsing its JSON. For the game's GamePlay scene (with every template it
// uses) and a synthetic big scene of squads written out, prints: the time to parse the JSON
// of the scene and of each template it uses once (texts in memory, comments allowed, as the
// game reads them); the time to read those files as the load does (readJsonFile); the time of
// the whole load through SceneBuilder (reading the files, merging templates, creating the
// objects, setting and resolving their fields), first with nothing kept from earlier loads
// and then repeated with the run's parsed files kept; and load / parse. Medians, with the
// fastest and slowest run, over R runs.
//
//   scene_load_bench [--runs R] [--squads S]      (default R = 25, S = 100)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/registration.h"
#include "host/data/json_file.h"
#include "host/data/scene_builder.h"
#include "host/scene/scene.h"
#include "host/testing/harness.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Spread {
    double median = 0, least = 0, most = 0;
};

Spread spreadOf(std::vector<double> runs) {
    std::sort(runs.begin(), runs.end());
    return {runs[runs.size() / 2], runs.front(), runs.back()};
}

std::string readAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every "use" anywhere in `value`.
void collectUses(const nlohmann::json& value, std::set<std::string>& out) {
    if (value.is_object()) {
        if (auto use = value.find("use"); use != value.end() && use->is_string())
            out.insert(std::filesystem::path(use->get<std::string>()).lexically_normal().generic_string());
        for (const auto& member : value) collectUses(member, out);
    } else if (value.is_array()) {
        for (const auto& item : value) collectUses(item, out);
    }
}

// The texts of the scene and of every template it reaches, each once (as the builder reads them).
std::vector<std::string> sceneTexts(const std::filesystem::path& contentDir, const std::filesystem::path& scene,
                                    std::vector<std::filesystem::path>& files) {
    files = {scene};
    std::vector<std::string> texts{readAll(scene)};
    std::set<std::string> seen, pending;
    collectUses(nlohmann::json::parse(texts.front(), nullptr, true, true), pending);
    while (!pending.empty()) {
        const std::string path = *pending.begin();
        pending.erase(pending.begin());
        if (!seen.insert(path).second) continue;
        files.push_back(contentDir / path);
        texts.push_back(readAll(files.back()));
        std::set<std::string> more;
        collectUses(nlohmann::json::parse(texts.back(), nullptr, true, true), more);
        for (const std::string& m : more)
            if (!seen.count(m)) pending.insert(m);
    }
    return texts;
}

std::size_t countObjects(const host::SceneObject& o) {
    std::size_t n = 1;
    for (const auto& child : o.children()) n += countObjects(*child);
    return n;
}

void measure(const char* title, host::Services& services, const std::filesystem::path& contentDir,
             const std::filesystem::path& scene, int runs) {
    std::vector<std::filesystem::path> files;
    const std::vector<std::string> texts = sceneTexts(contentDir, scene, files);
    std::size_t bytes = 0;
    for (const std::string& t : texts) bytes += t.size();

    std::vector<double> parse, read, load, cold;
    std::size_t objects = 0;
    for (int run = 0; run < runs + 1; ++run) {  // the first run warms the caches and is dropped
        auto start = Clock::now();
        std::size_t values = 0;
        for (const std::string& t : texts) values += nlohmann::json::parse(t, nullptr, true, true).size();
        const double parseMs = msSince(start);

        // The files as the load reads them: from disk, with the checks it makes.
        start = Clock::now();
        for (const std::filesystem::path& f : files) values += host::readJsonFile(f).value ? 1 : 0;
        const double readMs = msSince(start);

        // The builder's end is part of the load, as the parse above frees what it made. The
        // files the run keeps parsed are dropped first for a load that starts from nothing
        // (the first of a run), and kept for one that repeats (the next level, a replay).
        auto loadOnce = [&](bool dropKept) {
            if (dropKept) services.jsonFiles().clear();
            const auto begin = Clock::now();
            std::unique_ptr<host::Scene> built;
            {
                host::SceneBuilder builder(services, "Bench", scene);
                while (!builder.step()) {
                }
                built = builder.takeScene();
                if (!built) {
                    std::fprintf(stderr, "%s did not load: %s\n", title, builder.error().c_str());
                    std::exit(1);
                }
            }
            const double ms = msSince(begin);
            objects = 0;
            for (const auto& root : built->roots()) objects += countObjects(*root);
            return ms;
        };
        const double coldMs = loadOnce(true);
        const double loadMs = loadOnce(false);
        if (values == 0) std::exit(1);  // keeps the parse from being optimised away
        if (run == 0) continue;
        parse.push_back(parseMs);
        read.push_back(readMs);
        load.push_back(loadMs);
        cold.push_back(coldMs);
    }
    const Spread p = spreadOf(parse), r = spreadOf(read), l = spreadOf(load), c = spreadOf(cold);
    std::printf("%-9s %3zu files %6.1f KiB %5zu objects | parse %7.3f ms (%.3f-%.3f) | files read %7.3f ms (%.3f-%.3f)\n",
                title, texts.size(), double(bytes) / 1024.0, objects, p.median, p.least, p.most, r.median, r.least,
                r.most);
    std::printf("%-9s first load %7.3f ms (%.3f-%.3f), load/parse %.2f | repeated load %7.3f ms (%.3f-%.3f), "
                "load/parse %.2f\n",
                title, c.median, c.least, c.most, c.median / p.median, l.median, l.least, l.most, l.median / p.median);
}

// ---- the synthetic scene ----

struct Armour : host::Component {
    float speed = 1.0f;
    int lives = 3;
    bool steady = false;
    std::string label;
    glm::vec3 offset{0.0f};
    host::Handle<host::SceneObject> target;
    std::vector<host::Handle<host::SceneObject>> probes;
    static void describe(host::TypeBuilder<Armour>& t) {
        t.field("speed", &Armour::speed);
        t.field("lives", &Armour::lives);
        t.field("steady", &Armour::steady);
        t.field("label", &Armour::label);
        t.field("offset", &Armour::offset);
        t.field("target", &Armour::target);
        t.field("probes", &Armour::probes);
    }
};

struct Marker : host::Component {
    float value = 0;
    std::string note;
    static void describe(host::TypeBuilder<Marker>& t) {
        t.field("value", &Marker::value);
        t.field("note", &Marker::note);
    }
};

// A big scene written out: `squads` squads of ten units, each unit an object with two
// components and two children; one unit in each squad comes from a template instead, with
// overrides, as levels place their animals.
void writeSynthetic(host::testing::Harness& h, int squads) {
    h.writeContent("templates/unit.json", R"({
      "name": "Unit", "tag": "Unit", "position": [0, 0, 0], "scale": [1, 1, 1],
      "components": [
        { "type": "Armour", "speed": 2, "lives": 3, "label": "unit", "offset": [0, 1, 0],
          "target": "Bow", "probes": ["Bow", "Stern"] },
        { "type": "Marker", "value": 1, "note": "a unit" }
      ],
      "children": [
        { "name": "Bow", "position": [0, 0, 1], "components": [ { "type": "Marker", "value": 2 } ] },
        { "name": "Stern", "position": [0, 0, -1], "components": [ { "type": "Marker", "value": 3 } ] }
      ]
    })");
    std::string scene = "{\n  \"objects\": [\n    { \"name\": \"Base\", \"components\": [ { \"type\": \"Marker\", \"value\": 9 } ] }";
    for (int s = 0; s < squads; ++s) {
        const std::string n = std::to_string(s);
        scene += ",\n    { \"name\": \"Squad " + n + "\", \"position\": [0, 0, " + n +
                 "], \"components\": [ { \"type\": \"Marker\", \"note\": \"squad " + n + "\" } ], \"children\": [";
        for (int u = 0; u < 10; ++u) {
            const std::string m = std::to_string(u);
            scene += u ? ",\n" : "\n";
            if (u == 0) {
                scene += R"(      { "use": "templates/unit.json", "name": "Unit 0", "position": [0, 0, 0],)"
                         R"( "components": [ { "type": "Armour", "speed": 4, "steady": true } ] })";
                continue;
            }
            scene += R"(      { "name": "Unit )" + m + R"(", "tag": "Unit", "position": [)" + m + R"(, 0, 0], "rotation": [0, )" +
                     std::to_string(u * 30) + R"(, 0], "components": [
          { "type": "Armour", "speed": )" + std::to_string(1 + u % 4) + R"(, "lives": 3, "label": "unit )" + m +
                     R"(", "offset": [0, 1, 0], "target": "/Base", "probes": ["Bow", "Stern"] },
          { "type": "Marker", "value": )" + m + R"(, "note": "a unit" } ],
        "children": [
          { "name": "Bow", "position": [0, 0, 1], "components": [ { "type": "Marker", "value": 2 } ] },
          { "name": "Stern", "position": [0, 0, -1], "components": [ { "type": "Marker", "value": 3 } ] } ] })";
        }
        scene += " ] }";
    }
    scene += "\n  ]\n}\n";
    h.writeContent("scenes/Synthetic.json", scene);
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 25, squads = 100;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));
        else if (flag == "--squads") squads = std::max(1, std::atoi(argv[i + 1]));
    }

    {
        host::testing::HarnessOptions o;
        o.contentDir = REEFGUARD_CONTENT_DIR;
        o.registerTypes = app::registerGameTypes;
        host::testing::Harness h(o);
        measure("GamePlay", h.runtime(), h.contentDir(), h.contentDir() / "scenes/GamePlay.json", runs);
    }
    {
        host::testing::HarnessOptions o;
        o.registerTypes = [](host::TypeRegistry& types) {
            types.add<Armour>("Armour");
            types.add<Marker>("Marker");
        };
        host::testing::Harness h(o);
        writeSynthetic(h, squads);
        measure("Synthetic", h.runtime(), h.contentDir(), h.contentDir() / "scenes/Synthetic.json", runs);
    }
    return 0;
}
