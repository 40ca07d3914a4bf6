#pragma once
// Watches the direct children of its own object (usually a level's animals) and, once their
// number reaches childAmmount, wins or loses the match after `wait` seconds and silences the
// game-play sound.

#include "host/scene/component.h"
#include "host/scene/handle.h"
#include "host/scene/scene_object.h"
#include "host/time/routine.h"

namespace host {
template <class T>
class TypeBuilder;
}

namespace game {

class ChildCount : public host::Component {
public:
    /// Child count at which the watcher fires.
    int childAmmount = 0;
    /// Win the match when the count matches.
    bool LevelComplete = false;
    /// Lose the match when the count matches.
    bool LevelOver = false;
    /// Seconds of game time between the match and the outcome.
    float wait = 0.0f;
    /// Hidden when the outcome fires, which stops its sound.
    host::Handle<host::SceneObject> GamplaySound;

    void onFrame() override;

    static void describe(host::TypeBuilder<ChildCount>& t);

private:
    host::Routine CompleteMyLevel();
    host::Routine MakeGameOver();
};

}  // namespace game
