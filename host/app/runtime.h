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
#include "host/app/platform.h"
#include "host/app/presenter.h"
#include "host/app/settings.h"
#include "host/audio/audio_output.h"
#include "host/audio/audio_system.h"
#include "host/data/json_file_cache.h"
#include "host/data/layers.h"
#include "host/input/input.h"
#include "host/physics/physics_world.h"
#include "host/prefs/player_options.h"
#include "host/prefs/preference_store.h"
#include "host/render/draw_lists.h"
#include "host/reflect/type_info.h"
#include "host/reflect/value.h"
#include "host/scene/scene.h"
#include "host/scene/scene_manager.h"
#include "host/scene/scene_object.h"
#include "host/scene/services.h"
#include "host/time/clock.h"
#include "host/time/scheduler.h"
#include "host/ui/gui.h"
#include "host/util/event.h"
#include "host/util/log.h"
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

/// The top of the host: owns every service, wires them together and implements the
/// Services that the scene graph and the subsystems see.
class Runtime final : public Services {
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

    // ---- the Services (see host/scene/services.h) ----
    Clock& clock() override { return m_clock; }
    Scheduler& scheduler() override { return m_scheduler; }
    SceneManager& scenes() override { return *m_scenes; }
    TypeRegistry& types() override { return m_types; }
    PhysicsWorld& physics() override { return *m_physics; }
    Input& input() override { return m_input; }
    AudioSystem& audio() override { return m_audio; }
    Gui& gui() override { return m_gui; }
    WebFetch& web() override { return *m_web; }
    PreferenceStore& preferences() override { return *m_preferences; }
    PlayerOptionsKeeper& playerOptions() override { return m_playerOptions; }
    UrlOpener& urlOpener() override { return *m_urlOpener; }
    DrawLists& drawLists() override { return m_drawLists; }
    JsonFileCache& jsonFiles() override { return m_jsonFiles; }
    const LayerTable& layers() const override { return m_layers; }
    const std::filesystem::path& contentDir() const override { return m_contentDir; }
    const std::filesystem::path& dataDir() const override { return m_dataDir; }

    // ---- services of the application ----
    Log& logger() { return m_log; }
    MediationSdk& mediation() { return *m_mediation; }
    SplashSdk& splash() { return *m_splash; }
    /// Started by loaders; stops when the next scene comes in.
    BusyIndicator& busyIndicator() { return m_busy; }
    /// Null in headless runs.
    Presenter* presenter() { return m_presenter.get(); }
    const Settings& settings() const { return m_settings; }
    [[nodiscard]] Platform platform() const { return m_config.platform; }

    // ---- objects ----
    [[nodiscard]] Scene* activeScene() override { return m_scenes->activeScene(); }
    /// A new object at the root of the active scene, or under `parent`.
    SceneObject& createObject(std::string name, SceneObject* parent = nullptr);
    SceneObject* instantiate(std::string_view templatePath, glm::vec3 position = glm::vec3(0.0f),
                             glm::quat rotation = glm::quat(1, 0, 0, 0), SceneObject* parent = nullptr) override;
    void remove(SceneObject& object) override;
    void remove(SceneObject& object, float seconds) override;
    /// Moves a root object out of its scene so that scene loads keep it.
    void keepAcrossLoads(SceneObject& object);

    // ---- lookups over every loaded scene (the active one and the kept objects) ----
    [[nodiscard]] SceneObject* findWithTag(std::string_view tag) override;
    /// "/Root/Child" in the active scene, then among the kept objects.
    [[nodiscard]] SceneObject* find(std::string_view path);
    template <class T>
    [[nodiscard]] T* findComponent(bool includeInactive = false);
    void forEachObject(const std::function<void(SceneObject&)>& visit) override;

    // ---- messages by name ----
    /// Calls operation `name` on every component of `object` that has one; returns how many.
    int sendToObject(SceneObject& object, std::string_view name, const Value& arg = {});
    /// The same for `object` and all its descendants. With `requireReceiver`, a message
    /// that nobody received is logged.
    int sendToTree(SceneObject& object, std::string_view name, const Value& arg = {}, bool requireReceiver = false);
    bool call(Component& target, std::string_view name, const Value& arg = {}) override;

    void forEachLiveComponent(const std::function<void(Component&)>& call) override;

private:
    // ---- told by the scene graph ----
    void bringAlive(Component& component) override;
    void bringAlive(SceneObject& root) override;
    void activationChanged(SceneObject& object, bool nowActive) override;
    void hierarchyChanged() override { m_drawLists.treeChanged(); }
    void componentDestroyed(Component& component) override;
    void retire(SceneObject& root) override;

    void applyPlayerOptions();
    void runFirstFrames();
    void applyRemovals();
    int deliver(SceneObject& object, std::string_view name, const Value& arg);

    RuntimeConfig m_config;
    std::filesystem::path m_dataDir;
    std::filesystem::path m_contentDir;
    Log m_log;
    CurrentLog m_currentLog{m_log};  // host::log writes here from the first line on
    Settings m_settings;
    LayerTable m_layers;
    JsonFileCache m_jsonFiles;
    TypeRegistry m_types;
    Clock m_clock;
    Scheduler m_scheduler{m_clock};
    AudioSystem m_audio{m_contentDir};
    Input m_input;
    Gui m_gui{1280, 720};
    std::unique_ptr<PhysicsWorld> m_physics;
    std::unique_ptr<PreferenceStore> m_preferences;
    PlayerOptionsKeeper m_playerOptions;
    std::uint64_t m_preferencesGeneration = 0;
    std::uint64_t m_appliedOptions = 0;  // the options' revision the input and sound follow
    std::unique_ptr<MediationSdk> m_mediation;
    std::unique_ptr<SplashSdk> m_splash;
    // An ad the network draws in the window takes the presses under it, like a widget.
    class AdsUnderPointer final : public PointerTaker {
    public:
        explicit AdsUnderPointer(Runtime& runtime) : m_runtime(runtime) { m_runtime.m_input.addPointerTaker(*this); }
        ~AdsUnderPointer() { m_runtime.m_input.removePointerTaker(*this); }
        AdsUnderPointer(const AdsUnderPointer&) = delete;
        AdsUnderPointer& operator=(const AdsUnderPointer&) = delete;
        bool takesPointerAt(glm::vec2 screenPixels) override {
            return m_runtime.m_mediation && m_runtime.m_mediation->coversPointerAt(screenPixels);
        }
        bool isOverlay() const override { return true; }

    private:
        Runtime& m_runtime;
    };
    AdsUnderPointer m_adsUnderPointer{*this};
    std::unique_ptr<UrlOpener> m_urlOpener;
    std::unique_ptr<WebFetch> m_web;
    BusyIndicator m_busy;
    std::unique_ptr<Presenter> m_presenter;
    std::unique_ptr<AudioOutput> m_audioOutput;
    std::unique_ptr<SceneManager> m_scenes;  // last: scenes end before the services they use

    DrawLists m_drawLists;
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
    Subscription m_sceneChanged;
};

// Game code (above the host) reaches the run through its components; the host below
// host/app/ has only the Services.
inline Runtime& Component::runtime() const { return static_cast<Runtime&>(services()); }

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
