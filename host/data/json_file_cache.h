#pragma once
// Parsed content files kept between loads: loading a scene again, or making a template's object
// again (an arrow, a splash), reads nothing from disk unless the file changed since.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/data/json_file.h"

namespace host {

class WorkerPool;

class JsonFileCache {
public:
    /// The file as readJsonFile gives it, parsed again only when its size or modification time
    /// moved. A file that cannot be looked at is read as it is, and not kept.
    [[nodiscard]] std::shared_ptr<const JsonFile> read(const std::filesystem::path& file, const std::string& shownAs);
    /// read() for each of `files` (each with the name it is shown as), in that order; those
    /// not kept or changed are read several at a time, on threads of the cache's own.
    std::vector<std::shared_ptr<const JsonFile>> readAll(
        const std::vector<std::pair<std::filesystem::path, std::string>>& files);
    /// Forgets every file.
    void clear() { m_files.clear(); }

    JsonFileCache();
    ~JsonFileCache();

private:
    struct Stamp {
        std::int64_t modifiedNs = 0;
        std::int64_t size = 0;
    };
    struct Kept {
        Stamp stamp;
        std::string shownAs;
        std::shared_ptr<const JsonFile> parsed;
    };
    /// The file's stamp; none when it cannot be looked at.
    static std::optional<Stamp> stampOf(const std::filesystem::path& file);
    [[nodiscard]] bool isFresh(const std::string& path, const Stamp& stamp, const std::string& shownAs) const;

    std::map<std::string, Kept, std::less<>> m_files;  // by path
    std::unique_ptr<WorkerPool> m_pool;  // made at the first read ahead
};

}  // namespace host
