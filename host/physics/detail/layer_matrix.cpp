#include "host/physics/detail/layer_matrix.h"

#include "host/app/log.h"
#include "host/data/json_file.h"
#include "host/data/layers.h"

namespace host::detail {

void LayerMatrix::ignore(int a, int b) {
    if (a < 0 || a >= kLayers || b < 0 || b >= kLayers) return;
    m_rows[static_cast<std::size_t>(a)] &= ~(1u << b);
    m_rows[static_cast<std::size_t>(b)] &= ~(1u << a);
}

bool LayerMatrix::collide(int a, int b) const {
    if (a < 0 || a >= kLayers || b < 0 || b >= kLayers) return false;
    return (m_rows[static_cast<std::size_t>(a)] >> b) & 1u;
}

std::uint32_t LayerMatrix::row(int layer) const {
    if (layer < 0 || layer >= kLayers) return 0;
    return m_rows[static_cast<std::size_t>(layer)];
}

void LayerMatrix::loadIgnoreList(const std::filesystem::path& file, const LayerTable& names) {
    if (!std::filesystem::exists(file)) return;
    JsonFile json = readJsonFile(file);
    if (!json.value) return;  // the layer table has already said what is wrong with the file
    if (!json.value->is_object() || !json.value->contains("ignore")) return;
    const nlohmann::json& list = (*json.value)["ignore"];
    const std::string where = file.string() + ": \"ignore\"";
    if (!list.is_array()) {
        log(where + " must be a list of layer-name pairs; every layer collides with every layer");
        return;
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        const nlohmann::json& entry = list[i];
        const std::string at = where + " entry " + std::to_string(i);
        if (!entry.is_array() || entry.size() != 2 || !entry[0].is_string() || !entry[1].is_string()) {
            log(at + " must be a pair of layer names, got " + entry.dump() + "; skipped");
            continue;
        }
        const int a = names.find(entry[0].get<std::string>());
        const int b = names.find(entry[1].get<std::string>());
        if (a < 0 || b < 0) {
            log(at + " names no layer \"" + entry[a < 0 ? 0 : 1].get<std::string>() + "\"; skipped");
            continue;
        }
        ignore(a, b);
    }
}

}  // namespace host::detail
