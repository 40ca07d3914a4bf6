/*
 * Finds the content files that a JSON file names by walking its whole value tree. readNames parses
 * the file and starts collect at the root with an empty pointer; collect calls itself for members
 * and items, lengthening the pointer at each step, and sorts the texts it meets into uses and
 * files. Paths in uses are normalised here, while those in files stay as written.
 */
#include "app/content_names.h"

#include <algorithm>
#include <cctype>

namespace app {
namespace {

// A key as a JSON pointer writes it ("a/b" is "a~1b").
std::string pointerKey(const std::string& key) {
    std::string out;
    for (char c : key) {
        // The tilde needs its own escape, or a key that really holds "~1" would read back as a
        // slash: "a~1b" becomes "a~01b".
        if (c == '~') {
            out += "~0";
        } else if (c == '/') {
            out += "~1";
        } else {
            out += c;
        }
    }
    return out;
}

void collect(const nlohmann::json& j, const std::string& pointer, FileNames& out) {
    if (j.is_string()) {
        const std::string& text = j.get_ref<const std::string&>();
        if (namesContentFile(text)) out.files.push_back({text, pointer});
    } else if (j.is_object()) {
        for (const auto& [key, value] : j.items()) {
            // A "use" that is not a string falls through to the walk below like any other member.
            if (key == "use" && value.is_string()) {
                out.uses.push_back(normalPath(value.get<std::string>()));
            } else {
                collect(value, pointer + "/" + pointerKey(key), out);
            }
        }
    } else if (j.is_array()) {
        for (std::size_t i = 0; i < j.size(); ++i) collect(j[i], pointer + "/" + std::to_string(i), out);
    }
}

}  // namespace

FileNames readNames(const std::filesystem::path& contentDir, const std::string& relative) {
    FileNames names;
    names.json = host::readJsonFile(contentDir / relative, relative);
    // A file that does not parse gives empty lists, and names.json still goes back to the caller.
    if (names.json.value) collect(*names.json.value, "", names);
    return names;
}

bool namesContentFile(const std::string& text) {
    // rfind with position 0 tests only the start of the text, so "memory:" further in does not
    // count.
    if (text.find("://") != std::string::npos || text.rfind("memory:", 0) == 0) return false;
    std::string ending = std::filesystem::path(text).extension().string();
    // Lower case first, so "Bite.WAV" matches ".wav".
    std::transform(ending.begin(), ending.end(), ending.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* known : {".json", ".wav", ".ogg", ".png", ".jpg", ".jpeg", ".xml", ".ttf"})
        if (ending == known) return true;
    return false;
}

std::string normalPath(const std::string& path) {
    return std::filesystem::path(path).lexically_normal().generic_string();
}

bool isTemplatePath(const std::string& normal) {
    return normal.rfind("templates/", 0) == 0 && std::filesystem::path(normal).extension() == ".json";
}

}  // namespace app
