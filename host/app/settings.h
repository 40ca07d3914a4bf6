#pragma once
// Values the game reads from configuration rather than code.

#include <filesystem>
#include <string>

namespace host {

struct Settings {
    /// The running application's identifier, as the store knows it.
    std::string applicationId = "com.reefguard.game";
    /// Secure web address of the store, in front of its app-details path.
    std::string storeAddress = "https://store.example.com";

    /// Reads `file` over the defaults; a missing file keeps them, a bad one is logged.
    static Settings load(const std::filesystem::path& file);
};

}  // namespace host
