#pragma once
// Reading the project's JSON files (comments allowed) with errors that name the place.

#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace host {

struct JsonFile {
    std::optional<nlohmann::json> value;
    /// "file:line:column: ..." when the file could not be read or parsed.
    std::string error;
};

/// `shownAs` names the file in errors (defaults to its path).
[[nodiscard]] JsonFile readJsonFile(const std::filesystem::path& file, const std::string& shownAs = {});

}  // namespace host
