#pragma once
// Loading scenes by name or list position, at once (next frame) or in the background.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/util/event.h"

namespace host {

class Scene;
class SceneBuilder;
class Services;

/// A background load. Progress runs from 0 to 0.9 while the scene is built and holds at
/// 0.9 until activation is allowed; the scene then replaces the current one at the next
/// frame and progress reaches 1.
class SceneLoad {
public:
    [[nodiscard]] const std::string& sceneName() const { return m_name; }
    [[nodiscard]] float progress() const { return m_progress; }
    [[nodiscard]] bool isDone() const { return m_done; }
    [[nodiscard]] bool failed() const { return m_failed; }
    [[nodiscard]] bool allowActivation() const { return m_allowActivation; }
    void setAllowActivation(bool allow) { m_allowActivation = allow; }

private:
    friend class SceneManager;
    std::string m_name;
    float m_progress = 0.0f;
    bool m_done = false;
    bool m_failed = false;
    bool m_allowActivation = true;
    std::unique_ptr<SceneBuilder> m_builder;
};

class SceneManager {
public:
    SceneManager(Services& services, std::filesystem::path scenesDir);
    ~SceneManager();

    /// The ordered scene list (scenes/list.json); empty with a log line when unreadable.
    [[nodiscard]] const std::vector<std::string>& sceneList() const { return m_list; }
    /// Replaces the current scene at the start of the next frame. Unknown names are logged.
    void load(std::string_view name);
    void load(int listPosition);
    std::shared_ptr<SceneLoad> loadInBackground(std::string_view name);
    /// Frame step 1: builds background loads a little further and applies a due change.
    void update();

    [[nodiscard]] Scene* activeScene() const { return m_active.get(); }
    [[nodiscard]] Scene& keptObjects() { return *m_kept; }
    /// Position of the active scene in the list, or -1.
    [[nodiscard]] int activeScenePosition() const;
    /// Ends every scene now (the run is over).
    void unloadAll();
    /// A scene replaced the active one: the old one has ended and the new one's objects are
    /// about to come alive.
    [[nodiscard]] Event<>& sceneChanged() { return m_sceneChanged; }

private:
    [[nodiscard]] bool knows(std::string_view name) const;
    void activate(std::unique_ptr<Scene> scene);

    Services& m_services;
    std::filesystem::path m_dir;
    std::vector<std::string> m_list;
    std::optional<std::string> m_pending;
    std::vector<std::shared_ptr<SceneLoad>> m_background;
    std::unique_ptr<Scene> m_active;
    std::unique_ptr<Scene> m_kept;
    Event<> m_sceneChanged;
};

}  // namespace host
