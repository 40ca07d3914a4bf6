#pragma once
// A node of the scene graph: name, tag, layer, activation, transform, children, components.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "host/reflect/type_info.h"
#include "host/scene/component.h"
#include "host/scene/handle.h"
#include "host/scene/services.h"
#include "host/scene/transform.h"

namespace host {

class Scene;
class TypeInfo;

class SceneObject final : public Tracked {
public:
    SceneObject(Services& services, std::string name);
    ~SceneObject() override;

    /// The run this object belongs to.
    [[nodiscard]] Services& services() const { return m_services; }
    [[nodiscard]] Handle<SceneObject> handle() { return Handle<SceneObject>(this); }

    [[nodiscard]] const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    [[nodiscard]] const std::string& tag() const { return m_tag; }
    void setTag(std::string tag) { m_tag = std::move(tag); }
    [[nodiscard]] bool compareTag(std::string_view tag) const { return m_tag == tag; }
    /// 0 to 31.
    [[nodiscard]] int layer() const { return m_layer; }
    void setLayer(int layer) { m_layer = layer; }

    [[nodiscard]] Transform& transform() { return m_transform; }
    [[nodiscard]] const Transform& transform() const { return m_transform; }

    // Activation. Turning an object off turns its whole subtree off in hierarchy, calls
    // onDisabled and ends the routines of every component there.
    [[nodiscard]] bool activeSelf() const { return m_activeSelf; }
    [[nodiscard]] bool activeInHierarchy() const;
    void setActive(bool active);

    // Hierarchy.
    [[nodiscard]] SceneObject* parent() const { return m_parent; }
    [[nodiscard]] std::size_t childCount() const { return m_children.size(); }
    [[nodiscard]] SceneObject* child(std::size_t index) const;
    [[nodiscard]] SceneObject* findChild(std::string_view name) const;
    /// A slash-separated path below this object ("Probes/Bow"); ".." steps up.
    [[nodiscard]] SceneObject* findPath(std::string_view path);
    /// Moves this object under `parent` (null: a root of its scene), keeping its local values.
    void setParent(SceneObject* parent);
    [[nodiscard]] SceneObject& root();
    /// "/Root/Child/Name", for messages.
    [[nodiscard]] std::string path() const;
    [[nodiscard]] Scene* scene() const { return m_scene; }

    // Components.
    /// Adds a component. `setup` runs before the host's onCreate, so it can fill fields.
    template <class T>
    T& addComponent(const std::function<void(T&)>& setup = {});
    /// Adds a component of a registered type by name; null when the name is unknown.
    Component* addComponent(const TypeInfo& type);

    template <class T>
    [[nodiscard]] T* getComponent() const;
    template <class T>
    [[nodiscard]] T* getComponentInChildren(bool includeInactive = false);
    template <class T>
    [[nodiscard]] T* getComponentInParent();
    template <class T>
    [[nodiscard]] std::vector<T*> getComponents() const;
    [[nodiscard]] const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }
    [[nodiscard]] const std::vector<std::unique_ptr<SceneObject>>& children() const { return m_children; }

    /// Calls `visit` on this object and every descendant, depth first, parents first.
    void forEachInTree(const std::function<void(SceneObject&)>& visit);

private:
    friend class Runtime;
    friend class Scene;
    friend class SceneBuilder;

    Component& attach(std::unique_ptr<Component> component, const TypeInfo& type,
                      const std::function<void(Component&)>& setup);
    void refreshActivation(bool wasActive);
    std::unique_ptr<SceneObject> detachChild(SceneObject& child);

    Services& m_services;
    std::string m_name;
    std::string m_tag = "Untagged";
    int m_layer = 0;
    bool m_activeSelf = true;
    bool m_live = false;  // part of a running scene: hooks are called
    bool m_removalScheduled = false;
    bool m_removalQueued = false;
    Transform m_transform{*this};
    SceneObject* m_parent = nullptr;
    Scene* m_scene = nullptr;
    std::vector<std::unique_ptr<SceneObject>> m_children;
    std::vector<std::unique_ptr<Component>> m_components;
};

// ---- templates ----

template <class T>
T& SceneObject::addComponent(const std::function<void(T&)>& setup) {
    static_assert(std::is_base_of_v<Component, T>);
    const TypeInfo& type = m_services.types().template get<T>();
    return static_cast<T&>(attach(std::make_unique<T>(), type, [&](Component& c) {
        if (setup) setup(static_cast<T&>(c));
    }));
}

template <class T>
T* SceneObject::getComponent() const {
    for (const auto& c : m_components)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::getComponents() const {
    std::vector<T*> out;
    for (const auto& c : m_components)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

template <class T>
T* SceneObject::getComponentInChildren(bool includeInactive) {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (T* t = getComponent<T>()) return t;
    for (const auto& child : m_children)
        if (T* t = child->getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
T* SceneObject::getComponentInParent() {
    for (SceneObject* o = this; o; o = o->m_parent)
        if (T* t = o->getComponent<T>()) return t;
    return nullptr;
}

}  // namespace host
