/*
 * Owns a scene's root objects and keeps every object's m_scene in step as trees enter through
 * adopt and leave through release.
 */
#include "host/scene/scene.h"

#include <algorithm>

#include "host/scene/scene_object.h"

namespace host {

// Goes through clear because a vector's own destruction promises no order.
Scene::~Scene() { clear(); }

SceneObject& Scene::createRoot(std::string name) {
    auto obj = std::make_unique<SceneObject>(m_services, std::move(name));
    SceneObject& ref = *obj;
    adopt(std::move(obj));
    return ref;
}

void Scene::adopt(std::unique_ptr<SceneObject> root) {
    root->forEachInTree([this](SceneObject& o) { o.m_scene = this; });
    root->m_parent = nullptr;
    m_roots.push_back(std::move(root));
}

std::unique_ptr<SceneObject> Scene::release(SceneObject& root) {
    auto it = std::find_if(m_roots.begin(), m_roots.end(), [&](const auto& r) { return r.get() == &root; });
    // A child, or a root of another scene, gives null and changes nothing; otherwise the caller
    // becomes the owner.
    if (it == m_roots.end()) return nullptr;
    std::unique_ptr<SceneObject> out = std::move(*it);
    m_roots.erase(it);
    out->forEachInTree([](SceneObject& o) { o.m_scene = nullptr; });
    return out;
}

SceneObject* Scene::findPath(std::string_view path) const {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    const auto slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    // Root names may repeat: for "A/B", a first root A without a B is passed over and the next
    // root named A is tried.
    for (const auto& root : m_roots) {
        if (root->name() != first) continue;
        if (slash == std::string_view::npos) return root.get();
        if (SceneObject* found = root->findPath(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

void Scene::clear() {
    // Destroy last-created roots first so later objects never outlive what they point at.
    while (!m_roots.empty()) m_roots.pop_back();
}

}  // namespace host
