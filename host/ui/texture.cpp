/*
 * Builds textures from content files, of which only the size is read here, or from pixels in
 * memory. Failure shows as a texture whose valid() is false, which the scene field codec turns
 * into an error.
 */
#include "host/ui/texture.h"

#include <stb/stb_image.h>

#include "host/data/content_path.h"
#include "host/util/log.h"

namespace host {

Texture Texture::load(const std::filesystem::path& contentDir, const std::string& contentPath) {
    Texture t;
    std::string why;
    const auto inside = pathInside(contentDir, contentPath, &why);
    if (!inside) {
        log("Texture " + contentPath + " is refused: " + why);
        return t;  // no path either, so nothing draws it
    }
    t.path = contentPath;
    const std::string file = inside->string();
    int channels = 0;
    if (!stbi_info(file.c_str(), &t.width, &t.height, &channels)) {
        log("Texture " + contentPath + " could not be read: " + (stbi_failure_reason() ? stbi_failure_reason() : "unknown"));
        // The path stays although the size is zeroed, so valid() tells this case, not an empty
        // path.
        t.width = t.height = 0;
    }
    return t;
}

Texture Texture::fromPixels(const std::string& name, int width, int height, std::vector<unsigned char> rgba) {
    static unsigned serial = 0;
    Texture t;
    // A 2×3 picture needs exactly 24 bytes. The cast comes first so the product is computed in
    // size_t rather than int.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4) return t;
    // The serial keeps equal names apart: "a" twice gives "memory:1:a" and "memory:2:a".
    t.path = "memory:" + std::to_string(++serial) + ":" + name;
    t.width = width;
    t.height = height;
    t.pixels = std::make_shared<const std::vector<unsigned char>>(std::move(rgba));
    return t;
}

FieldError FieldCodec<Texture>::read(const nlohmann::json& j, Texture& out, const FieldContext& ctx) {
    if (j.is_null()) {
        out = {};
        return {};
    }
    if (!j.is_string()) return "expected a texture path, got " + detail::shown(j);
    const std::string& path = j.get_ref<const std::string&>();
    std::string why;
    // Checked ahead of load, which would only log the reason, so that the field error can carry
    // it.
    if (!pathInside({}, path, &why)) return "texture \"" + path + "\" is refused: " + why;
    out = Texture::load(ctx.contentDir(), path);
    // By now `out` already holds the invalid texture, so an error does not leave the earlier value
    // in place.
    if (!out.valid()) return "texture \"" + path + "\" could not be read";
    return {};
}

}  // namespace host
