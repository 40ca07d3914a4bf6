#include "host/scene/scene_manager.h"

#include <algorithm>

#include "host/app/runtime.h"
#include "host/data/json_file.h"
#include "host/data/scene_builder.h"

namespace host {
namespace {
// Objects or components built per frame by a background load: keeps a frame short.
constexpr std::size_t kBackgroundBudget = 64;
}

SceneManager::SceneManager(Runtime& runtime, std::filesystem::path scenesDir)
    : m_runtime(runtime),
      m_dir(std::move(scenesDir)),
      m_active(std::make_unique<Scene>(runtime, "")),
      m_kept(std::make_unique<Scene>(runtime, "(kept across loads)")) {
    const auto listFile = m_dir / "list.json";
    if (!std::filesystem::exists(listFile)) return;
    JsonFile json = readJsonFile(listFile);
    const nlohmann::json* list = json.value ? &(*json.value)["scenes"] : nullptr;
    if (!list || !list->is_array() ||
        !std::all_of(list->begin(), list->end(), [](const nlohmann::json& s) { return s.is_string(); })) {
        log(json.value ? listFile.string() + ": \"scenes\" must be a list of scene names" : json.error);
        return;
    }
    for (const auto& s : *list) m_list.push_back(s.get<std::string>());
}

SceneManager::~SceneManager() { unloadAll(); }

bool SceneManager::knows(std::string_view name) const {
    if (std::find(m_list.begin(), m_list.end(), name) != m_list.end()) return true;
    return std::filesystem::exists(m_dir / (std::string(name) + ".json"));
}

void SceneManager::load(std::string_view name) {
    if (!knows(name)) {
        log("Scene \"" + std::string(name) + "\" is not in the scene list; nothing loaded");
        return;
    }
    m_pending = std::string(name);
}

void SceneManager::load(int listPosition) {
    if (listPosition < 0 || listPosition >= static_cast<int>(m_list.size())) {
        log("No scene at list position " + std::to_string(listPosition) + "; nothing loaded");
        return;
    }
    m_pending = m_list[static_cast<std::size_t>(listPosition)];
}

std::shared_ptr<SceneLoad> SceneManager::loadInBackground(std::string_view name) {
    auto op = std::make_shared<SceneLoad>();
    op->m_name = std::string(name);
    if (!knows(name)) {
        log("Scene \"" + std::string(name) + "\" is not in the scene list; nothing loaded");
        op->m_failed = true;
        return op;
    }
    op->m_builder = std::make_unique<SceneBuilder>(m_runtime, op->m_name, m_dir / (op->m_name + ".json"));
    m_background.push_back(op);
    return op;
}

void SceneManager::update() {
    if (m_pending) {
        const std::string name = *std::exchange(m_pending, std::nullopt);
        SceneBuilder builder(m_runtime, name, m_dir / (name + ".json"));
        builder.step();
        if (builder.failed()) {
            log(builder.error());
            log("Scene \"" + name + "\" did not load");
        } else {
            activate(builder.takeScene());
        }
        return;
    }
    for (std::size_t i = 0; i < m_background.size(); ++i) {
        const std::shared_ptr<SceneLoad> op = m_background[i];
        const bool built = op->m_builder->step(kBackgroundBudget);
        if (op->m_builder->failed()) {
            log(op->m_builder->error());
            log("Scene \"" + op->m_name + "\" did not load");
            op->m_failed = true;
            m_background.erase(m_background.begin() + static_cast<std::ptrdiff_t>(i--));
            continue;
        }
        op->m_progress = 0.9f * op->m_builder->progress();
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
    for (const auto& root : old->roots()) m_runtime.retire(*root);
    old.reset();
    m_runtime.busyIndicator().stop();  // the wait is over
    m_active = std::move(scene);
    // A snapshot: creation may move a root out of the scene (kept across loads).
    std::vector<Handle<SceneObject>> roots;
    for (const auto& root : m_active->roots()) roots.push_back(root->handle());
    for (const auto& root : roots)
        if (SceneObject* obj = root.get()) m_runtime.bringAlive(*obj);
}

int SceneManager::activeScenePosition() const {
    auto it = std::find(m_list.begin(), m_list.end(), m_active->name());
    return it == m_list.end() ? -1 : static_cast<int>(it - m_list.begin());
}

void SceneManager::unloadAll() {
    for (Scene* scene : {m_active.get(), m_kept.get()}) {
        if (!scene) continue;
        for (const auto& root : scene->roots()) m_runtime.retire(*root);
        scene->clear();
    }
}

}  // namespace host
