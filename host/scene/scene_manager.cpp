/*
 * Holds the active scene and replaces it in update, not at the moment a script asks. load leaves
 * one name pending, while loadInBackground queues a builder that update advances a little per
 * call. Both paths end in activate, which retires the old scene, signals the change and brings the
 * new roots alive. The kept scene is left alone by this and is emptied in unloadAll.
 */
#include "host/scene/scene_manager.h"

#include <algorithm>

#include "host/data/content_path.h"
#include "host/data/json_file.h"
#include "host/data/scene_builder.h"
#include "host/scene/scene.h"
#include "host/scene/scene_object.h"
#include "host/scene/services.h"
#include "host/util/log.h"

namespace host {
namespace {
// Objects or components built per frame by a background load: keeps a frame short.
constexpr std::size_t kBackgroundBudget = 64;

// A scene's file: its name plus ".json", inside the scenes folder.
std::optional<std::filesystem::path> sceneFile(const std::filesystem::path& dir, std::string_view name,
                                               std::string* why) {
    return pathInside(dir, std::string(name) + ".json", why);
}

// The file of a scene asked for by name; none, with a log line, when the name would leave
// the scenes folder.
std::optional<std::filesystem::path> askedFor(const std::filesystem::path& dir, std::string_view name) {
    std::string why;
    auto file = sceneFile(dir, name, &why);
    if (!file) log("Scene \"" + std::string(name) + "\" is refused: " + why + "; nothing loaded");
    return file;
}
}  // namespace

// Starts with an empty active scene, so m_active can be used before the first load. Without
// list.json the list stays empty, and scenes can still be loaded by name if their file exists.
SceneManager::SceneManager(Services& services, std::filesystem::path scenesDir)
    : m_services(services),
      m_dir(std::move(scenesDir)),
      m_active(std::make_unique<Scene>(services, "")),
      m_kept(std::make_unique<Scene>(services, "(kept across loads)")) {
    const auto listFile = m_dir / "list.json";
    std::error_code ec;
    if (!std::filesystem::exists(listFile, ec)) return;
    const JsonFile json = readJsonFile(listFile, "scenes/list.json");
    if (!json.value) {
        log(json.error + "; no scene list");
        return;
    }
    // The whole list or none of it: a name left out would shift every position after it.
    JsonErrors errors;
    const JsonView root(json, errors);
    const JsonView list = root["scenes"];
    std::vector<std::string> names;
    if (root.expectObject() && list.exists() && list.expectList()) {
        for (const JsonView& item : list.items()) {
            const auto name = item.text();
            if (!name) break;
            std::string why;
            if (!sceneFile(m_dir, *name, &why)) {
                item.fail("scene \"" + *name + "\" is refused: " + why);
                break;
            }
            names.push_back(*name);
        }
    } else if (root.isObject() && !list.exists()) {
        root.fail("needs \"scenes\": a list of scene names");
    }
    if (!errors.empty()) {
        log(errors.front().line() + "; no scene list");
        return;
    }
    m_list = std::move(names);
}

SceneManager::~SceneManager() { unloadAll(); }

bool SceneManager::knows(std::string_view name) const {
    if (std::find(m_list.begin(), m_list.end(), name) != m_list.end()) return true;
    // With an error code passed in, a path that cannot be checked counts as missing instead of
    // throwing.
    std::error_code ec;
    const auto file = sceneFile(m_dir, name, nullptr);
    return file && std::filesystem::exists(*file, ec);
}

void SceneManager::load(std::string_view name) {
    if (!askedFor(m_dir, name)) return;
    if (!knows(name)) {
        log("Scene \"" + std::string(name) + "\" is not in the scene list; nothing loaded");
        return;
    }
    // Only noted here; another load before the next update replaces it.
    m_pending = std::string(name);
}

void SceneManager::load(int listPosition) {
    if (listPosition < 0 || listPosition >= static_cast<int>(m_list.size())) {
        log("No scene at list position " + std::to_string(listPosition) + "; nothing loaded");
        return;
    }
    m_pending = m_list[static_cast<std::size_t>(listPosition)];
}

// The result is never null: a refused or unknown name comes back already marked as failed. The
// queue shares ownership, so the load goes on even if the caller drops the result.
std::shared_ptr<SceneLoad> SceneManager::loadInBackground(std::string_view name) {
    auto op = std::make_shared<SceneLoad>();
    op->m_name = std::string(name);
    const auto file = askedFor(m_dir, name);
    if (!file) {
        op->m_failed = true;
        return op;
    }
    if (!knows(name)) {
        log("Scene \"" + std::string(name) + "\" is not in the scene list; nothing loaded");
        op->m_failed = true;
        return op;
    }
    op->m_builder = std::make_unique<SceneBuilder>(m_services, op->m_name, *file);
    m_background.push_back(op);
    return op;
}

void SceneManager::update() {
    if (m_pending) {
        // Emptied before the scene comes alive, so a load requested during its creation is kept
        // for the next update.
        const std::string name = *std::exchange(m_pending, std::nullopt);
        // Names were checked when asked for; this keeps the build from ever leaving the folder.
        const auto file = askedFor(m_dir, name);
        if (!file) return;
        SceneBuilder builder(m_services, name, *file);
        builder.step();
        // On failure the current scene simply stays active.
        if (builder.failed()) {
            log(builder.error());
            log("Scene \"" + name + "\" did not load");
        } else {
            activate(builder.takeScene());
        }
        // Background loads get no step in an update that handled a pending load.
        return;
    }
    for (std::size_t i = 0; i < m_background.size(); ++i) {
        // This copy of the pointer keeps the load alive after it is erased from the list.
        const std::shared_ptr<SceneLoad> op = m_background[i];
        const bool built = op->m_builder->step(kBackgroundBudget);
        if (op->m_builder->failed()) {
            log(op->m_builder->error());
            log("Scene \"" + op->m_name + "\" did not load");
            op->m_failed = true;
            // Stepping i back makes the loop's ++i land on the entry that moved into this place.
            // At i = 0 it wraps to the largest value and then to 0 again, which unsigned
            // arithmetic allows.
            m_background.erase(m_background.begin() + static_cast<std::ptrdiff_t>(i--));
            continue;
        }
        // The last tenth is held for activation: builder progress of 0.5 shows as 0.45, and 1
        // shows as 0.9 until the scene goes live.
        op->m_progress = 0.9f * op->m_builder->progress();
        // A built scene that may not activate yet stays queued and is looked at again in the next
        // update.
        if (built && op->m_allowActivation) {
            std::unique_ptr<Scene> scene = op->m_builder->takeScene();
            m_background.erase(m_background.begin() + static_cast<std::ptrdiff_t>(i));
            activate(std::move(scene));
            op->m_progress = 1.0f;
            op->m_done = true;
            return;  // one scene change per frame
        }
    }
}

void SceneManager::activate(std::unique_ptr<Scene> scene) {
    // The old scene ends before the new one comes alive, as a player would see it.
    std::unique_ptr<Scene> old = std::move(m_active);
    // Every root is retired before the first is destroyed. m_active is null from the move above
    // until the new scene is set.
    for (const auto& root : old->roots()) m_services.retire(*root);
    old.reset();
    // Listeners run when the old objects are gone and the new ones are not yet alive.
    m_sceneChanged.emit();
    m_active = std::move(scene);
    // A snapshot: creation may move a root out of the scene (kept across loads).
    std::vector<Handle<SceneObject>> roots;
    for (const auto& root : m_active->roots()) roots.push_back(root->handle());
    // If bringing one root alive destroys a later one, that handle reads null and is skipped.
    for (const auto& root : roots)
        if (SceneObject* obj = root.get()) m_services.bringAlive(*obj);
}

// A scene loaded by name but not listed gives -1; a name listed twice gives its first position.
int SceneManager::activeScenePosition() const {
    auto it = std::find(m_list.begin(), m_list.end(), m_active->name());
    return it == m_list.end() ? -1 : static_cast<int>(it - m_list.begin());
}

void SceneManager::unloadAll() {
    for (Scene* scene : {m_active.get(), m_kept.get()}) {
        // The active scene is null if this is reached while activate is between scenes.
        if (!scene) continue;
        for (const auto& root : scene->roots()) m_services.retire(*root);
        // The Scene objects themselves remain, so a second call finds no roots and does nothing.
        scene->clear();
    }
}

}  // namespace host
