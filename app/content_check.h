#pragma once
// The content checker behind `reefguard --check-content`. It builds every scene and template
// of a content folder with the game's own loader, so it reads the content exactly as play
// does, then looks over the built objects by the kinds of their fields: button calls their
// targets lack, files that are not there, templates placed where their references do not
// resolve, and the game's rules (content_rules.h). A template is built into each scene that
// places it; one that nothing names is built on its own.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace host {
class Scene;
class SceneObject;
}  // namespace host

namespace app {

struct ContentReport {
    /// One line per problem, "file: /Object/Path: Type.field: what"; a loader error names
    /// the line and column in the file too.
    std::vector<std::string> problems;
    /// Scene files built.
    int scenes = 0;
    /// Template files read, each in the scenes that name it or, where none does, on its own.
    int templates = 0;

    /// "content check: 8 scenes, 40 templates, no problems" (or "3 problems").
    [[nodiscard]] std::string summary() const;
};

[[nodiscard]] ContentReport checkContent(const std::filesystem::path& contentDir);

/// Runs the check and prints each problem, then the summary, to `out`; returns the exit
/// status: 0 when clean, 1 otherwise.
[[nodiscard]] int runContentCheck(const std::filesystem::path& contentDir, std::FILE* out);

/// A scene file the checker built, as problems name it ("scenes/GamePlay.json").
struct CheckedScene {
    std::string name;
    std::string file;
    /// Null when the file did not build (its loader error is the problem reported).
    host::Scene* scene = nullptr;
};

/// "file: /Object/Path: field: what", the line of one problem.
[[nodiscard]] std::string problemAt(const std::string& file, const host::SceneObject& object, const std::string& field,
                                    const std::string& what);

}  // namespace app
