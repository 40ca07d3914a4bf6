#pragma once
// Scene and template files -> scene objects.
//
// A scene file: {"objects": [object, ...]}. An object:
//   {"name", "tag", "layer" (name or number), "active", "position", "rotation" (Euler
//    degrees), "scale", "components": [{"type": "Name", "enabled": bool, field: value}],
//    "children": [object, ...], "use": "templates/x.json"}
// "use" starts from a template file (one object, a path inside the content folder); the
// entry's own keys override it, a component whose type the template already has sets that
// component's fields, other components and children are added.
// References are paths: "/Abs/Path" from the scene's roots; "Rel/Path" and "../X" from the
// object that holds the component ("../X" on a root object reaches the other roots); with
// "#Type" for a component.

#include <cstddef>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <memory_resource>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/data/json_file.h"

namespace host {

class Component;
class Scene;
class SceneObject;
class Services;

class SceneBuilder {
public:
    /// A builder for the scene in `file`, named `sceneName`.
    SceneBuilder(Services& services, std::string sceneName, std::filesystem::path file);
    /// A builder for one template's object tree, to be placed in `target` (whose objects
    /// absolute references reach). A file outside the content folder is refused.
    SceneBuilder(Services& services, const std::filesystem::path& templateFile, Scene& target);
    ~SceneBuilder();

    /// Does up to `budget` objects' or components' worth of work; true when finished,
    /// successfully or not.
    bool step(std::size_t budget = std::numeric_limits<std::size_t>::max());
    /// 0 to 1 of the build.
    [[nodiscard]] float progress() const;
    [[nodiscard]] bool failed() const { return !m_error.empty(); }
    /// "file:line:column: /Object/Path: Type.field: what is wrong". Where an entry's name is
    /// not known yet, its JSON pointer in the file stands for the object path.
    [[nodiscard]] const std::string& error() const { return m_error; }
    /// The built scene (scene builders) once finished without error.
    std::unique_ptr<Scene> takeScene();
    /// The built template root (template builders) once finished without error.
    std::unique_ptr<SceneObject> takeObject();

private:
    // A value in one of the builder's files, held by address: building reads values in
    // place, and only a value that is wrong gets its JSON pointer (through view()).
    struct ValueRef {
        const JsonFile* file = nullptr;
        const nlohmann::json* value = nullptr;  // null when absent

        [[nodiscard]] bool exists() const { return value != nullptr; }
        /// The value; null when absent.
        [[nodiscard]] const nlohmann::json& json() const;
        /// Member `key` of an object; absent when missing or when this is no object.
        [[nodiscard]] ValueRef operator[](std::string_view key) const;
    };
    // What a build merges lives in the builder's scratch memory, let go of all at once when the
    // builder goes: a level makes a few thousand objects, each with a handful of these lists.
    using Scratch = std::pmr::polymorphic_allocator<>;
    // Members by key, in the order of a file's objects; the keys point into the files.
    using Members = std::pmr::vector<std::pair<std::string_view, ValueRef>>;

    // A component after templates: the fields of every entry of its type, later ones winning.
    struct MergedComponent {
        using allocator_type = Scratch;
        ValueRef entry;             // its first entry, where errors about the component point
        std::string_view typeName;  // empty when "type" is missing or no text
        Members fields;

        MergedComponent(ValueRef e, std::string_view type, allocator_type a) : entry(e), typeName(type), fields(a) {}
        MergedComponent(const MergedComponent& o, allocator_type a) : entry(o.entry), typeName(o.typeName), fields(o.fields, a) {}
        MergedComponent(MergedComponent&& o, allocator_type a)
            : entry(o.entry), typeName(o.typeName), fields(std::move(o.fields), a) {}
        MergedComponent(const MergedComponent&) = default;
        MergedComponent(MergedComponent&&) = default;
        MergedComponent& operator=(const MergedComponent&) = default;
        MergedComponent& operator=(MergedComponent&&) = default;
    };
    // An object entry after templates. Every value keeps the file and place it came from.
    struct MergedObject {
        Members keys;  // all but "use", "components" and "children"
        std::pmr::vector<MergedComponent> components;
        std::pmr::vector<ValueRef> children;
        int templateLevels = 0;  // templates on templates it took

        explicit MergedObject(Scratch a) : keys(a), components(a), children(a) {}
    };
    struct PendingFields {
        Component* component;
        Members fields;
    };

    bool parse();
    /// Reads the templates the document uses, and those they use, ahead of the build.
    void readTemplatesAhead();
    /// A view of `ref` that can tell where it is, for errors.
    [[nodiscard]] JsonView view(const ValueRef& ref);
    /// What errors call an entry before its templates are merged: its own name under
    /// `parent` (none for a root), or its JSON pointer. Object paths are worked out for errors only.
    [[nodiscard]] std::string entryLabel(const ValueRef& entry, const SceneObject* parent);
    [[nodiscard]] const JsonFile* loadTemplate(const ValueRef& use, const ValueRef& entry, const SceneObject* parent);
    /// Merges `entry` over its templates into `out` (empty on the way in).
    bool expand(const ValueRef& entry, const SceneObject* parent, MergedObject& out, int depth);
    bool expandEntry(const ValueRef& entry, const SceneObject* parent, MergedObject& out, int depth);
    std::unique_ptr<SceneObject> createTree(const ValueRef& entry, SceneObject* parent);
    bool addComponents(SceneObject& obj, MergedObject& merged);
    bool setFields(const PendingFields& pending);
    void fail(std::string message);
    /// Fails with "where: label: what" (the label left out when empty).
    void failAt(const std::string& where, const std::string& label, const std::string& what);
    /// Fails with the error a JsonView getter just recorded, told under `label`.
    void failWithLast(const std::string& label, const std::string& field);

    Services& m_services;
    std::filesystem::path m_file;
    std::string m_shownAs;  // the file as error messages name it
    Scene* m_target = nullptr;             // where absolute paths resolve
    std::unique_ptr<Scene> m_scene;        // scene builds
    std::unique_ptr<SceneObject> m_object; // template builds
    bool m_isTemplate = false;
    /// Object levels being built right now (createTree's recursion).
    int m_treeDepth = 0;

    enum class Stage { Parse, Objects, Fields, Done };
    Stage m_stage = Stage::Parse;
    // Views point into these files (shared with the run's file cache): they live at least as
    // long as the builder.
    std::shared_ptr<const JsonFile> m_document;
    std::map<std::string, std::shared_ptr<const JsonFile>> m_templates;  // by their path in the content folder
    // "use" texts already let through, to their entry in m_templates.
    std::map<std::string, const std::pair<const std::string, std::shared_ptr<const JsonFile>>*, std::less<>> m_uses;
    JsonErrors m_jsonErrors;
    // Declared ahead of the lists that use it, so it is let go of after them.
    std::pmr::monotonic_buffer_resource m_scratch{64 * 1024};
    // Entries of template files as merged: every object made from a template merges the same
    // entries again, so each is merged once per build.
    std::map<const nlohmann::json*, MergedObject> m_mergedEntries;
    std::vector<ValueRef> m_roots;
    std::size_t m_nextRoot = 0;
    std::vector<PendingFields> m_pending;
    std::size_t m_nextPending = 0;
    std::string m_error;
};

}  // namespace host
