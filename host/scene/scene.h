#pragma once
// A loaded scene: the root objects it owns.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace host {

class Runtime;
class SceneObject;

class Scene {
public:
    Scene(Runtime& runtime, std::string name) : m_runtime(runtime), m_name(std::move(name)) {}
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    [[nodiscard]] const std::string& name() const { return m_name; }
    [[nodiscard]] Runtime& runtime() const { return m_runtime; }
    [[nodiscard]] const std::vector<std::unique_ptr<SceneObject>>& roots() const { return m_roots; }

    SceneObject& createRoot(std::string name);
    void adopt(std::unique_ptr<SceneObject> root);
    std::unique_ptr<SceneObject> release(SceneObject& root);
    /// "Name/Child/..." from the roots (a leading slash is optional).
    [[nodiscard]] SceneObject* findPath(std::string_view path) const;
    /// Removes every object now, children before parents' components see it.
    void clear();

private:
    Runtime& m_runtime;
    std::string m_name;
    std::vector<std::unique_ptr<SceneObject>> m_roots;
};

}  // namespace host
