#pragma once
// Level 1 teaches the controls: once the briefing is closed, one prompt at a time near the
// top of the HUD asks the player to steer, aim, fire, zoom, switch the camera view and pause,
// and moves on when they have done it. The words follow the device in use, and for touch the
// side the controls are laid out on. After the last step a short "ready" line shows, then the
// prompts go. On other levels it shows nothing.

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "host/scene/component.h"
#include "host/scene/handle.h"
#include "host/scene/scene_object.h"
#include "host/ui/text.h"

namespace host {
template <class T>
class TypeBuilder;
}

namespace game {

class BowScript;
class FollowCamera;
class MissionUI;

class TutorialPrompts : public host::Component {
public:
    /// The lessons, in the order they come; the word lists follow this order.
    enum class Step { Steer, Aim, Fire, Zoom, Camera, Pause };
    static constexpr int kSteps = 6;
    /// The level that teaches.
    static constexpr int kTeachingLevel = 1;

    /// Shown while there is something to say (the plate behind the words).
    host::Handle<host::SceneObject> prompt;
    /// Where the words go.
    host::Handle<host::Text> promptText;
    /// While its briefing panel is open no prompt shows and nothing counts.
    host::Handle<MissionUI> briefing;
    /// Its look tells the aim step, its view the camera step.
    host::Handle<FollowCamera> followCamera;
    /// Its zoom tells the zoom step.
    host::Handle<BowScript> bow;
    /// One prompt per step, in step order, for keyboard and mouse, for a gamepad and for touch.
    /// The touch words name the sides of the scene's layout; with the controls mirrored by the
    /// player's settings, "left" and "right" swap in them.
    std::vector<std::string> keyWords;
    std::vector<std::string> padWords;
    std::vector<std::string> touchWords;
    /// Shown for `readySeconds` of game time after the last step.
    std::string readyWords;
    float readySeconds = 3.0f;
    /// Seconds of game time the "Horizontal" axis must be pushed for the steer step.
    float steerSeconds = 0.5f;
    /// Degrees the view must turn and tilt under look input for the aim step.
    float aimDegrees = 20.0f;

    void onFirstFrame() override;
    void onFrame() override;

    static void describe(host::TypeBuilder<TutorialPrompts>& t);

private:
    enum class Stage { Off, Teaching, Ready, Done };

    /// Takes what the step is measured from; passes over steps the scene gives no way to see.
    void begin();
    [[nodiscard]] bool canSee(Step step) const;
    /// Whether the player did the current step's action, as of this frame.
    [[nodiscard]] bool stepDone(float dt);
    /// Whether game time stood still since the previous frame while real time ran on.
    [[nodiscard]] bool matchStoodStill();
    [[nodiscard]] bool briefingOpen() const;
    [[nodiscard]] std::string wordsFor(Step step) const;
    void say(const std::string& words);
    void quiet();

    Stage m_stage = Stage::Off;
    int m_step = 0;
    /// Taken again each time the briefing closes: what was done with it open does not count.
    bool m_begun = false;
    float m_steered = 0.0f;
    float m_looked = 0.0f;
    glm::vec2 m_lastLook{0.0f};
    std::int32_t m_lastView = 0;
    std::int32_t m_viewAtStart = 0;
    int m_shotsAtStart = 0;
    bool m_zoomedAtStart = false;
    float m_readyLeft = 0.0f;
    double m_lastGameTime = 0.0;
    double m_lastRealTime = 0.0;
    bool m_clockRead = false;
};

}  // namespace game
