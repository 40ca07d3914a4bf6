#pragma once
// What a scene or template file names in its own text, in whatever field and however deep:
// the templates it uses and every text that names a content file, each with its place. The
// content checker reads built fields by their kind where it can; these reach the values
// inside lists of records that it cannot look into.

#include <filesystem>
#include <string>
#include <vector>

#include "host/data/json_file.h"

namespace app {

/// A text that names a content file ("sounds/bite.wav"), with its JSON pointer in the file.
struct NamedFile {
    std::string path;
    std::string pointer;
};

struct FileNames {
    /// The file as read, for the places of its values; no value when it does not parse.
    host::JsonFile json;
    /// Every "use" of an object entry, in the normal form of content paths.
    std::vector<std::string> uses;
    /// Every other text that names a content file, as written.
    std::vector<NamedFile> files;
};

/// Reads `relative` (a path under `contentDir`) and what it names.
[[nodiscard]] FileNames readNames(const std::filesystem::path& contentDir, const std::string& relative);

/// Whether a text names a content file, by its ending; web addresses and pictures made in
/// memory name none.
[[nodiscard]] bool namesContentFile(const std::string& text);

/// "templates/./a/../b.json" as "templates/b.json".
[[nodiscard]] std::string normalPath(const std::string& path);

/// Whether a content path in normal form is a template: a .json file under templates/.
[[nodiscard]] bool isTemplatePath(const std::string& normal);

}  // namespace app
