/*
 * Picks the level to run, puts the player at its start, activates its object and keeps the HUD in
 * step with it. LevelManager settles the number once, on its first frame, from the test switch or
 * from Preferences. LevelHud polls that number each frame, so it does not matter which of the two
 * starts first; a changed number causes one relabelling, and otherwise just the animal count is
 * watched. The codec at the end reads a LevelHudPiece from scene data.
 */
#include "flow/level_manager.h"

#include <cstddef>
#include <string>

#include "flow/animal_names.h"
#include "flow/preferences.h"
#include "host/app/runtime.h"
#include "host/reflect/type_info.h"
#include "host/ui/text.h"
#include "host/util/log.h"

namespace game {

namespace {

// Entry `level` - 1 of `list`, or null when the level number lies outside the list or the
// scene data left the entry empty.
host::SceneObject* entryFor(const std::vector<host::Handle<host::SceneObject>>& list, int level) {
    // Level 0 has to be caught here: it would pass the size test, and its index of -1 would wrap
    // to a huge one. With three entries, levels 1 to 3 give entries 0 to 2, while 0 and 4 give
    // null.
    if (level < 1 || static_cast<std::size_t>(level) > list.size()) return nullptr;
    return list[static_cast<std::size_t>(level - 1)].get();
}

}  // namespace

void LevelManager::describe(host::TypeBuilder<LevelManager>& t) {
    // The level grid looks for this same string, "Levels", in the raw scene file (levelListLength
    // in level_selection.cpp), so a rename has to be made in both places.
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

    // Nothing here switches the other levels off; the scene has to start with them inactive.
    if (host::SceneObject* level = entryFor(Levels, curLevel)) {
        level->setActive(true);
    } else {
        host::log("LevelManager: no level object for level " + std::to_string(curLevel) + " (" +
                  std::to_string(Levels.size()) + " listed); no level activated");
    }

    host::log("level " + std::to_string(prefs.Level()));
}

host::SceneObject* LevelManager::currentLevelObject() const { return entryFor(Levels, curLevel); }

// ---- the running level's HUD ----

void LevelHud::describe(host::TypeBuilder<LevelHud>& t) {
    t.field("levelManager", &LevelHud::levelManager);
    t.field("levelText", &LevelHud::levelText);
    t.field("objectiveText", &LevelHud::objectiveText);
    t.field("objectives", &LevelHud::objectives);
    t.field("animalNames", &LevelHud::animalNames);
    t.field("animalsLeftText", &LevelHud::animalsLeftText);
    t.field("animalsLeftPrefix", &LevelHud::animalsLeftPrefix);
    t.field("animalGroup", &LevelHud::animalGroup);
    t.field("pieces", &LevelHud::pieces);
}

void LevelHud::onFirstFrame() {
    if (!levelManager) levelManager = runtime().findComponent<LevelManager>();
    if (!levelManager) host::log("LevelHud: no LevelManager in the scene; the HUD shows no level");
    // Until the level is known, no level's own piece shows.
    for (const LevelHudPiece& p : pieces)
        if (host::SceneObject* piece = p.piece.get()) piece->setActive(false);
}

// m_labelled starts at 0, the number LevelManager reports before its first frame, so labelling
// waits until a real number appears. Going from 0 to 3 labels once; later frames find 3 equal to 3
// and skip it.
void LevelHud::onFrame() {
    const LevelManager* levels = levelManager.get();
    if (!levels) return;
    // The level setup may have its first frame after this component's.
    if (levels->currentLevel() != m_labelled) label(*levels, levels->currentLevelObject());

    host::Text* text = animalsLeftText.get();
    if (!text) return;
    // A level without a group of animals to beat shows no count.
    const host::SceneObject* animals = m_animals.get();
    // -1 stands for no group, which blanks the text, while an empty group gives 0 and shows
    // "Animals left: 0". m_shownLeft starts at -2, which neither case can equal, so the first pass
    // writes the text even if it is only to clear it.
    const int left = animals ? static_cast<int>(animals->childCount()) : -1;
    if (left == m_shownLeft) return;
    m_shownLeft = left;
    text->setText(left < 0 ? std::string() : animalsLeftPrefix + std::to_string(left));
}

void LevelHud::label(const LevelManager& levels, host::SceneObject* level) {
    const int n = levels.currentLevel();
    m_labelled = n;
    // A null level, from a number without an object, still gets its number shown, but no animal
    // count and no pieces.
    m_animals = level ? level->findChild(animalGroup) : nullptr;
    if (host::Text* text = levelText.get())
        text->setText("Level " + std::to_string(n) + " of " + std::to_string(levels.Levels.size()));
    if (host::Text* text = objectiveText.get()) {
        const bool listed = n >= 1 && static_cast<std::size_t>(n) <= objectives.size();
        text->setText(listed ? withChosenAnimals(objectives[static_cast<std::size_t>(n - 1)], animalNames,
                                                 runtime().preferences().getInt("AnimalID", 0))
                             : std::string());
    }
    for (const LevelHudPiece& p : pieces) {
        host::SceneObject* piece = p.piece.get();
        if (!piece) continue;
        bool has = false;
        // The walk goes on after a match, so the earlier result is kept with "has ||"; a plain
        // assignment would leave the answer of the last object visited.
        if (level) level->forEachInTree([&](host::SceneObject& o) { has = has || o.name() == p.whenLevelHas; });
        piece->setActive(has);
    }
}

}  // namespace game

namespace host {

FieldError FieldCodec<game::LevelHudPiece>::read(const nlohmann::json& j, game::LevelHudPiece& out,
                                                 const FieldContext& ctx) {
    if (!j.is_object()) return "expected {\"piece\", \"whenLevelHas\"}, got " + detail::shown(j);
    // Filled as a local and moved to `out` at the end, so a refused entry leaves `out` untouched.
    game::LevelHudPiece piece;
    if (auto e = FieldCodec<Handle<SceneObject>>::read(j.value("piece", nlohmann::json()), piece.piece, ctx))
        return "piece: " + *e;
    // A missing key becomes a JSON null, which fails the string test below and is reported like a
    // wrong type.
    const nlohmann::json name = j.value("whenLevelHas", nlohmann::json());
    if (!name.is_string() || name.get<std::string>().empty())
        return "expected the name of an object in \"whenLevelHas\", got " + detail::shown(j);
    piece.whenLevelHas = name.get<std::string>();
    out = std::move(piece);
    return {};
}

}  // namespace host
