#pragma once
// A UI text: its content, size, colour, alignment and wrapping. The renderer draws it in
// its object's RectTransform: UTF-8, kerned, lines the font's line height apart, and placed by
// the font's ascender and descender, so a label's baseline does not move with its letters.

#include <string>

#include <glm/glm.hpp>

#include "host/reflect/type_info.h"
#include "host/scene/component.h"

namespace host {

enum class TextAlignment { UpperLeft = 0, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

class Text : public Component {
public:
    std::string text;
    /// The em size in reference pixels (1280x720 space).
    float fontSize = 24.0f;
    glm::vec4 color{1.0f};
    TextAlignment alignment = TextAlignment::UpperLeft;
    bool wrap = true;

    void setText(std::string content) { text = std::move(content); }

    static void describe(TypeBuilder<Text>& t) {
        t.field("text", &Text::text);
        t.field("fontSize", &Text::fontSize);
        t.field("color", &Text::color);
        t.field("alignment", &Text::alignment);
        t.field("wrap", &Text::wrap);
    }
};

}  // namespace host
