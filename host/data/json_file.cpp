#include "host/data/json_file.h"

#include <fstream>
#include <sstream>

namespace host {

JsonFile readJsonFile(const std::filesystem::path& file, const std::string& shownAs) {
    JsonFile out;
    const std::string name = shownAs.empty() ? file.string() : shownAs;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        out.error = name + ": cannot be read";
        return out;
    }
    std::stringstream text;
    text << in.rdbuf();
    try {
        out.value = nlohmann::json::parse(text.str(), nullptr, true, /*ignore_comments=*/true);
    } catch (const nlohmann::json::parse_error& e) {
        // Turn the byte offset into a line and column a person can jump to.
        const std::string s = text.str();
        const std::size_t upTo = std::min<std::size_t>(e.byte > 0 ? e.byte - 1 : 0, s.size());
        std::size_t line = 1, column = 1;
        for (std::size_t i = 0; i < upTo; ++i) {
            if (s[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        std::string what = e.what();
        if (auto colon = what.find(": "); colon != std::string::npos) what = what.substr(colon + 2);
        out.error = name + ":" + std::to_string(line) + ":" + std::to_string(column) + ": not valid JSON: " + what;
    }
    return out;
}

}  // namespace host
