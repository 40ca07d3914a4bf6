#include "host/app/settings.h"

#include "host/app/log.h"
#include "host/data/json_file.h"

namespace host {

Settings Settings::load(const std::filesystem::path& file) {
    Settings s;
    if (!std::filesystem::exists(file)) return s;
    JsonFile json = readJsonFile(file);
    if (!json.value || !json.value->is_object()) {
        log(json.value ? file.string() + ": settings must be a JSON object" : json.error);
        return s;
    }
    const auto text = [&](const char* key, std::string& out) {
        auto it = json.value->find(key);
        if (it == json.value->end()) return;
        if (it->is_string()) {
            out = it->get<std::string>();
        } else {
            log(file.string() + ": \"" + key + "\" must be a text; keeping \"" + out + "\"");
        }
    };
    text("applicationId", s.applicationId);
    text("storeAddress", s.storeAddress);
    return s;
}

}  // namespace host
