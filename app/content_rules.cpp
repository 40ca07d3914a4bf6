/*
 * Looks over built scenes for faults that load without an error but would spoil play: lists that
 * do not fit the number of levels, buttons that pick the wrong level, panels that show nothing or
 * offer no way out. checkGameRules takes the scenes in turn, makes a Rules object for each and
 * hands it the components that forEachComponent finds; what fails becomes a line in the caller's
 * list. A level grid may name another scene, so the check has to run once the whole list is built
 * and while its scenes are still alive.
 */
#include "app/content_rules.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <variant>

#include "boat/follow_camera.h"
#include "flow/game_manager.h"
#include "flow/level_manager.h"
#include "flow/level_selection.h"
#include "flow/mission_ui.h"
#include "flow/settings_panel.h"
#include "host/scene/scene.h"
#include "host/scene/scene_object.h"
#include "host/ui/button.h"
#include "host/ui/image.h"
#include "host/ui/text.h"

namespace app {
namespace {

using host::Handle;
using host::SceneObject;

// The match is by dynamic_cast, so a component of a class derived from T is visited too.
template <class T>
void forEachComponent(const host::Scene& scene, const std::function<void(T&)>& visit) {
    for (const auto& root : scene.roots())
        root->forEachInTree([&](SceneObject& o) {
            for (const auto& c : o.components())
                if (T* t = dynamic_cast<T*>(c.get())) visit(*t);
        });
}

// The level list of a scene: its first LevelManager, the one the match's pieces find.
const game::LevelManager* levelListOf(const host::Scene& scene) {
    const game::LevelManager* found = nullptr;
    forEachComponent<game::LevelManager>(scene, [&](game::LevelManager& m) {
        // The walk cannot be stopped early, so this test keeps the first match and lets later ones
        // pass.
        if (!found) found = &m;
    });
    return found;
}

// "1 level", "12 levels".
std::string counted(std::size_t n, const std::string& one, const std::string& many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Holds the rules for one scene. It keeps references to the scene record and the problem list, so
// both must outlive it, and levelLists needs a record whose scene is not null.
class Rules {
public:
    Rules(const CheckedScene& scene, std::vector<std::string>& problems) : m_scene(scene), m_problems(problems) {}

    void levelLists(const game::LevelManager& levels);
    void levelGrid(const game::LevelSelection& grid, const std::vector<CheckedScene>& scenes);
    void matchPanels(const game::GameManager& match);
    void briefing(const game::MissionUI& briefing);
    void settings(const game::SettingsPanel& settings);

private:
    void add(const host::Component& c, const std::string& field, const std::string& what) {
        m_problems.push_back(problemAt(m_scene.file, c.object(), c.type().name() + "." + field, what));
    }
    // A list read by level number must have one entry per level.
    template <class List>
    void oneEach(const host::Component& c, const std::string& field, const List& list, std::size_t levels) {
        // Longer lists are reported as well as shorter ones: 3 entries for 4 levels gives "3
        // entries for the 4 levels of the level list".
        if (list.size() != levels)
            add(c, field,
                counted(list.size(), "entry", "entries") + " for the " + counted(levels, "level", "levels") +
                    " of the level list");
    }
    // Checks that a panel is set and shows something and, with needsWayOut, that it holds a usable
    // button.
    void panel(const host::Component& c, const std::string& field, const Handle<SceneObject>& panel, bool needsWayOut);

    const CheckedScene& m_scene;
    std::vector<std::string>& m_problems;
};

// Levels sets the number that the other lists are measured against. Items count from 0 and levels
// from 1, so item 2 is told as level 3.
void Rules::levelLists(const game::LevelManager& levels) {
    const std::size_t n = levels.Levels.size();
    if (n == 0) add(levels, "Levels", "no levels");
    for (std::size_t i = 0; i < n; ++i) {
        const SceneObject* level = levels.Levels[i].get();
        if (!level) {
            add(levels, "Levels",
                "item " + std::to_string(i) + ": not set, so level " + std::to_string(i + 1) + " has nothing to play");
            // An unset item has no object to look at, and leaving here also keeps two unset items
            // from being told as duplicates of each other.
            continue;
        }
        // The level setup switches on the chosen level only.
        if (level->activeSelf())
            add(levels, "Levels",
                "item " + std::to_string(i) + ": " + level->path() +
                    " is active from the start, so it plays beside the chosen level");
        // Comparing with earlier items only tells each pair once; an object held by items 0, 1 and
        // 2 gives one line for item 1 and two for item 2.
        for (std::size_t j = 0; j < i; ++j)
            if (levels.Levels[j].get() == level)
                add(levels, "Levels", "item " + std::to_string(i) + ": the same object as item " + std::to_string(j));
    }
    // The spawn list matters only when respawnPlayer is on and there is a Player to move.
    if (levels.respawnPlayer && levels.Player) oneEach(levels, "playerSpawns", levels.playerSpawns, n);

    forEachComponent<game::MissionUI>(*m_scene.scene,
                                      [&](game::MissionUI& m) { oneEach(m, "missions", m.missions, n); });
    forEachComponent<game::LevelHud>(*m_scene.scene, [&](game::LevelHud& hud) {
        if (hud.objectiveText) oneEach(hud, "objectives", hud.objectives, n);
    });
    // Each level has a fixed view of its own to switch to.
    forEachComponent<game::FollowCamera>(*m_scene.scene, [&](game::FollowCamera& camera) {
        for (std::size_t i = 0; i < n; ++i) {
            SceneObject* level = levels.Levels[i].get();
            if (!level) continue;
            const bool hasView = std::any_of(camera.cameraSwitchView.begin(), camera.cameraSwitchView.end(),
                                             [&](const Handle<SceneObject>& view) {
                                                 // Climbs from the view through its parents, so a
                                                 // view at any depth inside the level counts, as does
                                                 // the level object itself. An unset view ends the
                                                 // loop at once and counts for nothing.
                                                 for (const SceneObject* o = view.get(); o; o = o->parent())
                                                     if (o == level) return true;
                                                 return false;
                                             });
            if (!hasView)
                add(camera, "cameraSwitchView",
                    "no view inside level " + std::to_string(i + 1) + " (" + level->path() + ")");
        }
    });
}

void Rules::levelGrid(const game::LevelSelection& grid, const std::vector<CheckedScene>& scenes) {
    // Without a levelsScene there is nothing to count against, so each button in the grid is
    // checked.
    std::size_t n = grid.levels.size();
    if (!grid.levelsScene.empty()) {
        const auto from = std::find_if(scenes.begin(), scenes.end(),
                                       [&](const CheckedScene& s) { return s.name == grid.levelsScene; });
        if (from != scenes.end() && !from->scene) return;  // its own loader error is reported
        const game::LevelManager* levels = from == scenes.end() ? nullptr : levelListOf(*from->scene);
        if (!levels) {
            add(grid, "levelsScene",
                "no built scene \"" + grid.levelsScene + "\" with a LevelManager to count the levels of");
        } else {
            n = levels->Levels.size();
            // Spare buttons are allowed and only a shortage is told. With 12 buttons and 10
            // levels, the loop below checks items 0 to 9 and leaves the last two alone.
            if (grid.levels.size() < n)
                add(grid, "levels",
                    counted(grid.levels.size(), "button", "buttons") + " for the " + counted(n, "level", "levels") +
                        " of " + grid.levelsScene);
        }
    }
    // Button k plays level k + 1.
    for (std::size_t i = 0; i < std::min(n, grid.levels.size()); ++i) {
        const host::Button* button = grid.levels[i].get();
        const int level = static_cast<int>(i) + 1;
        const bool plays =
            button && std::any_of(button->onClick.begin(), button->onClick.end(), [&](const host::ButtonBinding& b) {
                // get_if gives null when the argument holds another type, so only an int can
                // match. Item 4 passes if one of its bindings calls btnSelectLevel on this very
                // grid with 5.
                const int* arg = std::get_if<int>(&b.arg);
                return b.target.get() == &grid && b.call == "btnSelectLevel" && arg && *arg == level;
            });
        if (!plays)
            add(grid, "levels",
                "item " + std::to_string(i) + ": the button does not select level " + std::to_string(level));
    }
}

// Walks what shows once `panel` is shown: objects switched off inside it stay hidden.
void forEachShown(SceneObject& o, bool isPanel, const std::function<void(const host::Component&)>& visit) {
    // The panel's own switch is ignored because the question is what appears once it is turned on.
    // Children are passed false, so a switched-off child hides its whole branch.
    if (!isPanel && !o.activeSelf()) return;
    for (const auto& c : o.components())
        if (c->enabled()) visit(*c);
    for (const auto& child : o.children()) forEachShown(*child, false, visit);
}

bool drawsSomething(const host::Component& c) {
    // A fully transparent image or text does not count as visible, nor does a text with no
    // characters.
    if (const auto* image = dynamic_cast<const host::Image*>(&c)) return image->color.a > 0.0f;
    if (const auto* text = dynamic_cast<const host::Text*>(&c)) return text->color.a > 0.0f && !text->text.empty();
    return false;
}

bool leadsSomewhere(const host::Component& c) {
    const auto* button = dynamic_cast<const host::Button*>(&c);
    // One binding with an existing target is enough here; whether the target has the named
    // operation is tested by the checker's checkBinding.
    return button && button->interactable &&
           std::any_of(button->onClick.begin(), button->onClick.end(),
                       [](const host::ButtonBinding& b) { return b.target.exists(); });
}

void Rules::panel(const host::Component& c, const std::string& field, const Handle<SceneObject>& panel,
                  bool needsWayOut) {
    SceneObject* shown = panel.get();
    if (!shown) {
        add(c, field, "not set, so the match shows nothing there");
        return;
    }
    bool seen = false;
    bool wayOut = false;
    // One walk answers both questions, and a single component that draws or leads on settles its
    // question for the whole panel.
    forEachShown(*shown, true, [&](const host::Component& part) {
        seen = seen || drawsSomething(part);
        wayOut = wayOut || leadsSomewhere(part);
    });
    if (!seen) add(c, field, "nothing to see on " + shown->path());
    if (needsWayOut && !wayOut)
        add(c, field, "no way out of " + shown->path() + ": no button there is bound to anything");
}

void Rules::matchPanels(const game::GameManager& match) {
    // The wait panel covers a scene change that goes on by itself; the others wait for the player.
    panel(match, "pnGamePlay", match.pnGamePlay, true);
    // The result panels below go through the same test as the pause panel, since each must let the
    // player move on.
    panel(match, "pnPause", match.pnPause, true);
    panel(match, "pnGameOver", match.pnGameOver, true);
    panel(match, "pnLevelComplete", match.pnLevelComplete, true);
    panel(match, "pnGameComplete", match.pnGameComplete, true);
    panel(match, "pnPleaseWait", match.pnPleaseWait, false);
}

void Rules::briefing(const game::MissionUI& briefing) { panel(briefing, "panelMission", briefing.panelMission, true); }

void Rules::settings(const game::SettingsPanel& settings) {
    panel(settings, "panel", settings.panel, true);
    // Tested apart from the panel because a button there can be bound properly while the object to
    // go back to is still unset.
    if (!settings.returnTo) add(settings, "returnTo", "not set, so BACK leaves nothing on the screen");
}

}  // namespace

void checkGameRules(const std::vector<CheckedScene>& scenes, std::vector<std::string>& problems) {
    for (const CheckedScene& s : scenes) {
        // A scene that failed to build already has its loader error in the report.
        if (!s.scene) continue;
        Rules rules(s, problems);
        // Without a LevelManager there is no level count, so the list rules are skipped, while the
        // panel and grid rules below still run.
        if (const game::LevelManager* levels = levelListOf(*s.scene)) rules.levelLists(*levels);
        forEachComponent<game::LevelSelection>(*s.scene,
                                               [&](game::LevelSelection& grid) { rules.levelGrid(grid, scenes); });
        forEachComponent<game::GameManager>(*s.scene, [&](game::GameManager& match) { rules.matchPanels(match); });
        forEachComponent<game::MissionUI>(*s.scene, [&](game::MissionUI& m) { rules.briefing(m); });
        forEachComponent<game::SettingsPanel>(*s.scene, [&](game::SettingsPanel& p) { rules.settings(p); });
    }
}

}  // namespace app
