#pragma once
// Parsed content files kept between loads: loading a scene again, or making a template's object
// again (an arrow, a splash), reads nothing from disk unless the file changed since. A scene's
// templates can be read ahead on threads of the cache's own while the scene is being built.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/data/json_file.h"

namespace host {

class JsonFileCache {
public:
    /// A file to read, and the name it is shown as.
    using Wanted = std::pair<std::filesystem::path, std::string>;
    /// What else to read, given a file just read (parsed or not).
    using FollowUp = std::function<std::vector<Wanted>(const JsonFile&)>;

    JsonFileCache();
    ~JsonFileCache();
    JsonFileCache(const JsonFileCache&) = delete;
    JsonFileCache& operator=(const JsonFileCache&) = delete;

    /// The file as readJsonFile gives it, parsed again only when its size or modification time
    /// moved. A file that cannot be looked at is read as it is, and not kept. One being read
    /// ahead is waited for.
    [[nodiscard]] std::shared_ptr<const JsonFile> read(const std::filesystem::path& file, const std::string& shownAs);
    /// Starts reading `files`, and what `followUp` names in each file read, and so on, on
    /// threads of the cache's own while the caller goes on; read() takes them from there. Files
    /// kept and unchanged are not read again, but followed up all the same. `followUp` runs on
    /// those threads, on several files at once: it must hold nothing the caller may let go of.
    void readAhead(std::vector<Wanted> files, FollowUp followUp);
    /// Forgets every file.
    void clear();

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
    using Files = std::map<std::string, Kept, std::less<>>;
    struct Ahead;

    /// The file's stamp; none when it cannot be looked at.
    static std::optional<Stamp> stampOf(const std::filesystem::path& file);
    static bool isFresh(const Files& files, const std::string& path, const Stamp& stamp, const std::string& shownAs);
    /// Waits for the reads ahead to end, and keeps what they read.
    void settleAhead();

    Files m_files;  // by path
    std::unique_ptr<Ahead> m_ahead;
};

}  // namespace host
