#include "host/data/json_file_cache.h"

#include <sys/stat.h>

#include <algorithm>
#include <thread>

#include "host/util/worker_pool.h"

namespace host {

namespace {

// Enough to parse a level's templates in a fraction of the time; phones have four to eight cores.
int readAheadThreads() { return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u)); }

}  // namespace

JsonFileCache::JsonFileCache() = default;
JsonFileCache::~JsonFileCache() = default;

std::optional<JsonFileCache::Stamp> JsonFileCache::stampOf(const std::filesystem::path& file) {
    // One system call for the check: repeated loads look at every file they use.
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return std::nullopt;
    return Stamp{std::int64_t{info.st_mtim.tv_sec} * 1'000'000'000 + info.st_mtim.tv_nsec, std::int64_t{info.st_size}};
}

bool JsonFileCache::isFresh(const std::string& path, const Stamp& stamp, const std::string& shownAs) const {
    const auto it = m_files.find(path);
    return it != m_files.end() && it->second.parsed && it->second.stamp.modifiedNs == stamp.modifiedNs &&
           it->second.stamp.size == stamp.size && it->second.shownAs == shownAs;
}

std::shared_ptr<const JsonFile> JsonFileCache::read(const std::filesystem::path& file, const std::string& shownAs) {
    const std::optional<Stamp> stamp = stampOf(file);
    if (!stamp) {
        m_files.erase(file.string());
        return std::make_shared<const JsonFile>(readJsonFile(file, shownAs));
    }
    std::string path = file.string();
    if (!isFresh(path, *stamp, shownAs))
        m_files[path] = {*stamp, shownAs, std::make_shared<const JsonFile>(readJsonFile(file, shownAs))};
    return m_files[path].parsed;
}

std::vector<std::shared_ptr<const JsonFile>> JsonFileCache::readAll(
    const std::vector<std::pair<std::filesystem::path, std::string>>& files) {
    std::vector<std::shared_ptr<const JsonFile>> out(files.size());
    std::vector<std::size_t> toRead;
    std::vector<Stamp> stamps(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        const auto& [file, shownAs] = files[i];
        const std::optional<Stamp> stamp = stampOf(file);
        if (!stamp) {
            out[i] = read(file, shownAs);  // says why, and keeps nothing
        } else if (isFresh(file.string(), *stamp, shownAs)) {
            out[i] = m_files.find(file.string())->second.parsed;
        } else {
            stamps[i] = *stamp;
            toRead.push_back(i);
        }
    }
    if (toRead.size() > 1 && !m_pool) m_pool = std::make_unique<WorkerPool>(readAheadThreads());
    const auto readOne = [&](std::size_t i) {
        out[i] = std::make_shared<const JsonFile>(readJsonFile(files[i].first, files[i].second));
    };
    if (toRead.size() > 1) {
        m_pool->run(static_cast<int>(toRead.size()), [&](int k, int) { readOne(toRead[static_cast<std::size_t>(k)]); });
    } else {
        for (const std::size_t i : toRead) readOne(i);
    }
    for (const std::size_t i : toRead) m_files[files[i].first.string()] = {stamps[i], files[i].second, out[i]};
    return out;
}

}  // namespace host
