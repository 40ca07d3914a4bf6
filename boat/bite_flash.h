#pragma once
// The HUD's answer to a bite: whenever one of the watched health bars drops, the red strips
// under this widget flash at the screen's edges and the bite sound plays. It only reads the
// bars, so what a bite costs stays with the vessels' own damage components.

#include <vector>

#include "host/scene/component.h"
#include "host/scene/handle.h"
#include "host/time/routine.h"
#include "host/ui/image.h"

namespace host {
template <class T>
class TypeBuilder;
}

namespace game {

class BiteFlash : public host::Component {
public:
    /// The bars that bites empty (the boat's, the yacht's); either may be missing.
    host::Handle<host::Image> boatBar;
    host::Handle<host::Image> yachtBar;
    /// Seconds the flash holds before it fades, and the fade itself.
    float hold = 0.15f;
    float fade = 0.6f;

    void onFirstFrame() override;
    void onFrame() override;

    /// Bites seen since the scene started.
    [[nodiscard]] int bites() const { return m_bites; }

    static void describe(host::TypeBuilder<BiteFlash>& t);

private:
    void flash();
    void fadeStrips(float alpha, float seconds);
    host::Routine fadeOut(int bite);

    float m_boatFill = 1.0f;
    float m_yachtFill = 1.0f;
    int m_bites = 0;
};

}  // namespace game
