#pragma once
// A picture: a file of the game's content known by its path, or pixels in memory.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/reflect/field_codec.h"

namespace host {

struct Texture {
    /// Path under content/.
    std::string path;
    int width = 0;
    int height = 0;
    /// RGBA pixels, rows from the top, for a picture made in memory (a download); its path
    /// then only names it. Null for files.
    std::shared_ptr<const std::vector<unsigned char>> pixels = nullptr;

    [[nodiscard]] bool valid() const { return width > 0 && height > 0; }
    /// Reads the size from the header of `contentPath` under `contentDir`; an unreadable
    /// file gives an invalid texture and a log line.
    static Texture load(const std::filesystem::path& contentDir, const std::string& contentPath);
    /// A picture in memory; `rgba` holds width × height × 4 bytes. Each one gets a name of
    /// its own, so two pictures from the same address never share a cached upload.
    static Texture fromPixels(const std::string& name, int width, int height, std::vector<unsigned char> rgba);
};

/// Scene data names a texture by its path under content/.
template <>
struct FieldCodec<Texture> {
    static FieldError read(const nlohmann::json& j, Texture& out, const FieldContext& ctx);
};

}  // namespace host
