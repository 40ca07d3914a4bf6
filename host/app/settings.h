#pragma once
// Values the game reads from configuration rather than code (content/config/settings.json).

#include <filesystem>
#include <string>

#include "host/web/web_fetch.h"

namespace host {

struct Settings {
    /// The running application's identifier, as the store knows it.
    std::string applicationId = "com.reefguard.game";
    /// Secure web address of the store, in front of its app-details path.
    std::string storeAddress = "https://store.example.com";
    /// The studio's web server, in front of its page paths ("/Privacy.html").
    std::string studioServer = "https://studio.example.com";
    /// In front of the promotion feed paths; the studio's server unless set. A value without
    /// a scheme names a folder under content/ and becomes a file address (the shipped feed).
    std::string promoServer;
    /// Limits of every web fetch.
    WebLimits web;

    /// Reads config/settings.json of `contentDir` over the defaults; a missing file keeps
    /// them, a bad value is logged and keeps its default.
    static Settings load(const std::filesystem::path& contentDir);
};

}  // namespace host
