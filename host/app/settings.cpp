/*
 * Builds the run's configuration by laying a JSON file over built-in defaults, one value at a
 * time. load() first lets readSettings() overwrite the fields that read well, then settles
 * promoServer, which may fall back on studioServer and so has to wait until that one is final.
 * Problems found in the file go to the log, not to the caller.
 */
#include "host/app/settings.h"

#include <climits>

#include "host/data/content_path.h"
#include "host/data/json_file.h"
#include "host/util/log.h"

namespace host {
namespace {

// Each bad value is one log line and keeps its default; the rest of the file still counts.
void readSettings(const JsonFile& file, Settings& s) {
    JsonErrors errors;
    const JsonView root(file, errors);
    if (!root.expectObject()) {
        log(errors.back().line() + "; using the default settings");
        return;
    }
    // Quotes the newest error, so it has to run straight after the read that failed, before
    // another read can add its own.
    const auto keep = [&] { log(errors.back().line() + "; keeping the default"); };
    for (const auto& [key, out] : {std::pair<const char*, std::string*>{"applicationId", &s.applicationId},
                                   {"storeAddress", &s.storeAddress},
                                   {"studioServer", &s.studioServer},
                                   {"promoServer", &s.promoServer}}) {
        // An absent key keeps its default silently; a key that is present but yields no text is
        // logged.
        const JsonView value = root[key];
        if (const auto text = value.text()) *out = *text;
        else if (value.exists()) keep();
    }
    const JsonView web = root["web"];
    if (!web.exists()) return;
    if (!web.expectObject()) return keep();
    const auto seconds = [&](const char* key, double& out) {
        if (const auto v = web[key].number(0.001)) out = *v;
        else if (web[key].exists()) keep();
    };
    const auto whole = [&](const char* key, auto& out, std::int64_t least, std::int64_t most) {
        if (const auto v = web[key].wholeNumber(least, most)) out = static_cast<std::remove_reference_t<decltype(out)>>(*v);
        else if (web[key].exists()) keep();
    };
    seconds("connectTimeoutSeconds", s.web.connectTimeoutSeconds);
    seconds("totalTimeoutSeconds", s.web.totalTimeoutSeconds);
    whole("maxBytes", s.web.maxBytes, 1, std::int64_t{1} << 40);
    whole("maxRedirects", s.web.maxRedirects, 0, INT_MAX);
    whole("maxPictureSide", s.web.maxPictureSide, 16, INT_MAX);
}

}  // namespace

Settings Settings::load(const std::filesystem::path& contentDir) {
    Settings s;
    const std::filesystem::path file = contentDir / "config" / "settings.json";
    // With an error code passed in, a path that cannot be examined counts as absent instead of
    // throwing.
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
        const JsonFile json = readJsonFile(file, "config/settings.json");
        if (json.value) readSettings(json, s);
        else log(json.error + "; using the default settings");
    }
    if (s.promoServer.empty()) {
        s.promoServer = s.studioServer;
    } else if (webScheme(s.promoServer).empty()) {
        // A folder of the shipped content: it may not lead anywhere else on the disk.
        std::string why;
        if (const auto folder = pathInside(contentDir, s.promoServer, &why)) {
            // A folder at /game/content/promo/ gets the scheme put in front here and loses its
            // last slash in the loop below.
            s.promoServer = "file://" + std::filesystem::absolute(*folder).lexically_normal().string();
        } else {
            // Logged before the assignment that follows, because the message quotes the refused
            // value.
            log("config/settings.json: promoServer \"" + s.promoServer + "\" is refused: " + why +
                "; using the studio's server");
            s.promoServer = s.studioServer;
        }
    }
    while (!s.promoServer.empty() && s.promoServer.back() == '/') s.promoServer.pop_back();
    return s;
}

}  // namespace host
