#pragma once
// Runs one match in the game-play scene: the in-game panels, pause and resume, the two ways
// a match ends (lost or won, first one wins), the unlock rule, the ads of the match, and the
// next, replay and main-menu buttons that leave the scene. It keeps the match's tally (time,
// shots, hits) for the result panels.

#include <vector>

#include "flow/level_manager.h"
#include "host/scene/component.h"
#include "host/scene/handle.h"
#include "host/scene/scene_object.h"
#include "host/time/routine.h"

namespace host {
class Text;
template <class T>
class TypeBuilder;
}  // namespace host

namespace game {

class GameManager : public host::Component {
public:
    host::Handle<host::SceneObject> pnLevelComplete;
    /// The in-game controls; hidden whenever another panel takes over.
    host::Handle<host::SceneObject> pnGamePlay;
    host::Handle<host::SceneObject> pnGameOver;
    host::Handle<host::SceneObject> pnPause;
    /// Covers a pending scene change; hidden on the first frame.
    host::Handle<host::SceneObject> pnPleaseWait;
    /// Shown instead of pnLevelComplete when the last level is won.
    host::Handle<host::SceneObject> pnGameComplete;
    /// Source of the number of levels; found in the loaded scenes when left empty.
    host::Handle<LevelManager> levelManager;
    /// Where the result panels show the match's tally when it ends: the time played ("1:05"),
    /// the shots released and the hits ("8 (67%)"). Any may be left empty.
    std::vector<host::Handle<host::Text>> timeTexts;
    std::vector<host::Handle<host::Text>> shotTexts;
    std::vector<host::Handle<host::Text>> hitTexts;

    /// The controller of the running match, registered on creation. Every outcome source
    /// reaches it here; empty outside a game-play scene.
    static host::Handle<GameManager> instance;

    // Outcomes. Safe to call any number of times from any number of sources: the first
    // outcome of the match runs its routine, a later other outcome only logs.
    void GameOver();
    void LevelComplete();

    // Buttons.
    void btn_pause();
    void btn_resume();
    void btn_Next();
    void btn_Replay();
    void btn_MainMenu();
    void btn_moreFun();

    // The tally. The weapons report each shot they release and each one that strikes an
    // animal; reports after the match has ended do not count.
    void ShotFired();
    void ShotHit();
    /// The same on the registered match, if one runs (weapons outside a match count nothing).
    static void tallyShot();
    static void tallyHit();
    [[nodiscard]] int shots() const { return m_shots; }
    [[nodiscard]] int hits() const { return m_hits; }
    /// Game seconds from the match's first frame to its outcome (or to now while it runs);
    /// pauses do not count.
    [[nodiscard]] double matchSeconds() const;

    void onCreate() override;
    void onFirstFrame() override;

    static void describe(host::TypeBuilder<GameManager>& t);
    static void resetStatics();

private:
    host::Routine waitGameOver();
    host::Routine waitlevelComplete();
    host::Routine lateMenuGo();
    /// The length of the level list, read at the moment of use; 0 without a LevelManager.
    [[nodiscard]] int levelCount() const;
    /// Writes the tally into the result panels' texts and stops the match's clock.
    void showTally();

    bool isOver = false;
    bool isCompleted = false;
    int m_shots = 0;
    int m_hits = 0;
    double m_startedAt = 0.0;
    double m_endedAt = -1.0;
};

}  // namespace game
