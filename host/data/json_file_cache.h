#pragma once
// Parsed content files kept between loads: loading a scene again, or making a template's object
// again (an arrow, a splash), reads nothing from disk unless the file changed since.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "host/data/json_file.h"

namespace host {

class JsonFileCache {
public:
    /// The file as readJsonFile gives it, parsed again only when its size or modification time
    /// moved. A file that cannot be looked at is read as it is, and not kept.
    [[nodiscard]] std::shared_ptr<const JsonFile> read(const std::filesystem::path& file, const std::string& shownAs);
    /// Forgets every file.
    void clear() { m_files.clear(); }

private:
    struct Kept {
        std::filesystem::file_time_type modified;
        std::uintmax_t size = 0;
        std::string shownAs;
        std::shared_ptr<const JsonFile> parsed;
    };
    std::map<std::string, Kept, std::less<>> m_files;  // by path
};

}  // namespace host
