#pragma once
// The immediate-mode GUI: what components draw from onGui, in screen pixels (origin at the
// top left, y downward). Each frame's calls are kept as a list; the renderer draws them and
// tests read them.

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "host/ui/texture.h"

namespace host {

struct ScreenRect {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

class Gui {
public:
    struct Command {
        enum class Kind { Texture, Text, Rect } kind;
        ScreenRect rect;
        Texture texture;
        std::string text;
        glm::vec4 color{1.0f};
    };

    Gui(int screenWidth, int screenHeight) : m_width(screenWidth), m_height(screenHeight) {}

    /// Screen size in pixels.
    [[nodiscard]] int screenWidth() const { return m_width; }
    [[nodiscard]] int screenHeight() const { return m_height; }

    /// Draws `texture` stretched to fill `rect`.
    void drawTexture(const ScreenRect& rect, const Texture& texture) {
        m_commands.push_back({Command::Kind::Texture, rect, texture, {}, glm::vec4(1.0f)});
    }
    /// A plain filled rectangle.
    void drawRect(const ScreenRect& rect, glm::vec4 color) {
        m_commands.push_back({Command::Kind::Rect, rect, {}, {}, color});
    }
    void drawText(const ScreenRect& rect, const std::string& text, glm::vec4 color = glm::vec4(1.0f)) {
        m_commands.push_back({Command::Kind::Text, rect, {}, text, color});
    }

    [[nodiscard]] const std::vector<Command>& commands() const { return m_commands; }
    void clear() { m_commands.clear(); }
    void setScreenSize(int width, int height) {
        m_width = width;
        m_height = height;
    }

private:
    int m_width;
    int m_height;
    std::vector<Command> m_commands;
};

}  // namespace host
