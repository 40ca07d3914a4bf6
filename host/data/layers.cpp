/*
 * Fills a fixed table of layer names from a JSON list, where a name's place is its layer number,
 * and looks numbers up by name. Each load resets the table first and writes the new names in one
 * go at the end, so a failed load drops the names of an earlier one too.
 */
#include "host/data/layers.h"

#include "host/data/json_file.h"
#include "host/util/log.h"

namespace host {

void LayerTable::load(const std::filesystem::path& file) {
    m_names = {};
    m_names[0] = "Default";
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return;
    const JsonFile json = readJsonFile(file);
    if (!json.value) {
        log(json.error + "; only the \"Default\" layer is known");
        return;
    }
    // The whole table or none of it: a name out of place would renumber every layer after it.
    JsonErrors errors;
    const JsonView root(json, errors);
    const JsonView list = root["layers"];
    std::array<std::string, kCount> names{"Default"};
    if (!root.expectObject()) {
        // the error is recorded
    } else if (!list.exists()) {
        root.fail("needs \"layers\": a list of at most 32 names");
    } else if (list.expectList() && list.json().size() > static_cast<std::size_t>(kCount)) {
        list.fail("expected a list of at most 32 names, got " + std::to_string(list.json().size()));
    } else {
        // An entry that is no text records an error, and the check below then drops `names` as a
        // whole.
        for (std::size_t i = 0; i < list.json().size(); ++i)
            if (const auto name = list[i].text()) names[i] = *name;
    }
    if (!errors.empty()) {
        log(errors.front().line() + "; only the \"Default\" layer is known");
        return;
    }
    m_names = names;
}

int LayerTable::find(std::string_view name) const {
    // Unused slots hold empty strings, so without the empty test an empty name would match the
    // first of them.
    for (int i = 0; i < kCount; ++i)
        if (!name.empty() && m_names[static_cast<std::size_t>(i)] == name) return i;
    return -1;
}

}  // namespace host
