// The renderer's textures: content files by path, and pictures in memory uploaded once.

#include "host/render/renderer.h"

#include <epoxy/gl.h>
#include <stb/stb_image.h>

#include "host/data/content_path.h"
#include "host/scene/services.h"
#include "host/util/log.h"

namespace host {

// The path is entered with texture 0 before loading, so a refused or unreadable file is
// remembered: later calls return 0 without trying the disk or logging again.
unsigned Renderer::textureFor(Services& services, const std::string& path) {
    auto [it, added] = m_textures.try_emplace(path, 0u);
    if (!added) return it->second;
    std::string why;
    const auto inside = pathInside(services.contentDir(), path, &why);
    if (!inside) {
        log("Texture " + path + " is refused: " + why + "; it is drawn as plain colour");
        return 0;
    }
    int w = 0, h = 0, channels = 0;
    const std::string file = inside->string();
    // The final 4 makes stb deliver RGBA whatever the file holds, which is the layout upload()
    // reads; `channels` only reports the file's own count.
    stbi_uc* pixels = stbi_load(file.c_str(), &w, &h, &channels, 4);
    if (!pixels) {
        log("Texture " + path + " could not be read; it is drawn as plain colour");
        return 0;
    }
    it->second = upload(pixels, w, h);
    stbi_image_free(pixels);
    return it->second;
}

// A texture without pixels falls back to its path, or to 0 when that is empty too. Pictures in
// memory have their own map, so they never mix with file textures.
unsigned Renderer::textureFor(Services& services, const Texture& texture) {
    if (!texture.pixels) return texture.path.empty() ? 0 : textureFor(services, texture.path);
    auto [it, added] = m_pictures.try_emplace(texture.path);
    if (added) it->second = {upload(texture.pixels->data(), texture.width, texture.height), texture.pixels};
    return it->second.texture;
}

unsigned Renderer::upload(const unsigned char* rgba, int width, int height) {
    unsigned texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // The minifying filter below samples between mip levels, so the texture would be incomplete
    // without them.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return texture;
}

// An entry watches its pixels without keeping them alive. Once they have expired, the GL texture
// is deleted before the entry that holds its name goes.
void Renderer::releaseDroppedPictures() {
    std::erase_if(m_pictures, [](auto& entry) {
        if (!entry.second.pixels.expired()) return false;
        glDeleteTextures(1, &entry.second.texture);
        return true;
    });
}

}  // namespace host
