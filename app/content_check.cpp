#include "app/content_check.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "app/content_names.h"
#include "app/content_rules.h"
#include "app/registration.h"
#include "host/app/runtime.h"
#include "host/data/content_path.h"
#include "host/data/scene_builder.h"
#include "host/reflect/type_info.h"
#include "host/scene/scene.h"
#include "host/scene/scene_object.h"
#include "host/ui/button.h"
#include "host/web/url_opener.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// The checker reads no preferences, and must not touch a player's saves.
class NoSavedPreferences final : public host::PreferenceStore {
public:
    int getInt(const std::string& key, int fallback) const override {
        const auto it = m_values.find(key);
        return it == m_values.end() ? fallback : it->second;
    }
    void setInt(const std::string& key, int value) override { m_values[key] = value; }
    bool hasKey(const std::string& key) const override { return m_values.count(key) != 0; }
    void deleteAll() override { m_values.clear(); }
    bool flush() override { return true; }
    void update() override {}
    std::map<std::string, int> snapshot() const override { return m_values; }

private:
    std::map<std::string, int> m_values;
};

// The files with `ending` in `folder` (and, with `nested`, its subfolders), as paths
// relative to `base`, sorted.
std::vector<std::string> filesIn(const fs::path& folder, const fs::path& base, const std::string& ending, bool nested) {
    std::vector<std::string> out;
    std::error_code ec;
    const auto take = [&](const fs::directory_entry& e) {
        if (e.is_regular_file() && e.path().extension() == ending)
            out.push_back(e.path().lexically_relative(base).generic_string());
    };
    if (nested) {
        for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) take(*it);
    } else {
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) take(*it);
    }
    std::sort(out.begin(), out.end());
    return out;
}

class Checker {
public:
    explicit Checker(const fs::path& contentDir);
    ContentReport run();

private:
    // A template to build into the scene that would place it.
    struct Placement {
        std::string templatePath;
        std::string placedBy;  // "placed in GamePlay by scenes/GamePlay.json: /Boat/Bow: BowScript.arrowTemplate"
    };

    void checkSceneList();
    void buildScene(const std::string& file);
    void walk(host::SceneObject& root, const std::string& file, std::vector<Placement>& placements);
    void checkField(const host::Field& field, const host::Component& c, const std::string& file,
                    std::vector<Placement>& placements);
    void checkNamedFile(const std::string& value, const std::string& file, const host::SceneObject& object,
                        const std::string& label, std::vector<Placement>& placements);
    void checkBinding(const host::ButtonBinding& b, const std::string& file, const host::SceneObject& object,
                      const std::string& label);
    /// The templates that `file` and the templates it uses name in their text, whatever field.
    void addNamedInText(const std::string& file, std::vector<Placement>& placements);
    void place(host::Scene& scene, std::vector<Placement> placements);
    void checkUnnamedTemplates();
    void checkFilesNamedInText();
    const FileNames& names(const std::string& file);
    // A template placed in two scenes would tell its own faults twice.
    void problem(std::string line) {
        if (m_told.insert(line).second) m_report.problems.push_back(std::move(line));
    }

    fs::path m_contentDir;
    std::vector<std::string> m_logLines;
    std::unique_ptr<host::Runtime> m_runtime;
    ContentReport m_report;
    std::map<std::string, FileNames> m_names;  // every file read, by its content path
    std::set<std::string> m_used;              // templates that are part of a scene or placed in one
    std::set<std::string> m_missingTold;       // file names already told missing, by a field
    std::set<std::string> m_told;
    std::set<std::string> m_templateErrors;
    std::string m_placingIn;  // "in GamePlay": where named templates are being placed
    // Built scenes live until the game's rules have looked at them; before the runtime ends.
    std::vector<std::unique_ptr<host::Scene>> m_built;
    std::vector<CheckedScene> m_scenes;
};

Checker::Checker(const fs::path& contentDir) : m_contentDir(contentDir) {
    host::RuntimeConfig config;
    config.contentDir = contentDir;
    config.registerTypes = registerGameTypes;
    config.logToStderr = false;
    config.logToFile = false;
    config.logCapture = [this](std::string_view line) { m_logLines.emplace_back(line); };
    config.preferences = std::make_unique<NoSavedPreferences>();
    config.urlOpener = std::make_unique<host::RecordingUrlOpener>();
    m_runtime = std::make_unique<host::Runtime>(std::move(config));
    // What the run said while it started is about the configuration and the scene list.
    for (std::string& line : m_logLines) problem(std::move(line));
    m_logLines.clear();
}

ContentReport Checker::run() {
    checkSceneList();
    for (const std::string& file : filesIn(m_contentDir / "scenes", m_contentDir, ".json", false))
        if (file != "scenes/list.json") buildScene(file);
    checkGameRules(m_scenes, m_report.problems);
    checkUnnamedTemplates();
    checkFilesNamedInText();
    m_report.templates = static_cast<int>(m_used.size());
    m_scenes.clear();
    m_built.clear();
    return std::move(m_report);
}

void Checker::checkSceneList() {
    // A list that could not be read was told while the run started.
    if (m_runtime->scenes().sceneList().empty() && m_report.problems.empty())
        problem(fs::exists(m_contentDir / "scenes" / "list.json")
                    ? "scenes/list.json: lists no scene, so the game has nothing to start"
                    : "scenes/list.json: no such file, so the game has nothing to start");
    for (const std::string& name : m_runtime->scenes().sceneList())
        if (!fs::is_regular_file(m_contentDir / "scenes" / (name + ".json")))
            problem("scenes/list.json: \"" + name + "\": no file scenes/" + name + ".json");
}

void Checker::buildScene(const std::string& file) {
    ++m_report.scenes;
    const std::string name = fs::path(file).stem().string();
    m_placingIn = "in " + name;
    // Placements gather whatever the build: a scene that fails still names its templates.
    std::vector<Placement> placements;
    addNamedInText(file, placements);
    host::SceneBuilder builder(*m_runtime, name, m_contentDir / file);
    builder.step();
    m_logLines.clear();  // the builder's error says it all
    std::unique_ptr<host::Scene> scene = builder.takeScene();
    if (!scene) {
        problem(builder.error());
        for (const Placement& p : placements)
            if (fs::is_regular_file(m_contentDir / p.templatePath)) m_used.insert(p.templatePath);
        m_scenes.push_back({name, file, nullptr});
        return;
    }
    // Fields first, so that a template named by a field is told by the field that names it.
    std::vector<Placement> byFields;
    for (const auto& root : scene->roots()) walk(*root, file, byFields);
    byFields.insert(byFields.end(), placements.begin(), placements.end());
    place(*scene, std::move(byFields));
    m_scenes.push_back({name, file, scene.get()});
    m_built.push_back(std::move(scene));
}

void Checker::walk(host::SceneObject& root, const std::string& file, std::vector<Placement>& placements) {
    root.forEachInTree([&](host::SceneObject& object) {
        for (const auto& c : object.components())
            for (const host::Field& field : c->type().fields()) checkField(field, *c, file, placements);
    });
}

void Checker::checkField(const host::Field& field, const host::Component& c, const std::string& file,
                         std::vector<Placement>& placements) {
    const std::string label = c.type().name() + "." + field.name;
    const host::SceneObject& object = c.object();
    if (const auto* text = field.valueOn<std::string>(c)) {
        checkNamedFile(*text, file, object, label, placements);
    } else if (const auto* texts = field.valueOn<std::vector<std::string>>(c)) {
        for (std::size_t i = 0; i < texts->size(); ++i)
            checkNamedFile((*texts)[i], file, object, label + ": item " + std::to_string(i), placements);
    } else if (const auto* binding = field.valueOn<host::ButtonBinding>(c)) {
        checkBinding(*binding, file, object, label);
    } else if (const auto* bindings = field.valueOn<std::vector<host::ButtonBinding>>(c)) {
        for (std::size_t i = 0; i < bindings->size(); ++i)
            checkBinding((*bindings)[i], file, object, label + ": item " + std::to_string(i));
    }
}

void Checker::checkNamedFile(const std::string& value, const std::string& file, const host::SceneObject& object,
                             const std::string& label, std::vector<Placement>& placements) {
    if (!namesContentFile(value)) return;
    std::string why;
    const std::optional<fs::path> inside = host::pathInside(m_contentDir, value, &why);
    if (!inside || !fs::is_regular_file(*inside)) {
        m_missingTold.insert(value);
        problem(problemAt(
            file, object, label,
            inside ? "no file \"" + value + "\" in the content folder" : "\"" + value + "\" is refused: " + why));
        return;
    }
    if (const std::string normal = normalPath(value); isTemplatePath(normal))
        placements.push_back({normal, "placed " + m_placingIn + " by " + file + ": " + object.path() + ": " + label});
}

void Checker::checkBinding(const host::ButtonBinding& b, const std::string& file, const host::SceneObject& object,
                           const std::string& label) {
    const host::Component* target = b.target.get();
    if (!target) {
        problem(problemAt(file, object, label, "\"" + b.call + "\" has no target"));
    } else if (!target->type().findOperation(b.call)) {
        problem(problemAt(
            file, object, label,
            "no operation \"" + b.call + "\" on " + target->type().name() + " (" + target->object().path() + ")"));
    }
}

void Checker::addNamedInText(const std::string& file, std::vector<Placement>& placements) {
    std::vector<std::string> parts{file};
    std::set<std::string> seen{file};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const FileNames& n = names(parts[i]);
        for (const std::string& use : n.uses)
            if (fs::is_regular_file(m_contentDir / use) && seen.insert(use).second) {
                parts.push_back(use);
                m_used.insert(use);
            }
        for (const NamedFile& named : n.files)
            if (const std::string normal = normalPath(named.path); isTemplatePath(normal))
                placements.push_back(
                    {normal, "placed " + m_placingIn + ", named in " + parts[i] + " at " + named.pointer});
    }
}

// Each template is built into the scene that places it, as the game does, so its references
// to the scene's objects are resolved against that scene; what it names is placed there too.
void Checker::place(host::Scene& scene, std::vector<Placement> placements) {
    std::set<std::string> placed;
    for (std::size_t i = 0; i < placements.size(); ++i) {
        const Placement next = placements[i];  // a copy: the list grows below
        if (!fs::is_regular_file(m_contentDir / next.templatePath) || !placed.insert(next.templatePath).second)
            continue;
        m_used.insert(next.templatePath);
        host::SceneBuilder builder(*m_runtime, m_contentDir / next.templatePath, scene);
        builder.step();
        m_logLines.clear();
        std::unique_ptr<host::SceneObject> object = builder.takeObject();
        if (!object) {
            // Told once, with the first place that places it.
            if (m_templateErrors.insert(builder.error()).second) problem(builder.error() + " (" + next.placedBy + ")");
            continue;
        }
        walk(*object, next.templatePath, placements);
        addNamedInText(next.templatePath, placements);
    }
}

// A template that nothing names is built on its own, into an empty scene: its own faults
// still show, though nothing of a scene is there for it to reach.
void Checker::checkUnnamedTemplates() {
    std::vector<std::string> unnamed;
    for (const std::string& file : filesIn(m_contentDir / "templates", m_contentDir, ".json", true))
        if (!m_used.count(file)) unnamed.push_back(file);
    host::Scene alone(*m_runtime, "");
    m_placingIn = "on its own";
    for (const std::string& file : unnamed)
        if (!m_used.count(file)) place(alone, {{file, "built on its own: no scene names it"}});
}

// Files named where no field of a known kind holds them (inside a list of records), told
// with their place in the file; those a field has told already are left out.
void Checker::checkFilesNamedInText() {
    for (const auto& [file, n] : m_names)
        for (const NamedFile& named : n.files) {
            if (m_missingTold.count(named.path)) continue;
            std::string why;
            const std::optional<fs::path> inside = host::pathInside(m_contentDir, named.path, &why);
            if (inside && fs::is_regular_file(*inside)) continue;
            problem(host::JsonError{n.json.where(named.pointer), named.pointer,
                                    inside ? "no file \"" + named.path + "\" in the content folder"
                                           : "\"" + named.path + "\" is refused: " + why}
                        .line());
        }
}

const FileNames& Checker::names(const std::string& file) {
    auto it = m_names.find(file);
    if (it == m_names.end()) it = m_names.emplace(file, readNames(m_contentDir, file)).first;
    return it->second;
}

}  // namespace

std::string problemAt(const std::string& file, const host::SceneObject& object, const std::string& field,
                      const std::string& what) {
    return file + ": " + object.path() + ": " + field + ": " + what;
}

std::string ContentReport::summary() const {
    const std::size_t n = problems.size();
    return "content check: " + std::to_string(scenes) + " scenes, " + std::to_string(templates) + " templates, " +
           (n == 0 ? std::string("no problems") : std::to_string(n) + (n == 1 ? " problem" : " problems"));
}

ContentReport checkContent(const std::filesystem::path& contentDir) { return Checker(contentDir).run(); }

int runContentCheck(const std::filesystem::path& contentDir, std::FILE* out) {
    const ContentReport report = checkContent(contentDir);
    for (const std::string& line : report.problems) std::fprintf(out, "%s\n", line.c_str());
    std::fprintf(out, "%s\n", report.summary().c_str());
    return report.problems.empty() ? 0 : 1;
}

}  // namespace app
