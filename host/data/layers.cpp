#include "host/data/layers.h"

#include "host/app/log.h"
#include "host/data/json_file.h"

namespace host {

void LayerTable::load(const std::filesystem::path& file) {
    m_names = {};
    m_names[0] = "Default";
    if (!std::filesystem::exists(file)) return;
    JsonFile json = readJsonFile(file);
    if (!json.value) {
        log(json.error);
        return;
    }
    const auto& list = (*json.value)["layers"];
    if (!list.is_array() || list.size() > kCount) {
        log(file.string() + ": \"layers\" must be a list of at most 32 names");
        return;
    }
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].is_string()) m_names[i] = list[i].get<std::string>();
}

int LayerTable::find(std::string_view name) const {
    for (int i = 0; i < kCount; ++i)
        if (!name.empty() && m_names[static_cast<std::size_t>(i)] == name) return i;
    return -1;
}

}  // namespace host
