#include "host/app/settings.h"

#include "host/app/log.h"
#include "host/data/json_file.h"

namespace host {

Settings Settings::load(const std::filesystem::path& contentDir) {
    Settings s;
    const std::filesystem::path file = contentDir / "config" / "settings.json";
    if (std::filesystem::exists(file)) {
        JsonFile json = readJsonFile(file);
        if (json.value && json.value->is_object()) {
            const nlohmann::json& root = *json.value;
            const auto text = [&](const char* key, std::string& out) {
                auto it = root.find(key);
                if (it == root.end()) return;
                if (it->is_string()) out = it->get<std::string>();
                else log(file.string() + ": \"" + key + "\" must be a text; keeping \"" + out + "\"");
            };
            text("applicationId", s.applicationId);
            text("storeAddress", s.storeAddress);
            text("studioServer", s.studioServer);
            text("promoServer", s.promoServer);
            if (auto web = root.find("web"); web != root.end()) {
                const auto number = [&](const char* key, auto& out, double least) {
                    auto it = web->find(key);
                    if (it == web->end()) return;
                    if (it->is_number() && it->template get<double>() >= least)
                        out = static_cast<std::remove_reference_t<decltype(out)>>(it->template get<double>());
                    else log(file.string() + ": \"web\"." + key + " must be a number of at least " + std::to_string(least) + "; keeping the default");
                };
                number("connectTimeoutSeconds", s.web.connectTimeoutSeconds, 0.001);
                number("totalTimeoutSeconds", s.web.totalTimeoutSeconds, 0.001);
                number("maxBytes", s.web.maxBytes, 1.0);
                number("maxRedirects", s.web.maxRedirects, 0.0);
            }
        } else {
            log(json.value ? file.string() + ": settings must be a JSON object" : json.error);
        }
    }
    if (s.promoServer.empty()) s.promoServer = s.studioServer;
    else if (webScheme(s.promoServer).empty())
        s.promoServer = "file://" + std::filesystem::absolute(contentDir / s.promoServer).lexically_normal().string();
    while (!s.promoServer.empty() && s.promoServer.back() == '/') s.promoServer.pop_back();
    return s;
}

}  // namespace host
