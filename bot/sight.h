#pragma once
// What a player of the running game sees on one frame: the scene, the animals where the main
// camera shows them and their health bars, the HUD's bars, the panels, buttons and texts on
// screen, and the close box of a full-screen ad. It is read from what the frame shows (objects,
// widgets, the GUI list); no game component is asked anything.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "host/ui/gui.h"

namespace host {
class Runtime;
}

namespace bot {

/// The main camera as the renderer uses it.
struct View {
    glm::vec3 eye{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    /// Vertical, degrees.
    float fieldOfView = 60.0f;
    /// Pixels.
    glm::vec2 screen{1280.0f, 720.0f};

    /// Pixels from the screen's centre to the image plane: a point `a` pixels off centre lies
    /// atan(a / focal) off the view's axis.
    [[nodiscard]] float focalPixels() const;
    /// Where `world` shows (pixels, origin top left) and how far ahead of the eye it lies
    /// (depth, world units); null for a point at or behind the eye.
    [[nodiscard]] std::optional<glm::vec3> project(glm::vec3 world) const;
};

/// Position and facing of something in the world, facing flattened onto the sea.
struct Pose {
    glm::vec3 position{0.0f};
    /// Degrees about world up; 0 faces +z, 90 faces +x (a right turn raises it).
    float heading = 0.0f;
};

struct SeenAnimal {
    /// Stays the same for one animal from frame to frame.
    std::uint64_t id = 0;
    std::string name;
    glm::vec3 position{0.0f};
    /// Its health bar's fill; 1 for an animal without a bar.
    float health = 1.0f;
};

struct SeenBar {
    std::string name;
    float fill = 1.0f;
};

struct SeenText {
    std::string path;
    std::string text;
};

struct SeenButton {
    std::string path;
    std::string label;
    host::ScreenRect rect;
    /// The operations it is bound to, and the first binding's whole-number argument.
    std::vector<std::string> calls;
    std::optional<int> arg;

    [[nodiscard]] glm::vec2 centre() const { return {rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f}; }
    [[nodiscard]] bool bindsTo(std::string_view operation) const;
};

struct Sight {
    std::string scene;
    double gameTime = 0.0;
    double realTime = 0.0;
    /// 0 while the game is paused.
    float timeScale = 1.0f;
    glm::vec2 screen{1280.0f, 720.0f};
    std::optional<View> view;
    /// Where shots go: a crosshair widget's centre, else the screen's.
    glm::vec2 crosshair{640.0f, 360.0f};
    /// The player's vessel (or body).
    std::optional<Pose> player;
    /// The view is the player's own eyes: the player is on foot.
    bool onFoot = false;
    /// Arrows where they lie or fly (a spent one can be picked up on foot), each with its id.
    std::vector<SeenAnimal> arrows;
    /// What the animals go for besides the player: the yacht, the school of fishes.
    std::vector<glm::vec3> guarded;
    std::vector<SeenAnimal> animals;
    /// The HUD's health bars.
    std::vector<SeenBar> bars;
    /// Names of the panels on screen (the shown children of each canvas).
    std::vector<std::string> panels;
    /// Buttons a tap on their centre would press: shown, pressable and not covered.
    std::vector<SeenButton> buttons;
    std::vector<SeenText> texts;
    /// Whether the weapon's reload bar shows; empty when the HUD has none.
    std::optional<bool> reloading;
    /// The close box of a full-screen ad, once it can be closed.
    std::optional<glm::vec2> adClose;
    /// A full-screen ad covers everything.
    bool adShown = false;

    [[nodiscard]] bool panelShown(std::string_view name) const;
    /// The first button bound to `operation` (with `arg`, when given).
    [[nodiscard]] const SeenButton* button(std::string_view operation, std::optional<int> arg = std::nullopt) const;
    [[nodiscard]] const SeenAnimal* animal(std::uint64_t id) const;
};

/// This frame as a player sees it.
[[nodiscard]] Sight look(host::Runtime& runtime);

/// `degrees` wrapped into (-180, 180].
[[nodiscard]] float wrapDegrees(float degrees);

}  // namespace bot
