/*
 * Judges a path by its text alone, without asking the disk, and joins it to the folder only once
 * it has passed.
 */
#include "host/data/content_path.h"

namespace host {

std::optional<std::filesystem::path> pathInside(const std::filesystem::path& folder, std::string_view relative,
                                                std::string* why) {
    const auto refuse = [&](const char* reason) -> std::optional<std::filesystem::path> {
        if (why) *why = reason;
        return std::nullopt;
    };
    if (relative.empty()) return refuse("the path is empty");
    if (relative.find('\0') != std::string_view::npos) return refuse("the path holds a NUL character");
    const std::filesystem::path path(relative);
    // This check must precede the join, because joining an absolute path would replace the folder.
    if (path.has_root_path()) return refuse("an absolute path leaves the content folder");
    // Normalising first lets "a/../b" through while "a/../../b" climbs out.
    const std::filesystem::path normal = path.lexically_normal();
    // After normalising, a climb can only show at the front: "a/../../b" becomes "../b".
    if (normal.empty() || *normal.begin() == "..") return refuse("\"..\" leaves the content folder");
    return (folder / normal).lexically_normal();
}

}  // namespace host
