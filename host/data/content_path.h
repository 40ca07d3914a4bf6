#pragma once
// Paths named by content (scene files, templates, feeds) stay inside the folder they are
// relative to, so a file cannot point the game at any other file on the disk.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace host {

/// `relative` inside `folder`: the joined, lexically normalised path, or none when
/// `relative` is empty, absolute (a root or a drive), holds a NUL, or climbs out of `folder`
/// with "..". `why`, when given, gets the reason for a log line.
[[nodiscard]] std::optional<std::filesystem::path> pathInside(const std::filesystem::path& folder,
                                                              std::string_view relative,
                                                              std::string* why = nullptr);

}  // namespace host
