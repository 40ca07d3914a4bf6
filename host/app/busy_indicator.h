#pragma once
// The phone's busy indicator, shown while a scene loads. Desktop builds draw a spinner at
// the centre of the screen; it stops by itself when the next scene comes in.

#include "host/ui/gui.h"

namespace host {

class BusyIndicator {
public:
    enum class Style { Small, Large };

    void setStyle(Style style) { m_style = style; }
    [[nodiscard]] Style style() const { return m_style; }
    void start() { m_running = true; }
    void stop() { m_running = false; }
    [[nodiscard]] bool running() const { return m_running; }

    /// Adds the spinner to the frame's GUI list while running; it turns with real time.
    void draw(Gui& gui, double realSeconds) const;

private:
    Style m_style = Style::Small;
    bool m_running = false;
};

}  // namespace host
