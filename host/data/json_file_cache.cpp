#include "host/data/json_file_cache.h"

namespace host {

std::shared_ptr<const JsonFile> JsonFileCache::read(const std::filesystem::path& file, const std::string& shownAs) {
    std::error_code ec;
    const auto modified = std::filesystem::last_write_time(file, ec);
    const std::uintmax_t size = ec ? 0 : std::filesystem::file_size(file, ec);
    if (ec) {
        m_files.erase(file.string());
        return std::make_shared<const JsonFile>(readJsonFile(file, shownAs));
    }
    Kept& kept = m_files[file.string()];
    if (!kept.parsed || kept.modified != modified || kept.size != size || kept.shownAs != shownAs) {
        kept = {modified, size, shownAs, std::make_shared<const JsonFile>(readJsonFile(file, shownAs))};
    }
    return kept.parsed;
}

}  // namespace host
