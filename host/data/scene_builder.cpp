#include "host/data/scene_builder.h"

#include <algorithm>

#include "host/app/runtime.h"
#include "host/data/json_file.h"
#include "host/reflect/type_info.h"
#include "host/scene/scene.h"
#include "host/scene/scene_object.h"

namespace host {
namespace {

constexpr int kMaxTemplateDepth = 8;
const char* const kObjectKeys[] = {"name", "tag", "layer", "active", "position", "rotation",
                                   "scale", "components", "children", "use"};

std::string displayName(const Runtime& runtime, const std::filesystem::path& file) {
    std::error_code ec;
    auto rel = std::filesystem::relative(file, runtime.contentDir(), ec);
    return !ec && !rel.empty() && rel.native().rfind("..", 0) != 0 ? rel.generic_string() : file.generic_string();
}

class BuildContext final : public FieldContext {
public:
    BuildContext(SceneObject& self, Scene* target, Runtime& runtime) : m_self(self), m_target(target), m_runtime(runtime) {}

    SceneObject* findObject(std::string_view path) const override {
        if (path.empty() || path == ".") return &m_self;
        if (path.front() == '/') return findAbsolute(path.substr(1));
        // Relative; ".." above a root object reaches the scene's other roots.
        SceneObject* at = &m_self;
        while (path.substr(0, 2) == "..") {
            path.remove_prefix(std::min<std::size_t>(path.size(), 3));
            if (!at->parent()) return findAbsolute(path);
            at = at->parent();
        }
        return at->findPath(path);
    }

    int layerNamed(std::string_view name) const override { return m_runtime.layers().find(name); }

private:
    // From the target scene's roots, then the objects kept across loads.
    SceneObject* findAbsolute(std::string_view rest) const {
        if (m_target)
            if (SceneObject* o = m_target->findPath(rest)) return o;
        return m_runtime.scenes().keptObjects().findPath(rest);
    }

    SceneObject& m_self;
    Scene* m_target;
    Runtime& m_runtime;
};

}  // namespace

SceneBuilder::SceneBuilder(Runtime& runtime, std::string sceneName, std::filesystem::path file)
    : m_runtime(runtime), m_file(std::move(file)), m_scene(std::make_unique<Scene>(runtime, std::move(sceneName))) {
    m_target = m_scene.get();
}

SceneBuilder::SceneBuilder(Runtime& runtime, const std::filesystem::path& templateFile, Scene& target)
    : m_runtime(runtime), m_file(templateFile), m_target(&target), m_isTemplate(true) {}

SceneBuilder::~SceneBuilder() = default;

void SceneBuilder::fail(std::string message) {
    if (m_error.empty()) m_error = std::move(message);
    m_stage = Stage::Done;
}

bool SceneBuilder::parse() {
    m_shownAs = displayName(m_runtime, m_file);
    const std::string& name = m_shownAs;
    JsonFile json = readJsonFile(m_file, name);
    if (!json.value) {
        fail(json.error);
        return false;
    }
    if (m_isTemplate) {
        if (!json.value->is_object()) {
            fail(name + ": a template is one object");
            return false;
        }
        m_roots = nlohmann::json::array({*json.value});
    } else {
        const auto it = json.value->find("objects");
        if (!json.value->is_object() || it == json.value->end() || !it->is_array()) {
            fail(name + ": a scene file needs an \"objects\" list");
            return false;
        }
        m_roots = *it;
    }
    return true;
}

bool SceneBuilder::step(std::size_t budget) {
    while (budget > 0 && m_stage != Stage::Done) {
        switch (m_stage) {
            case Stage::Parse:
                if (parse()) m_stage = Stage::Objects;
                --budget;
                break;
            case Stage::Objects: {
                if (m_nextRoot >= m_roots.size()) {
                    m_stage = Stage::Fields;
                    break;
                }
                auto root = createTree(m_roots[m_nextRoot++], m_shownAs, nullptr, "");
                if (!root) break;  // failed
                if (m_isTemplate) {
                    m_object = std::move(root);
                } else {
                    m_scene->adopt(std::move(root));
                }
                --budget;
                break;
            }
            case Stage::Fields:
                if (m_nextPending >= m_pending.size()) {
                    m_stage = Stage::Done;
                    break;
                }
                if (setFields(m_pending[m_nextPending])) ++m_nextPending;
                --budget;
                break;
            case Stage::Done: break;
        }
    }
    return m_stage == Stage::Done;
}

float SceneBuilder::progress() const {
    switch (m_stage) {
        case Stage::Parse: return 0.0f;
        case Stage::Objects:
            return 0.1f + 0.5f * (m_roots.empty() ? 1.0f : float(m_nextRoot) / float(m_roots.size()));
        case Stage::Fields:
            return 0.6f + 0.4f * (m_pending.empty() ? 1.0f : float(m_nextPending) / float(m_pending.size()));
        case Stage::Done: return 1.0f;
    }
    return 1.0f;
}

const nlohmann::json* SceneBuilder::loadTemplate(const std::string& path, const std::string& from, std::string& file) {
    file = path;
    if (auto it = m_templates.find(path); it != m_templates.end()) return &it->second;
    JsonFile json = readJsonFile(m_runtime.contentDir() / path, path);
    if (!json.value) {
        fail(from + ": " + json.error);
        return nullptr;
    }
    if (!json.value->is_object()) {
        fail(from + ": template " + path + " is not one object");
        return nullptr;
    }
    return &(m_templates[path] = std::move(*json.value));
}

bool SceneBuilder::expand(const nlohmann::json& entry, const std::string& file, nlohmann::json& out,
                          std::string& outFile, int depth) {
    if (!entry.is_object()) {
        fail(file + ": an object entry must be a JSON object, got " + entry.dump());
        return false;
    }
    const auto use = entry.find("use");
    if (use == entry.end()) {
        out = entry;
        outFile = file;
        return true;
    }
    if (!use->is_string()) {
        fail(file + ": \"use\" must name a template file");
        return false;
    }
    if (depth >= kMaxTemplateDepth) {
        fail(file + ": templates nest too deep at " + use->get<std::string>());
        return false;
    }
    std::string templateFile;
    const nlohmann::json* base = loadTemplate(use->get<std::string>(), file, templateFile);
    if (!base) return false;
    nlohmann::json merged;
    if (!expand(*base, templateFile, merged, outFile, depth + 1)) return false;
    // Components from the template remember their file for error messages.
    for (auto& c : merged["components"]) {
        if (c.is_object() && !c.contains("$file")) c["$file"] = templateFile;
    }
    for (auto it = entry.begin(); it != entry.end(); ++it) {
        if (it.key() == "use") continue;
        if (it.key() == "children" && it->is_array()) {
            for (const auto& child : *it) merged["children"].push_back(child);
        } else if (it.key() == "components" && it->is_array()) {
            for (const auto& c : *it) {
                auto& list = merged["components"];
                auto same = std::find_if(list.begin(), list.end(), [&](const nlohmann::json& t) {
                    return t.is_object() && c.is_object() && t.value("type", "") == c.value("type", "?");
                });
                if (same == list.end()) {
                    nlohmann::json added = c;
                    if (added.is_object()) added["$file"] = file;
                    list.push_back(added);
                } else {
                    for (auto f = c.begin(); f != c.end(); ++f) (*same)[f.key()] = f.value();
                }
            }
        } else {
            merged[it.key()] = it.value();
        }
    }
    out = std::move(merged);
    outFile = file;
    return true;
}

std::unique_ptr<SceneObject> SceneBuilder::createTree(const nlohmann::json& rawSpec, const std::string& rawFile,
                                                      SceneObject* parent, const std::string& parentPath) {
    nlohmann::json entry;
    std::string file;
    if (!expand(rawSpec, rawFile, entry, file, 0)) return nullptr;

    const std::string name = entry.value("name", std::string("Object"));
    const std::string path = parentPath + "/" + name;
    const auto where = [&](const std::string& what) { return file + ": " + path + ": " + what; };

    for (auto it = entry.begin(); it != entry.end(); ++it)
        if (std::find(std::begin(kObjectKeys), std::end(kObjectKeys), it.key()) == std::end(kObjectKeys)) {
            fail(where("unknown key \"" + it.key() + "\""));
            return nullptr;
        }

    auto obj = std::make_unique<SceneObject>(m_runtime, name);
    obj->m_parent = parent;
    if (auto t = entry.find("tag"); t != entry.end()) {
        if (!t->is_string()) return fail(where("tag: expected a text")), nullptr;
        obj->setTag(t->get<std::string>());
    }
    if (auto l = entry.find("layer"); l != entry.end()) {
        int layer = -1;
        if (l->is_number_integer()) layer = l->get<int>();
        if (l->is_string()) layer = m_runtime.layers().find(l->get<std::string>());
        if (layer < 0 || layer >= LayerTable::kCount)
            return fail(where("layer: no layer " + l->dump() + " in config/layers.json")), nullptr;
        obj->setLayer(layer);
    }
    if (auto a = entry.find("active"); a != entry.end()) {
        if (!a->is_boolean()) return fail(where("active: expected true or false")), nullptr;
        obj->m_activeSelf = a->get<bool>();
    }
    BuildContext ctx(*obj, m_target, m_runtime);
    glm::vec3 v{0.0f};
    glm::quat q{1, 0, 0, 0};
    if (auto p = entry.find("position"); p != entry.end()) {
        if (auto e = FieldCodec<glm::vec3>::read(*p, v, ctx)) return fail(where("position: " + *e)), nullptr;
        obj->transform().setLocalPosition(v);
    }
    if (auto r = entry.find("rotation"); r != entry.end()) {
        if (auto e = FieldCodec<glm::quat>::read(*r, q, ctx)) return fail(where("rotation: " + *e)), nullptr;
        obj->transform().setLocalRotation(q);
    }
    if (auto s = entry.find("scale"); s != entry.end()) {
        if (auto e = FieldCodec<glm::vec3>::read(*s, v, ctx)) return fail(where("scale: " + *e)), nullptr;
        obj->transform().setLocalScale(v);
    }

    if (auto cs = entry.find("components"); cs != entry.end()) {
        if (!cs->is_array()) return fail(where("components: expected a list")), nullptr;
        for (const auto& c : *cs) {
            const std::string cfile = c.is_object() ? c.value("$file", file) : file;
            const auto at = [&](const std::string& what) { return cfile + ": " + path + ": " + what; };
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
                return fail(at("a component needs a \"type\"")), nullptr;
            const std::string typeName = c["type"].get<std::string>();
            const TypeInfo* type = m_runtime.types().find(typeName);
            if (!type) return fail(at("unknown component type \"" + typeName + "\"")), nullptr;
            Component* component = obj->addComponent(*type);
            if (auto en = c.find("enabled"); en != c.end()) {
                if (!en->is_boolean()) return fail(at(typeName + ".enabled: expected true or false")), nullptr;
                component->m_enabled = en->get<bool>();
            }
            m_pending.push_back({component, c, cfile});
        }
    }

    if (auto ch = entry.find("children"); ch != entry.end()) {
        if (!ch->is_array()) return fail(where("children: expected a list")), nullptr;
        for (const auto& childSpec : *ch) {
            auto child = createTree(childSpec, file, obj.get(), path);
            if (!child) return nullptr;
            obj->m_children.push_back(std::move(child));
        }
    }
    return obj;
}

bool SceneBuilder::setFields(const PendingFields& pending) {
    Component& c = *pending.component;
    BuildContext ctx(c.object(), m_target, m_runtime);
    for (auto it = pending.entry.begin(); it != pending.entry.end(); ++it) {
        const std::string& key = it.key();
        if (key == "type" || key == "enabled" || key == "$file") continue;
        const std::string where = pending.file + ": " + c.object().path() + ": " + c.type().name() + "." + key + ": ";
        const Field* field = c.type().findField(key);
        if (!field) {
            fail(where + "unknown field");
            return false;
        }
        if (auto e = field->read(c, it.value(), ctx)) {
            fail(where + *e);
            return false;
        }
    }
    return true;
}

std::unique_ptr<Scene> SceneBuilder::takeScene() {
    return m_stage == Stage::Done && !failed() ? std::move(m_scene) : nullptr;
}

std::unique_ptr<SceneObject> SceneBuilder::takeObject() {
    return m_stage == Stage::Done && !failed() ? std::move(m_object) : nullptr;
}

}  // namespace host
