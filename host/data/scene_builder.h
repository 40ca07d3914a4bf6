#pragma once
// Scene and template files -> scene objects.
//
// A scene file: {"objects": [object, ...]}. An object:
//   {"name", "tag", "layer" (name or number), "active", "position", "rotation" (Euler
//    degrees), "scale", "components": [{"type": "Name", "enabled": bool, field: value}],
//    "children": [object, ...], "use": "templates/x.json"}
// "use" starts from a template file (one object); the entry's own keys override it, a
// component whose type the template already has sets that component's fields, other
// components and children are added.
// References are paths: "/Abs/Path" from the scene's roots; "Rel/Path" and "../X" from the
// object that holds the component ("../X" on a root object reaches the other roots); with
// "#Type" for a component.

#include <cstddef>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace host {

class Component;
class Runtime;
class Scene;
class SceneObject;

class SceneBuilder {
public:
    /// A builder for the scene in `file`, named `sceneName`.
    SceneBuilder(Runtime& runtime, std::string sceneName, std::filesystem::path file);
    /// A builder for one template's object tree, to be placed in `target` (whose objects
    /// absolute references reach).
    SceneBuilder(Runtime& runtime, const std::filesystem::path& templateFile, Scene& target);
    ~SceneBuilder();

    /// Does up to `budget` objects' or components' worth of work; true when finished,
    /// successfully or not.
    bool step(std::size_t budget = std::numeric_limits<std::size_t>::max());
    /// 0 to 1 of the build.
    [[nodiscard]] float progress() const;
    [[nodiscard]] bool failed() const { return !m_error.empty(); }
    /// "file: /Object/Path: Type.field: what is wrong".
    [[nodiscard]] const std::string& error() const { return m_error; }
    /// The built scene (scene builders) once finished without error.
    std::unique_ptr<Scene> takeScene();
    /// The built template root (template builders) once finished without error.
    std::unique_ptr<SceneObject> takeObject();

private:
    struct PendingFields {
        Component* component;
        nlohmann::json entry;
        std::string file;
    };

    bool parse();
    [[nodiscard]] const nlohmann::json* loadTemplate(const std::string& path, const std::string& from, std::string& file);
    bool expand(const nlohmann::json& entry, const std::string& file, nlohmann::json& out, std::string& outFile, int depth);
    std::unique_ptr<SceneObject> createTree(const nlohmann::json& entry, const std::string& file, SceneObject* parent,
                                            const std::string& parentPath);
    bool setFields(const PendingFields& pending);
    void fail(std::string message);

    Runtime& m_runtime;
    std::filesystem::path m_file;
    std::string m_shownAs;  // the file as error messages name it
    Scene* m_target = nullptr;             // where absolute paths resolve
    std::unique_ptr<Scene> m_scene;        // scene builds
    std::unique_ptr<SceneObject> m_object; // template builds
    bool m_isTemplate = false;

    enum class Stage { Parse, Objects, Fields, Done };
    Stage m_stage = Stage::Parse;
    nlohmann::json m_roots;
    std::size_t m_nextRoot = 0;
    std::vector<PendingFields> m_pending;
    std::size_t m_nextPending = 0;
    std::map<std::string, nlohmann::json> m_templates;
    std::string m_error;
};

}  // namespace host
