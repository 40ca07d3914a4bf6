/*
 * Keeps one 32-bit word per layer, where bit b of row a says whether the two layers collide.
 * Loading turns names from a JSON list into indices and clears bits through ignore(); nothing here
 * sets a bit again, so repeated loads add up and duplicate pairs are harmless.
 */
#include "host/physics/detail/layer_matrix.h"

#include "host/data/json_file.h"
#include "host/data/layers.h"
#include "host/util/log.h"

namespace host::detail {

void LayerMatrix::ignore(int a, int b) {
    if (a < 0 || a >= kLayers || b < 0 || b >= kLayers) return;
    // Both rows change so that collide(a, b) equals collide(b, a): ignore(3, 5) clears bit 5 of
    // row 3 and bit 3 of row 5. The unsigned 1u keeps a shift by 31 well defined.
    m_rows[static_cast<std::size_t>(a)] &= ~(1u << b);
    m_rows[static_cast<std::size_t>(b)] &= ~(1u << a);
}

bool LayerMatrix::collide(int a, int b) const {
    if (a < 0 || a >= kLayers || b < 0 || b >= kLayers) return false;
    return (m_rows[static_cast<std::size_t>(a)] >> b) & 1u;
}

std::uint32_t LayerMatrix::row(int layer) const {
    // An out-of-range layer gets an empty mask, matching collide(), which answers false for it.
    if (layer < 0 || layer >= kLayers) return 0;
    return m_rows[static_cast<std::size_t>(layer)];
}

void LayerMatrix::loadIgnoreList(const std::filesystem::path& file, const LayerTable& names) {
    // With an error code the check does not throw; a failed check counts as no file.
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return;
    const JsonFile json = readJsonFile(file);
    if (!json.value) return;  // the layer table has already said what is wrong with the file
    JsonErrors errors;
    const JsonView list = JsonView(json, errors)["ignore"];
    if (!list.exists()) return;  // also when the file is no object, which the layer table reports
    if (!list.isList()) {
        log(list.where() + ": \"ignore\" must be a list of layer-name pairs; every layer collides with every layer");
        return;
    }
    for (std::size_t i = 0; i < list.json().size(); ++i) {
        const JsonView entry = list[i];
        const std::string at = entry.where() + ": \"ignore\" entry " + std::to_string(i);
        const nlohmann::json& pair = entry.json();
        // Must precede the get_ref calls below, which throw on a non-string.
        if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) {
            log(at + " must be a pair of layer names, got " + jsonForMessage(pair) + "; skipped");
            continue;
        }
        const int a = names.find(pair[0].get_ref<const std::string&>());
        const int b = names.find(pair[1].get_ref<const std::string&>());
        if (a < 0 || b < 0) {
            // When both names are unknown, only the first is reported.
            log(at + " names no layer \"" + pair[a < 0 ? 0 : 1].get_ref<const std::string&>() + "\"; skipped");
            continue;
        }
        ignore(a, b);
    }
}

}  // namespace host::detail
