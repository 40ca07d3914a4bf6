#pragma once
// A UI picture shown as it is: a texture stretched into its rectangle, with no fill. The
// renderer draws it as an Image of that picture.

#include "host/reflect/type_info.h"
#include "host/ui/image.h"
#include "host/ui/texture.h"

namespace host {

class RawImage : public Image {
public:
    [[nodiscard]] const Texture& texture() const { return m_texture; }
    void setTexture(const Texture& texture) {
        m_texture = texture;
        picture = texture.path;
    }

    static void describe(TypeBuilder<RawImage>& t) {
        t.field("color", &RawImage::color);
        t.property("texture", &RawImage::setTexture);
    }

private:
    Texture m_texture;
};

}  // namespace host
