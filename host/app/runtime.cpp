/*
 * Carries one run of the game: the constructor wires the services together, frame() drives them in
 * a fixed order, and the destructor takes them down. Components enter through bringAlive(), which
 * puts them in m_order and m_awaitingFirstFrame; runFirstFrames() then lets them join the calls
 * made by forEachLiveComponent(). remove() only queues an object, and applyRemovals() destroys it
 * at the end of a frame. The scene graph reports activation and destruction back here, so m_order,
 * the flags on each component and the scheduler must stay in step.
 */
#include "host/app/runtime.h"

#include <algorithm>

#include "host/adsdk/scripted_ad_network.h"
#include "host/app/run_header.h"
#include "host/data/scene_builder.h"

namespace host {
namespace {
Runtime* g_current = nullptr;
}

Runtime* Runtime::current() { return g_current; }

Runtime::Runtime(RuntimeConfig config)
    : m_config(std::move(config)), m_dataDir(m_config.dataDir), m_contentDir(m_config.contentDir) {
    // Runtimes can nest: the destructor puts the earlier one back, so they must end in the reverse
    // order of their creation.
    m_previousCurrent = g_current;
    g_current = this;

    std::error_code ec;
    std::filesystem::create_directories(m_dataDir, ec);
    m_log.setEchoToStderr(m_config.logToStderr);
    m_log.setTimestamps(true);
    if (m_config.logCapture) m_log.addSink(m_config.logCapture);
    // With file logging off nothing is opened and this counts as success. A failure is reported
    // after beginRun(), so that the run header comes first.
    const bool logFileOpen = !m_config.logToFile || m_log.openFile(m_dataDir / "reefguard.log");
    m_log.beginRun(runHeader(m_config.presenter ? m_config.presenter->graphicsDescription() : "none", m_dataDir));
    if (!logFileOpen) m_log.write("Could not open the log file in " + m_dataDir.string());

    m_settings = Settings::load(m_contentDir);
    m_layers.load(m_contentDir / "config" / "layers.json");
    if (m_config.registerTypes) m_config.registerTypes(m_types);
    m_types.resetStatics();  // a new Runtime is a new run

    m_preferences = m_config.preferences ? std::move(m_config.preferences)
                                         : openSqlitePreferenceStore(m_dataDir / "preferences.sqlite");
    m_playerOptions.load(*m_preferences);
    m_preferencesGeneration = m_preferences->generation();
    m_mediation = m_config.mediation ? std::move(m_config.mediation) : std::make_unique<ScriptedAdNetwork>();
    m_splash = m_config.splash ? std::move(m_config.splash) : std::make_unique<ScriptedSplashSdk>();
    m_urlOpener = m_config.urlOpener ? std::move(m_config.urlOpener) : makeSystemUrlOpener();
    m_web = std::make_unique<WebFetch>(m_settings.web);
    m_presenter = std::move(m_config.presenter);
    m_audioOutput = std::move(m_config.audioOutput);
    m_physics = std::make_unique<PhysicsWorld>(*this, m_layers);
    m_scenes = std::make_unique<SceneManager>(*this, m_contentDir / "scenes");
    m_sceneChanged = m_scenes->sceneChanged().subscribe([this] { m_busy.stop(); });  // the wait is over
}

Runtime::~Runtime() {
    shutdown();
    // Scenes go first and by hand: components that die here may still report to
    // componentDestroyed(), which writes m_order, and m_order is declared after m_scenes, so by
    // default it would be gone already.
    m_scenes->unloadAll();
    m_scenes.reset();
    m_audioOutput.reset();
    m_presenter.reset();
    m_physics.reset();
    m_preferences.reset();  // closes the store while the log still works
    g_current = m_previousCurrent;
}

void Runtime::shutdown() {
    if (m_shutDown) return;
    // Set before the callbacks, so an onQuit that calls shutdown() again returns at once.
    m_shutDown = true;
    forEachLiveComponent([](Component& c) { c.onQuit(); });
    (void)m_preferences->flush();
}

// ---- the frame ----

void Runtime::frame(float realDeltaSeconds) {
    m_scenes->update();
    if (m_presenter) m_presenter->pollEvents(*this);
    m_input.beginFrame();
    m_web->update();
    m_preferences->update();
    if (m_preferences->generation() != m_preferencesGeneration) {  // the file opened late
        m_preferencesGeneration = m_preferences->generation();
        m_playerOptions.load(*m_preferences);
    }
    applyPlayerOptions();
    m_mediation->dispatchEvents();
    m_clock.advance(realDeltaSeconds);
    runFirstFrames();
    m_physics->advance(m_clock.deltaTime());
    forEachLiveComponent([](Component& c) { c.onFrame(); });
    m_scheduler.resumeDue();
    forEachLiveComponent([](Component& c) { c.onAnimate(); });
    forEachLiveComponent([](Component& c) { c.afterFrame(); });
    m_gui.clear();
    forEachLiveComponent([this](Component& c) { c.onGui(m_gui); });
    if (m_busy.running()) m_busy.draw(m_gui, m_clock.realTime());
    m_mediation->onGui(m_gui, m_input, m_clock.realDeltaTime());
    if (m_presenter) m_presenter->present(*this);
    if (m_audioOutput) m_audioOutput->update(*this);
    // Comes last, so an object removed during the frame stays valid for the steps above.
    applyRemovals();
}

// The player's settings that the host applies itself, in every scene; the window applies its own.
void Runtime::applyPlayerOptions() {
    if (m_playerOptions.revision() == m_appliedOptions) return;
    m_appliedOptions = m_playerOptions.revision();
    const PlayerOptions& v = m_playerOptions.values();
    // Sensitivity is stored in percent: 150 becomes a factor of 1.5.
    m_input.setLook(static_cast<float>(v.lookSensitivity) / 100.0f, v.invertLook);
    m_audio.setGroupVolumes(v.musicVolume, v.effectsVolume);
}

void Runtime::runFirstFrames() {
    // Components created while this runs wait for the next frame.
    std::vector<Handle<Component>> batch;
    batch.swap(m_awaitingFirstFrame);
    std::vector<Handle<Component>> stillWaiting;
    for (const Handle<Component>& h : batch) {
        Component* c = h.get();
        if (!c || c->m_firstFrameDone) continue;
        if (!c->isActiveAndEnabled()) {
            stillWaiting.push_back(h);
            continue;
        }
        c->m_firstFrameDone = true;
        c->onFirstFrame();
    }
    // Waiting components go ahead of newcomers. If the batch is A, B, C with B inactive, and A
    // creates D, the next list is B, D.
    stillWaiting.insert(stillWaiting.end(), m_awaitingFirstFrame.begin(), m_awaitingFirstFrame.end());
    m_awaitingFirstFrame = std::move(stillWaiting);
}

void Runtime::forEachLiveComponent(const std::function<void(Component&)>& call) {
    // Indices, not iterators: a call may create components (they join next frame).
    const std::size_t count = m_order.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = m_order[i];
        if (c && c->m_firstFrameDone && c->isActiveAndEnabled()) call(*c);
    }
}

void Runtime::applyRemovals() {
    std::vector<Handle<SceneObject>> due;
    // Requests made by callbacks during this pass land in the emptied list and wait for the next
    // frame.
    due.swap(m_removeAtEndOfFrame);
    const double now = m_clock.gameTime();
    std::erase_if(m_delayedRemovals, [&](const DelayedRemoval& r) {
        // A removal asked for at game time 10 with a delay of 2 has `at` = 12 and goes in the
        // first frame whose time is 12 or more.
        if (r.at > now) return false;
        due.push_back(r.object);
        return true;
    });
    for (const Handle<SceneObject>& h : due) {
        SceneObject* obj = h.get();
        if (!obj) continue;  // already gone with its parent
        retire(*obj);
        // Ownership lies with the parent, or with the scene for a root; taking it here and
        // dropping it destroys the whole subtree.
        std::unique_ptr<SceneObject> owned =
            obj->parent() ? obj->parent()->detachChild(*obj) : (obj->scene() ? obj->scene()->release(*obj) : nullptr);
        owned.reset();
    }
    std::erase(m_order, nullptr);
    // componentDestroyed() finds its slot by this index, so it must follow the compaction: in [A,
    // null, C], C moves from 2 to 1.
    for (std::size_t i = 0; i < m_order.size(); ++i) m_order[i]->m_orderIndex = i;
}

// ---- lifetime of components ----

void Runtime::bringAlive(Component& c) {
    // Makes repeated calls harmless and leaves components of objects that are not live yet for the
    // later bringAlive() of their tree.
    if (c.m_created || !c.m_object->m_live) return;
    c.m_created = true;
    c.m_orderIndex = m_order.size();
    m_order.push_back(&c);
    m_drawLists.componentCreated(c);
    m_awaitingFirstFrame.push_back(c.handle());
    c.onCreate();
    if (c.isActiveAndEnabled() && !c.m_notifiedEnabled) {
        c.m_notifiedEnabled = true;
        c.onEnabled();
    }
}

void Runtime::bringAlive(SceneObject& root) {
    // Marks the whole tree first, so that an onCreate in the second pass can activate a descendant
    // and have its components accepted.
    root.forEachInTree([](SceneObject& o) { o.m_live = true; });
    root.forEachInTree([this](SceneObject& o) {
        // Components of an inactive object are not created yet; activationChanged() does that when
        // the object is first activated.
        if (!o.activeInHierarchy()) return;
        for (std::size_t i = 0; i < o.m_components.size(); ++i) bringAlive(*o.m_components[i]);
    });
}

// Walks down from the changed object and pairs the notices: m_notifiedEnabled lets onDisabled
// follow only an earlier onEnabled, and keeps either from being sent twice in a row.
void Runtime::activationChanged(SceneObject& changed, bool nowActive) {
    std::function<void(SceneObject&)> visit = [&](SceneObject& o) {
        // `changed` itself is visited whatever its own flag says; a child switched off by itself
        // ends the descent there.
        if (&o != &changed && !o.m_activeSelf) return;  // stays inactive either way
        for (std::size_t i = 0; i < o.m_components.size(); ++i) {
            Component& c = *o.m_components[i];
            if (nowActive) {
                if (!c.m_created) {
                    bringAlive(c);
                } else if (c.m_enabled && !c.m_notifiedEnabled) {
                    c.m_notifiedEnabled = true;
                    c.onEnabled();
                }
            } else {
                if (c.m_notifiedEnabled) {
                    c.m_notifiedEnabled = false;
                    c.onDisabled();
                }
                m_scheduler.stopRoutinesOf(c);
            }
        }
        for (std::size_t i = 0; i < o.m_children.size(); ++i) visit(*o.m_children[i]);
    };
    visit(changed);
}

void Runtime::componentDestroyed(Component& c) {
    m_scheduler.forget(c);
    // Nulls the slot instead of erasing it: a loop in forEachLiveComponent() may be running over
    // these indices.
    if (c.m_created && c.m_orderIndex < m_order.size() && m_order[c.m_orderIndex] == &c)
        m_order[c.m_orderIndex] = nullptr;
}

// Sends the closing onDisabled but destroys nothing. Clearing the flag makes a second call over
// the same tree silent.
void Runtime::retire(SceneObject& root) {
    root.forEachInTree([](SceneObject& o) {
        for (const auto& c : o.m_components)
            if (c->m_notifiedEnabled) {
                c->m_notifiedEnabled = false;
                c->onDisabled();
            }
    });
}

// ---- objects ----

SceneObject& Runtime::createObject(std::string name, SceneObject* parent) {
    auto obj = std::make_unique<SceneObject>(*this, std::move(name));
    SceneObject& ref = *obj;
    obj->m_live = true;
    if (parent) {
        obj->m_parent = parent;
        obj->m_scene = parent->m_scene;
        obj->m_live = parent->m_live;
        parent->m_children.push_back(std::move(obj));
    } else {
        activeScene()->adopt(std::move(obj));
    }
    return ref;
}

// Builds the tree detached, attaches it, places it and only then brings it alive, so that onCreate
// sees its parent, scene and position. A template that cannot be built is logged and gives null.
SceneObject* Runtime::instantiate(std::string_view templatePath, glm::vec3 position, glm::quat rotation,
                                  SceneObject* parent) {
    Scene* scene = parent && parent->scene() ? parent->scene() : activeScene();
    SceneBuilder builder(*this, m_contentDir / templatePath, *scene);
    builder.step();
    std::unique_ptr<SceneObject> obj = builder.takeObject();
    if (!obj) {
        log(builder.error());
        return nullptr;
    }
    SceneObject& ref = *obj;
    if (parent) {
        obj->m_parent = parent;
        obj->forEachInTree([scene](SceneObject& o) { o.m_scene = scene; });
        parent->m_children.push_back(std::move(obj));
    } else {
        scene->adopt(std::move(obj));
    }
    ref.transform().setPosition(position);
    ref.transform().setRotation(rotation);
    if (parent ? parent->m_live : true) bringAlive(ref);
    return &ref;
}

void Runtime::remove(SceneObject& object) {
    if (object.m_removalQueued) return;
    object.m_removalQueued = true;
    m_removeAtEndOfFrame.push_back(object.handle());
}

void Runtime::remove(SceneObject& object, float seconds) {
    if (seconds <= 0.0f) return remove(object);
    if (object.m_removalScheduled) return;  // the first delayed request fixes the time
    // Kept apart from m_removalQueued, so an immediate remove() still works after a delayed one;
    // the leftover entry then finds an empty handle.
    object.m_removalScheduled = true;
    m_delayedRemovals.push_back({object.handle(), m_clock.gameTime() + seconds});
}

void Runtime::keepAcrossLoads(SceneObject& object) {
    SceneObject& root = object.root();
    Scene& kept = m_scenes->keptObjects();
    if (root.scene() == &kept || !root.scene()) return;
    kept.adopt(root.scene()->release(root));
    m_drawLists.treeChanged();
}

// ---- lookups ----

void Runtime::forEachObject(const std::function<void(SceneObject&)>& visit) {
    // The active scene comes first, so lookups that keep the first match prefer it to the kept
    // objects.
    for (Scene* scene : {activeScene(), &m_scenes->keptObjects()}) {
        if (!scene) continue;
        for (std::size_t i = 0; i < scene->roots().size(); ++i) scene->roots()[i]->forEachInTree(visit);
    }
}

SceneObject* Runtime::findWithTag(std::string_view tag) {
    SceneObject* found = nullptr;
    forEachObject([&](SceneObject& o) {
        if (!found && o.compareTag(tag) && o.activeInHierarchy()) found = &o;
    });
    return found;
}

SceneObject* Runtime::find(std::string_view path) {
    if (Scene* scene = activeScene())
        if (SceneObject* o = scene->findPath(path)) return o;
    return m_scenes->keptObjects().findPath(path);
}

// ---- messages ----

int Runtime::deliver(SceneObject& object, std::string_view name, const Value& arg) {
    // Tests the object only: a disabled component on an active object still receives.
    if (!object.activeInHierarchy()) return 0;
    int received = 0;
    for (std::size_t i = 0; i < object.m_components.size(); ++i) {
        Component& c = *object.m_components[i];
        if (const Operation* op = c.type().findOperation(name)) {
            op->invoke(c, arg);
            ++received;
        }
    }
    return received;
}

int Runtime::sendToObject(SceneObject& object, std::string_view name, const Value& arg) {
    return deliver(object, name, arg);
}

int Runtime::sendToTree(SceneObject& object, std::string_view name, const Value& arg, bool requireReceiver) {
    // Collected as handles first, because an operation may destroy or move objects during the
    // delivery; the path is taken beforehand for the same reason.
    std::vector<Handle<SceneObject>> tree;
    object.forEachInTree([&](SceneObject& o) { tree.push_back(o.handle()); });
    const std::string path = object.path();
    int received = 0;
    for (const auto& h : tree)
        if (SceneObject* o = h.get()) received += deliver(*o, name, arg);
    if (requireReceiver && received == 0) log("Message \"" + std::string(name) + "\" to " + path + " had no receiver");
    return received;
}

// Unlike deliver(), does not ask whether the object is active.
bool Runtime::call(Component& target, std::string_view name, const Value& arg) {
    const Operation* op = target.type().findOperation(name);
    if (!op) {
        log("No operation \"" + std::string(name) + "\" on " + target.type().name() + " (" + target.object().path() + ")");
        return false;
    }
    op->invoke(target, arg);
    return true;
}

}  // namespace host
