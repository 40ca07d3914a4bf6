#pragma once
// Turns the saved level number into the running level: on its first frame it activates that
// level's object and, if asked to, moves the player to the level's start point. A test switch
// lets a designer force one level. Beside it, the HUD of the running level: its number, its
// objective, how many animals are left, and the HUD pieces only some levels need (the
// yacht's bar where a level has a yacht).

#include <string>
#include <vector>

#include "host/reflect/field_codec.h"
#include "host/scene/component.h"
#include "host/scene/handle.h"
#include "host/scene/scene_object.h"

namespace host {
class Text;
template <class T>
class TypeBuilder;
}  // namespace host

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

    /// The level in use: 0 before the first frame.
    [[nodiscard]] int currentLevel() const { return curLevel; }
    /// The object of the level in use; null before the first frame or outside the list.
    [[nodiscard]] host::SceneObject* currentLevelObject() const;

    static void describe(host::TypeBuilder<LevelManager>& t);

private:
    int curLevel = 0;
};

/// A HUD piece shown only while the running level holds an object named `whenLevelHas`.
struct LevelHudPiece {
    host::Handle<host::SceneObject> piece;
    std::string whenLevelHas;
};

class LevelHud : public host::Component {
public:
    /// Found in the loaded scenes when left empty.
    host::Handle<LevelManager> levelManager;
    /// Shows "Level N of M".
    host::Handle<host::Text> levelText;
    /// Shows the running level's entry of `objectives` (level N: entry N - 1).
    host::Handle<host::Text> objectiveText;
    std::vector<std::string> objectives;
    /// What "{animals}" in an objective says, by the menu's animal choice (see animal_names.h).
    std::vector<std::string> animalNames;
    /// Shows `animalsLeftPrefix` and the number of children of the level's `animalGroup`.
    host::Handle<host::Text> animalsLeftText;
    std::string animalsLeftPrefix = "Animals left: ";
    std::string animalGroup = "Animals";
    std::vector<LevelHudPiece> pieces;

    void onFirstFrame() override;
    /// Labels the HUD once the level is set up, then keeps the animals-left count current.
    void onFrame() override;

    static void describe(host::TypeBuilder<LevelHud>& t);

private:
    void label(const LevelManager& levels, host::SceneObject* level);

    int m_labelled = 0;
    host::Handle<host::SceneObject> m_animals;
    int m_shownLeft = -2;
};

}  // namespace game

namespace host {

/// {"piece": "/Canvas/GamePlay/YachtHealth", "whenLevelHas": "Yacht"}
template <>
struct FieldCodec<game::LevelHudPiece> {
    static FieldError read(const nlohmann::json& j, game::LevelHudPiece& out, const FieldContext& ctx);
};

}  // namespace host
