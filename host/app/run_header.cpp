/*
 * Composes the sentence that describes a run from the build's version, the operating system's own
 * facts and the caller's two texts.
 */
#include "host/app/run_header.h"

#include <sys/utsname.h>

#ifndef REEFGUARD_VERSION
#define REEFGUARD_VERSION "unknown"
#endif

namespace host {

std::string_view gameVersion() { return REEFGUARD_VERSION; }

std::string runHeader(std::string_view graphics, const std::filesystem::path& dataDir) {
    std::string platform = "an unknown system";
    // uname returns 0 on success; otherwise the fallback text stays.
    if (utsname system{}; ::uname(&system) == 0)
        platform = std::string(system.sysname) + " " + system.release + " " + system.machine;
    return "Reefguard " + std::string(gameVersion()) + " on " + platform + "; graphics: " + std::string(graphics) +
           "; data folder " + dataDir.string();
}

}  // namespace host
