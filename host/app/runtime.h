#pragma once
// The application run: owns every service and runs the frame loop.
//
// A frame, in order:
//  1. apply a pending scene change (a load asked for last frame replaces the scene now);
//  2. window and device events; input edges; web transfers move on; a save file that was
//     locked retries; queued ad-SDK events;
//  3. advance the clock;
//  4. onFirstFrame for components that have not had it (ones created during a frame wait
//     for the next);
//  5. physics: fixed steps of game time (onPhysicsStep, the world step, contact moments);
//  6. onFrame, in creation order;
//  7. routines and delayed calls whose waits are over, in start order;
//  8. onAnimate: the runtime's animation, fades, path followers and particles advance;
//  9. afterFrame;
// 10. onGui into the frame's GUI list (then the busy spinner and the ads); the presenter
//     draws the frame; sound is updated;
// 11. end of frame: removals that are due.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "host/adsdk/mediation_sdk.h"
#include "host/app/busy_indicator.h"
#include "host/app/log.h"
#include "host/app/platform.h"
#include "host/app/presenter.h"
#include "host/app/settings.h"
#include "host/audio/audio_system.h"
#include "host/data/layers.h"
#include "host/input/input.h"
#include "host/physics/physics_world.h"
#include "host/prefs/preference_store.h"
#include "host/reflect/type_info.h"
#include "host/reflect/value.h"
#include "host/scene/scene.h"
#include "host/scene/scene_manager.h"
#include "host/scene/scene_object.h"
#include "host/time/clock.h"
#include "host/time/scheduler.h"
#include "host/ui/gui.h"
#include "host/web/url_opener.h"
#include "host/web/web_fetch.h"

namespace host {

struct RuntimeConfig {
    /// Saves, the log file and player settings.
    std::filesystem::path dataDir;
    /// Scenes, templates and configuration (content/).
    std::filesystem::path contentDir;
    /// The explicit list of component types and statics (app/).
    std::function<void(TypeRegistry&)> registerTypes;
    bool logToStderr = true;
    bool logToFile = true;
    /// Receives every log line from the first one on (the test capture).
    Log::Sink logCapture;
    // Services left empty get their default: the SQLite store in dataDir, the system
    // opener, and the scripted ad network that fills every load.
    std::unique_ptr<PreferenceStore> preferences;
    std::unique_ptr<MediationSdk> mediation;
    std::unique_ptr<SplashSdk> splash;
    std::unique_ptr<UrlOpener> urlOpener;
    /// What the platform query answers.
    Platform platform = Platform::Desktop;
    /// The window and renderer; none for a headless run.
    std::unique_ptr<Presenter> presenter;
    /// Sound; none plays nothing.
    std::unique_ptr<AudioOutput> audioOutput;
};

class Runtime {
public:
    explicit Runtime(RuntimeConfig config);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    /// The runtime of this run, for code that has no object (process-wide game statics).
    static Runtime* current();

    /// Runs one frame; `realDeltaSeconds` is the real time since the previous frame.
    void frame(float realDeltaSeconds);
    void quit() { m_quitRequested = true; }
    [[nodiscard]] bool quitRequested() const { return m_quitRequested; }
    /// onQuit for every component, then pending preferences are flushed. Runs once; the
    /// destructor calls it too.
    void shutdown();

    // ---- services ----
    Clock& clock() { return m_clock; }
    Scheduler& scheduler() { return m_scheduler; }
    SceneManager& scenes() { return *m_scenes; }
    PreferenceStore& preferences() { return *m_preferences; }
    Log& logger() { return m_log; }
    TypeRegistry& types() { return m_types; }
    MediationSdk& mediation() { return *m_mediation; }
    SplashSdk& splash() { return *m_splash; }
    UrlOpener& urlOpener() { return *m_urlOpener; }
    WebFetch& web() { return *m_web; }
    /// Started by loaders; stops when the next scene comes in.
    BusyIndicator& busyIndicator() { return m_busy; }
    AudioSystem& audio() { return m_audio; }
    Input& input() { return m_input; }
    /// This frame's immediate-mode GUI calls (sized to the screen).
    Gui& gui() { return m_gui; }
    /// Null in headless runs.
    Presenter* presenter() { return m_presenter.get(); }
    PhysicsWorld& physics() { return *m_physics; }
    const Settings& settings() const { return m_settings; }
    const LayerTable& layers() const { return m_layers; }
    const std::filesystem::path& dataDir() const { return m_dataDir; }
    [[nodiscard]] Platform platform() const { return m_config.platform; }
    const std::filesystem::path& contentDir() const { return m_contentDir; }

    // ---- objects ----
    [[nodiscard]] Scene* activeScene() { return m_scenes->activeScene(); }
    /// A new object at the root of the active scene, or under `parent`.
    SceneObject& createObject(std::string name, SceneObject* parent = nullptr);
    /// Creates the template's object tree (a file under content/templates/) at a world
    /// position and rotation; null (and a log line) when the template is bad.
    SceneObject* instantiate(std::string_view templatePath, glm::vec3 position = glm::vec3(0.0f),
                             glm::quat rotation = glm::quat(1, 0, 0, 0), SceneObject* parent = nullptr);
    /// Removes the object and its subtree at the end of this frame.
    void remove(SceneObject& object);
    /// Removes it once `seconds` of game time from now; the first delayed request fixes
    /// the time, later ones do not move it.
    void remove(SceneObject& object, float seconds);
    /// Moves a root object out of its scene so that scene loads keep it.
    void keepAcrossLoads(SceneObject& object);

    // ---- lookups over every loaded scene (the active one and the kept objects) ----
    [[nodiscard]] SceneObject* findWithTag(std::string_view tag);
    /// "/Root/Child" in the active scene, then among the kept objects.
    [[nodiscard]] SceneObject* find(std::string_view path);
    template <class T>
    [[nodiscard]] T* findComponent(bool includeInactive = false);
    void forEachObject(const std::function<void(SceneObject&)>& visit);

    // ---- messages by name ----
    /// Calls operation `name` on every component of `object` that has one; returns how many.
    int sendToObject(SceneObject& object, std::string_view name, const Value& arg = {});
    /// The same for `object` and all its descendants. With `requireReceiver`, a message
    /// that nobody received is logged.
    int sendToTree(SceneObject& object, std::string_view name, const Value& arg = {}, bool requireReceiver = false);
    /// Calls `target`'s operation `name`; false (and a log line) when it has none.
    bool call(Component& target, std::string_view name, const Value& arg = {});

    /// Calls `call` for every component that has had its first frame and is enabled on an
    /// active object, in creation order (components created meanwhile wait for the next).
    void forEachLiveComponent(const std::function<void(Component&)>& call);

    // ---- used by the scene graph ----
    void bringAlive(Component& component);
    void bringAlive(SceneObject& root);
    void activationChanged(SceneObject& object, bool nowActive);
    void componentDestroyed(Component& component);
    /// Ends a whole tree now (scene unload): onDisabled, then destruction.
    void retire(SceneObject& root);

private:
    void runFirstFrames();
    void applyRemovals();
    int deliver(SceneObject& object, std::string_view name, const Value& arg);

    RuntimeConfig m_config;
    std::filesystem::path m_dataDir;
    std::filesystem::path m_contentDir;
    Log m_log;
    Settings m_settings;
    LayerTable m_layers;
    TypeRegistry m_types;
    Clock m_clock;
    Scheduler m_scheduler{m_clock};
    AudioSystem m_audio;
    Input m_input;
    Gui m_gui{1280, 720};
    std::unique_ptr<PhysicsWorld> m_physics;
    std::unique_ptr<PreferenceStore> m_preferences;
    std::unique_ptr<MediationSdk> m_mediation;
    std::unique_ptr<SplashSdk> m_splash;
    std::unique_ptr<UrlOpener> m_urlOpener;
    std::unique_ptr<WebFetch> m_web;
    BusyIndicator m_busy;
    std::unique_ptr<Presenter> m_presenter;
    std::unique_ptr<AudioOutput> m_audioOutput;
    std::unique_ptr<SceneManager> m_scenes;  // last: scenes end before the services they use

    std::vector<Component*> m_order;              // live components in creation order (null: gone)
    std::vector<Handle<Component>> m_awaitingFirstFrame;
    std::vector<Handle<SceneObject>> m_removeAtEndOfFrame;
    struct DelayedRemoval {
        Handle<SceneObject> object;
        double at;
    };
    std::vector<DelayedRemoval> m_delayedRemovals;
    bool m_quitRequested = false;
    bool m_shutDown = false;
    Runtime* m_previousCurrent = nullptr;
};

template <class T>
T* Runtime::findComponent(bool includeInactive) {
    T* found = nullptr;
    forEachObject([&](SceneObject& o) {
        if (found || (!includeInactive && !o.activeInHierarchy())) return;
        found = o.getComponent<T>();
    });
    return found;
}

}  // namespace host
