#pragma once
// Ties a pause of game time to the mouse-cursor lock: an unlocked cursor pauses the game
// with a centred "click to start" hint, a locked one runs it with a corner hint.

#include "host/scene/component.h"

namespace host {
template <class T>
class TypeBuilder;
}

namespace game {

class LockCursor : public host::Component {
public:
    void onFirstFrame() override;
    void onFrame() override;
    void onQuit() override;

    static void describe(host::TypeBuilder<LockCursor>& t);

private:
    void SetPause(bool pause);
    void DidPause(bool pause);
    /// A press of the pointer on this object's screen text.
    [[nodiscard]] bool pressedOnOwnText() const;

    bool wasLocked = false;
};

}  // namespace game
