#pragma once
// A picture file of the game's content, known by its path and pixel size.

#include <string>

#include "host/reflect/field_codec.h"

namespace host {

struct Texture {
    /// Path under content/.
    std::string path;
    int width = 0;
    int height = 0;

    [[nodiscard]] bool valid() const { return width > 0 && height > 0; }
    /// Reads the size from the file's header; an unreadable file gives an invalid texture
    /// and a log line.
    static Texture load(const std::string& contentPath);
};

/// Scene data names a texture by its path under content/.
template <>
struct FieldCodec<Texture> {
    static FieldError read(const nlohmann::json& j, Texture& out, const FieldContext& ctx);
};

}  // namespace host
