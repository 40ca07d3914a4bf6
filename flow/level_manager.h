#pragma once
// Turns the saved level number into the running level: on its first frame it activates that
// level's object and, if asked to, moves the player to the level's start point. A test switch
// lets a designer force one level.

#include <vector>

#include "host/scene/component.h"
#include "host/scene/handle.h"
#include "host/scene/scene_object.h"

namespace host {
template <class T>
class TypeBuilder;
}

namespace game {

class LevelManager : public host::Component {
public:
    /// One inactive object per level, in level order: level N is entry N - 1. Its length is
    /// the number of levels of the game.
    std::vector<host::Handle<host::SceneObject>> Levels;
    host::Handle<host::SceneObject> Player;
    bool respawnPlayer = false;
    /// One start point per level, in level order; only position and rotation are used.
    std::vector<host::Handle<host::SceneObject>> playerSpawns;
    bool testLevel = false;
    int testLevelNum = 1;

    void onFirstFrame() override;

    static void describe(host::TypeBuilder<LevelManager>& t);

private:
    int curLevel = 0;
};

}  // namespace game
