#pragma once
// What the fuzz targets share: one quiet game run for the whole fuzzing process, and the
// input written where the game reads its files.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string_view>

#include "support/game_harness.h"

namespace fuzzsupport {

inline std::string_view asText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

/// A harness on a temporary content folder with the shipped config/ and templates/, made
/// once: a fresh run per input would spend the fuzzer's time on start-up. It is never
/// destroyed: at exit the host's own statics may already be gone, so only its temporary
/// folder is removed.
inline host::testing::Harness& harness() {
    static host::testing::Harness* h = [] {
        auto* made = new host::testing::Harness(testsupport::gameOptions());
        std::filesystem::copy(std::filesystem::path(REEFGUARD_SOURCE_CONTENT_DIR) / "templates",
                              made->contentDir() / "templates", std::filesystem::copy_options::recursive);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(harness().contentDir().parent_path(), ec);
        });
        return made;
    }();
    return *h;
}

}  // namespace fuzzsupport
