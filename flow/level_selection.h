#pragma once
// The level grid: on its first frame it opens the buttons of the unlocked levels and shows
// a lock on the others; a level button saves the level to play and loads the loading screen.
// The grid shows as many buttons as the match has levels: it reads their number from the
// game-play scene's level list, so a level added there gets its button.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "host/scene/component.h"
#include "host/scene/handle.h"
#include "host/scene/scene_object.h"
#include "host/ui/button.h"

namespace host {
class Image;
template <class T>
class TypeBuilder;
}  // namespace host

namespace game {

class LevelSelection : public host::Component {
public:
    /// One button per level, in level order; each has a direct child "lock" with an Image.
    std::vector<host::Handle<host::Button>> levels;
    /// Lock picture of every locked level while multipleLocks is off.
    std::string lockSprite;
    /// A locked level N shows entry N - 1 of multipleLockSprite instead.
    bool multipleLocks = false;
    std::vector<std::string> multipleLockSprite;
    /// The grid panel itself.
    host::Handle<host::SceneObject> levelSelection;
    /// The animal choice, where the back button leads.
    host::Handle<host::SceneObject> animalSelectioon;
    /// The scene whose LevelManager lists the levels ("GamePlay"); the buttons past its
    /// number of levels are hidden. Empty: every button shows.
    std::string levelsScene;

    void onFirstFrame() override;

    /// Plays the 1-based level `levelNum`.
    void btnSelectLevel(int levelNum);
    void btn_back();
    /// The main menu's click.
    void PlaySound();

    static void describe(host::TypeBuilder<LevelSelection>& t);

private:
    /// The length of `levelsScene`'s level list; none (and a log line) when it cannot be read.
    [[nodiscard]] std::optional<std::size_t> levelCount() const;
    /// The lock picture of the level button at `index`; logs and returns null when missing.
    host::Image* lockOf(std::size_t index) const;
    /// The picture for a locked level button at `index`.
    const std::string& lockPicture(std::size_t index) const;
};

}  // namespace game
