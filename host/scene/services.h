#pragma once
// What the scene graph and the host's subsystems need from the running game, and all they
// may reach of it: the clock, the scenes, physics, input, sound, the GUI list, the web, the
// content folder and the objects of every loaded scene. The Runtime (host/app/) owns the
// services and implements this; code below host/app/ sees only this.

#include <filesystem>
#include <functional>
#include <string_view>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "host/reflect/value.h"

namespace host {

class AudioSystem;
class Clock;
class Component;
class DrawLists;
class Gui;
class Input;
class JsonFileCache;
class LayerTable;
class PhysicsWorld;
class PlayerOptionsKeeper;
class PreferenceStore;
class Scene;
class SceneManager;
class SceneObject;
class Scheduler;
class TypeRegistry;
class UrlOpener;
class WebFetch;

class Services {
public:
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    // ---- services ----
    virtual Clock& clock() = 0;
    virtual Scheduler& scheduler() = 0;
    virtual SceneManager& scenes() = 0;
    virtual TypeRegistry& types() = 0;
    virtual PhysicsWorld& physics() = 0;
    virtual Input& input() = 0;
    virtual AudioSystem& audio() = 0;
    /// This frame's immediate-mode GUI calls (sized to the screen).
    virtual Gui& gui() = 0;
    virtual WebFetch& web() = 0;
    virtual PreferenceStore& preferences() = 0;
    /// The player's settings (host/prefs/player_options.h), loaded from the preferences.
    virtual PlayerOptionsKeeper& playerOptions() = 0;
    virtual UrlOpener& urlOpener() = 0;
    /// Scene and template files as parsed, kept between loads (host/data/json_file_cache.h).
    virtual JsonFileCache& jsonFiles() = 0;
    /// What the renderer may draw, kept as components come alive (host/render/draw_lists.h).
    virtual DrawLists& drawLists() = 0;
    virtual const LayerTable& layers() const = 0;
    /// Scenes, templates and configuration (content/).
    virtual const std::filesystem::path& contentDir() const = 0;
    /// Saves, the log file and player settings.
    virtual const std::filesystem::path& dataDir() const = 0;

    // ---- objects of every loaded scene (the active one and the kept objects) ----
    [[nodiscard]] virtual Scene* activeScene() = 0;
    /// Creates the template's object tree (a file under content/templates/) at a world
    /// position and rotation; null (and a log line) when the template is bad.
    virtual SceneObject* instantiate(std::string_view templatePath, glm::vec3 position = glm::vec3(0.0f),
                                     glm::quat rotation = glm::quat(1, 0, 0, 0), SceneObject* parent = nullptr) = 0;
    /// Removes the object and its subtree at the end of this frame.
    virtual void remove(SceneObject& object) = 0;
    /// Removes it once `seconds` of game time from now; the first delayed request fixes
    /// the time, later ones do not move it.
    virtual void remove(SceneObject& object, float seconds) = 0;
    /// The first active object with the tag.
    [[nodiscard]] virtual SceneObject* findWithTag(std::string_view tag) = 0;
    virtual void forEachObject(const std::function<void(SceneObject&)>& visit) = 0;
    /// Calls `call` for every component that has had its first frame and is enabled on an
    /// active object, in creation order (components created meanwhile wait for the next).
    virtual void forEachLiveComponent(const std::function<void(Component&)>& call) = 0;
    /// Calls `target`'s operation `name`; false (and a log line) when it has none.
    virtual bool call(Component& target, std::string_view name, const Value& arg = {}) = 0;

protected:
    Services() = default;
    ~Services() = default;

private:
    // The scene graph tells the run about lifetimes; nothing else may.
    friend class Component;
    friend class SceneManager;
    friend class SceneObject;

    /// Creates a component of a live object: onCreate, then onEnabled when it is active.
    virtual void bringAlive(Component& component) = 0;
    /// The same for every component of a tree that joins a running scene.
    virtual void bringAlive(SceneObject& root) = 0;
    virtual void activationChanged(SceneObject& object, bool nowActive) = 0;
    /// An object moved to another parent or scene.
    virtual void hierarchyChanged() = 0;
    virtual void componentDestroyed(Component& component) = 0;
    /// Ends a whole tree now (scene unload): onDisabled, then destruction.
    virtual void retire(SceneObject& root) = 0;
};

}  // namespace host
