#include "host/render/draw_lists.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "host/render/mesh_renderer.h"
#include "host/render/particle_emitter.h"
#include "host/render/water_surface.h"
#include "host/scene/scene.h"
#include "host/scene/scene_manager.h"
#include "host/scene/scene_object.h"
#include "host/scene/services.h"
#include "host/ui/rect_transform.h"

namespace host {
namespace {

template <class T>
std::size_t indexIn(const std::vector<std::unique_ptr<T>>& items, const T* item) {
    const auto it = std::find_if(items.begin(), items.end(), [&](const auto& p) { return p.get() == item; });
    return static_cast<std::size_t>(it - items.begin());
}

/// Where a walk of the loaded scenes meets the component, as a key that sorts in walk order:
/// the scene, the root, each child below it (shifted by one so that an object's own
/// components, marked 0, come before its children), then the component. None when the
/// component is in no loaded scene (a walk would not meet it either).
std::optional<std::vector<std::uint32_t>> walkKey(Services& services, const Component& component) {
    SceneObject& object = component.object();
    SceneObject& root = object.root();
    std::uint32_t sceneRank = 0;
    if (root.scene() != services.activeScene()) {
        if (root.scene() != &services.scenes().keptObjects()) return std::nullopt;
        sceneRank = 1;
    }
    std::vector<std::uint32_t> key{0, static_cast<std::uint32_t>(indexIn(object.components(), &component))};
    for (const SceneObject* o = &object; o->parent(); o = o->parent())
        key.push_back(static_cast<std::uint32_t>(indexIn(o->parent()->children(), o)) + 1);
    key.push_back(static_cast<std::uint32_t>(indexIn(root.scene()->roots(), &root)));
    key.push_back(sceneRank);
    std::reverse(key.begin(), key.end());
    return key;
}

}  // namespace

void DrawLists::componentCreated(Component& component) {
    // Each kind is its own class, so the first list that takes it is the only one.
    if (keep(component, m_meshRenderers) || keep(component, m_widgets) || keep(component, m_emitters)) return;
    (void)keep(component, m_waterSurfaces);
}

template <class T>
bool DrawLists::keep(Component& component, List<T>& list) {
    auto* t = dynamic_cast<T*>(&component);
    if (!t) return false;
    list.m_entries.push_back(Handle<T>(t));
    list.m_unordered = true;
    return true;
}

void DrawLists::refresh(Services& services) {
    refreshList(services, m_meshRenderers);
    refreshList(services, m_emitters);
    refreshList(services, m_waterSurfaces);
    refreshList(services, m_widgets);
    m_treeChanged = false;
}

template <class T>
void DrawLists::refreshList(Services& services, List<T>& list) {
    // Removal keeps the others' order; only additions and moves need a sort.
    std::erase_if(list.m_entries, [](const Handle<T>& h) { return !h.exists(); });
    if (!list.m_unordered && !m_treeChanged) return;
    list.m_unordered = false;
    ++m_sorts;
    std::vector<std::pair<std::vector<std::uint32_t>, Handle<T>>> keyed;
    keyed.reserve(list.m_entries.size());
    for (const Handle<T>& h : list.m_entries)
        if (auto key = walkKey(services, *h.get())) keyed.emplace_back(std::move(*key), h);
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    list.m_entries.clear();
    for (auto& [key, h] : keyed) list.m_entries.push_back(h);
}

}  // namespace host
