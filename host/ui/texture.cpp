#include "host/ui/texture.h"

#include <stb/stb_image.h>

#include "host/app/log.h"
#include "host/app/runtime.h"

namespace host {

Texture Texture::load(const std::string& contentPath) {
    Texture t;
    t.path = contentPath;
    Runtime* runtime = Runtime::current();
    const std::string file = runtime ? (runtime->contentDir() / contentPath).string() : contentPath;
    int channels = 0;
    if (!stbi_info(file.c_str(), &t.width, &t.height, &channels)) {
        log("Texture " + contentPath + " could not be read: " + (stbi_failure_reason() ? stbi_failure_reason() : "unknown"));
        t.width = t.height = 0;
    }
    return t;
}

Texture Texture::fromPixels(const std::string& name, int width, int height, std::vector<unsigned char> rgba) {
    static unsigned serial = 0;
    Texture t;
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4) return t;
    t.path = "memory:" + std::to_string(++serial) + ":" + name;
    t.width = width;
    t.height = height;
    t.pixels = std::make_shared<const std::vector<unsigned char>>(std::move(rgba));
    return t;
}

FieldError FieldCodec<Texture>::read(const nlohmann::json& j, Texture& out, const FieldContext&) {
    if (j.is_null()) {
        out = {};
        return {};
    }
    if (!j.is_string()) return "expected a texture path, got " + j.dump();
    out = Texture::load(j.get<std::string>());
    if (!out.valid()) return "texture \"" + j.get<std::string>() + "\" could not be read";
    return {};
}

}  // namespace host
