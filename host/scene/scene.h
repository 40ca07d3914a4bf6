#pragma once
// A loaded scene: the root objects it owns.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace host {

class SceneObject;
class Services;

class Scene {
public:
    Scene(Services& services, std::string name) : m_services(services), m_name(std::move(name)) {}
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    [[nodiscard]] const std::string& name() const { return m_name; }
    [[nodiscard]] Services& services() const { return m_services; }
    [[nodiscard]] const std::vector<std::unique_ptr<SceneObject>>& roots() const { return m_roots; }

    SceneObject& createRoot(std::string name);
    void adopt(std::unique_ptr<SceneObject> root);
    std::unique_ptr<SceneObject> release(SceneObject& root);
    /// "Name/Child/..." from the roots (a leading slash is optional).
    [[nodiscard]] SceneObject* findPath(std::string_view path) const;
    /// Removes every object now, children before parents' components see it.
    void clear();

private:
    Services& m_services;
    std::string m_name;
    std::vector<std::unique_ptr<SceneObject>> m_roots;
};

}  // namespace host
