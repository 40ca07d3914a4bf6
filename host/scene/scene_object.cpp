/*
 * Keeps a tree of nodes in which a parent owns its children and components through unique_ptr,
 * while the links to parent and scene are plain back pointers. Whether a node is active is worked
 * out by walking up the parents, so setActive and setParent take the old answer before changing
 * anything and report a difference through Services. Components added to a node that is not yet
 * live are stored without being started.
 */
#include "host/scene/scene_object.h"

#include <algorithm>

#include "host/reflect/type_info.h"
#include "host/scene/scene.h"

namespace host {

SceneObject::SceneObject(Services& services, std::string name) : m_services(services), m_name(std::move(name)) {}

// The explicit loops matter: members are destroyed in reverse order of declaration, which would
// end the components before the children. Within each list the newest entry goes first.
SceneObject::~SceneObject() {
    // Children go first: a parent's components may still be looked up while they end.
    while (!m_children.empty()) m_children.pop_back();
    while (!m_components.empty()) m_components.pop_back();
}

bool SceneObject::activeInHierarchy() const {
    for (const SceneObject* o = this; o; o = o->m_parent)
        if (!o->m_activeSelf) return false;
    return true;
}

void SceneObject::setActive(bool active) {
    if (active == m_activeSelf) return;
    // Must be read before the flag changes. Under an inactive parent both answers are false, so
    // the flag flips but nothing is reported.
    const bool wasActive = activeInHierarchy();
    m_activeSelf = active;
    if (m_live) refreshActivation(wasActive);
}

void SceneObject::refreshActivation(bool wasActive) {
    const bool nowActive = activeInHierarchy();
    if (nowActive != wasActive) m_services.activationChanged(*this, nowActive);
}

SceneObject* SceneObject::child(std::size_t index) const {
    return index < m_children.size() ? m_children[index].get() : nullptr;
}

SceneObject* SceneObject::findChild(std::string_view name) const {
    for (const auto& c : m_children)
        if (c->name() == name) return c.get();
    return nullptr;
}

// Uses up one segment per round; empty segments and "." stay in place. "A/../B" enters A, comes
// back here and ends at B. A missing child or a step above the root gives null, an empty path this
// object.
SceneObject* SceneObject::findPath(std::string_view path) {
    SceneObject* at = this;
    while (at && !path.empty()) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        if (part == "..") {
            at = at->m_parent;
        } else if (!part.empty() && part != ".") {
            at = at->findChild(part);
        }
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return at;
}

void SceneObject::setParent(SceneObject* parent) {
    if (parent == m_parent) return;
    // The walk starts at the new parent itself, so an object cannot become its own parent either.
    for (SceneObject* p = parent; p; p = p->m_parent)
        if (p == this) return;  // never under our own subtree
    const bool wasActive = activeInHierarchy();
    // Owns the object during the move; without it, detaching would destroy this object in
    // mid-call.
    std::unique_ptr<SceneObject> self;
    if (m_parent) {
        self = m_parent->detachChild(*this);
    } else if (m_scene) {
        self = m_scene->release(*this);
    }
    if (!self) return;
    if (parent) {
        self->m_parent = parent;
        // Descendants hold their own scene pointer, so the whole subtree is updated.
        self->forEachInTree([scene = parent->m_scene](SceneObject& o) { o.m_scene = scene; });
        parent->m_children.push_back(std::move(self));
    } else if (m_services.activeScene()) {
        m_services.activeScene()->adopt(std::move(self));
    }
    m_services.hierarchyChanged();
    if (m_live) refreshActivation(wasActive);
}

std::unique_ptr<SceneObject> SceneObject::detachChild(SceneObject& child) {
    auto it = std::find_if(m_children.begin(), m_children.end(), [&](const auto& c) { return c.get() == &child; });
    if (it == m_children.end()) return nullptr;
    std::unique_ptr<SceneObject> out = std::move(*it);
    m_children.erase(it);
    out->m_parent = nullptr;
    return out;
}

SceneObject& SceneObject::root() {
    SceneObject* o = this;
    while (o->m_parent) o = o->m_parent;
    return *o;
}

std::string SceneObject::path() const {
    return m_parent ? m_parent->path() + "/" + m_name : "/" + m_name;
}

Component* SceneObject::addComponent(const TypeInfo& type) {
    return &attach(type.create(), type, {});
}

Component& SceneObject::attach(std::unique_ptr<Component> component, const TypeInfo& type,
                               const std::function<void(Component&)>& setup) {
    component->m_object = this;
    component->m_type = &type;
    Component& c = *component;
    // Stored before setup runs, so setup can already find the component on its object. The
    // reference c stays valid because only the owning pointer moves.
    m_components.push_back(std::move(component));
    if (setup) setup(c);
    if (m_live && activeInHierarchy()) m_services.bringAlive(c);
    return c;
}

void SceneObject::forEachInTree(const std::function<void(SceneObject&)>& visit) {
    visit(*this);
    // Indices: a visit may add children.
    for (std::size_t i = 0; i < m_children.size(); ++i) m_children[i]->forEachInTree(visit);
}

}  // namespace host
