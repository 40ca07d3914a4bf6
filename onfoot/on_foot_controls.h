#pragma once
// The on-foot HUD's buttons for a touch screen: jump and pick-up press their named buttons for
// a moment, run holds its named button until pressed again. The pick-up button shows only on
// a touch screen (a phone build, or a touch the latest input) while a spent arrow lies within
// reach of the walker.

#include "host/scene/component.h"
#include "host/scene/handle.h"
#include "host/scene/scene_object.h"

namespace host {
template <class T>
class TypeBuilder;
}

namespace game {

class OnFootControls : public host::Component {
public:
    host::Handle<host::SceneObject> walker;
    /// Shown while an arrow is in reach on a touch screen.
    host::Handle<host::SceneObject> pickUpButton;
    /// Units from the walker to a spent arrow it can collect.
    float reach = 1.6f;
    /// Seconds a tap holds its named button: long enough for physics steps to see it.
    float pressSeconds = 0.15f;

    void Jump();
    void PickUp();
    /// Run held on, or let go.
    void Run();

    void onFirstFrame() override;
    void onFrame() override;
    void onDisabled() override;

    /// A spent arrow lies within reach of the walker.
    [[nodiscard]] bool arrowInReach();

    static void describe(host::TypeBuilder<OnFootControls>& t);

private:
    [[nodiscard]] bool touchScreen() const;

    double m_jumpUntil = -1.0, m_pickUpUntil = -1.0;
    bool m_running = false;
    bool m_held = false;  // a virtual button is down that the next frame may need to let go
};

}  // namespace game
