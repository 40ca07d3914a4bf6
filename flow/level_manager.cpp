#include "flow/level_manager.h"

#include <cstddef>
#include <string>

#include "flow/preferences.h"
#include "host/reflect/type_info.h"
#include "host/util/log.h"

namespace game {

namespace {

// Entry `level` - 1 of `list`, or null when the level number lies outside the list or the
// scene data left the entry empty.
host::SceneObject* entryFor(const std::vector<host::Handle<host::SceneObject>>& list, int level) {
    if (level < 1 || static_cast<std::size_t>(level) > list.size()) return nullptr;
    return list[static_cast<std::size_t>(level - 1)].get();
}

}  // namespace

void LevelManager::describe(host::TypeBuilder<LevelManager>& t) {
    t.field("Levels", &LevelManager::Levels);
    t.field("Player", &LevelManager::Player);
    t.field("respawnPlayer", &LevelManager::respawnPlayer);
    t.field("playerSpawns", &LevelManager::playerSpawns);
    t.field("testLevel", &LevelManager::testLevel);
    t.field("testLevelNum", &LevelManager::testLevelNum);
}

void LevelManager::onFirstFrame() {
    Preferences& prefs = Preferences::Instance();
    if (testLevel) {
        curLevel = testLevelNum;
        // Saved, so that every other reader of the level number sees the test level.
        prefs.Level(testLevelNum);
    } else {
        curLevel = prefs.Level();
    }

    if (host::SceneObject* player = Player.get(); player && respawnPlayer) {
        if (host::SceneObject* spawn = entryFor(playerSpawns, curLevel)) {
            player->transform().setPosition(spawn->transform().position());
            player->transform().setRotation(spawn->transform().rotation());
        } else {
            host::log("LevelManager: no player start for level " + std::to_string(curLevel) + " (" +
                      std::to_string(playerSpawns.size()) + " listed); the player stays where it is");
        }
    }

    if (host::SceneObject* level = entryFor(Levels, curLevel)) {
        level->setActive(true);
    } else {
        host::log("LevelManager: no level object for level " + std::to_string(curLevel) + " (" +
                  std::to_string(Levels.size()) + " listed); no level activated");
    }

    host::log("level " + std::to_string(prefs.Level()));
}

}  // namespace game
