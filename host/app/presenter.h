#pragma once
// What shows a run to a person: the window, its events and the drawing of each frame.
// Headless runs and tests have none.

#include <string>

namespace host {

class Runtime;

class Presenter {
public:
    virtual ~Presenter() = default;
    /// Frame step 2: window, keyboard, mouse, touch and gamepad events into the runtime's
    /// input (and a close request into quit()).
    virtual void pollEvents(Runtime& runtime) = 0;
    /// After the frame's GUI list is built: draws the 3D view, the UI, then the GUI list.
    virtual void present(Runtime& runtime) = 0;
    /// What draws, for the log's first line: the GL renderer and version and the video driver.
    [[nodiscard]] virtual std::string graphicsDescription() const = 0;
};

}  // namespace host
