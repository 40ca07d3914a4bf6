#include "flow/game_manager.h"

#include "ads/ad_manager.h"
#include "core/panels.h"
#include "flow/preferences.h"
#include "host/app/runtime.h"
#include "host/reflect/type_info.h"
#include "host/util/log.h"

namespace game {

host::Handle<GameManager> GameManager::instance;

void GameManager::describe(host::TypeBuilder<GameManager>& t) {
    t.field("pnLevelComplete", &GameManager::pnLevelComplete);
    t.field("pnGamePlay", &GameManager::pnGamePlay);
    t.field("pnGameOver", &GameManager::pnGameOver);
    t.field("pnPause", &GameManager::pnPause);
    t.field("pnPleaseWait", &GameManager::pnPleaseWait);
    t.field("pnGameComplete", &GameManager::pnGameComplete);
    t.field("levelManager", &GameManager::levelManager);
    t.operation("GameOver", &GameManager::GameOver);
    t.operation("LevelComplete", &GameManager::LevelComplete);
    t.operation("btn_pause", &GameManager::btn_pause);
    t.operation("btn_resume", &GameManager::btn_resume);
    t.operation("btn_Next", &GameManager::btn_Next);
    t.operation("btn_Replay", &GameManager::btn_Replay);
    t.operation("btn_MainMenu", &GameManager::btn_MainMenu);
    t.operation("btn_moreFun", &GameManager::btn_moreFun);
}

void GameManager::resetStatics() { instance.reset(); }

void GameManager::onCreate() {
    instance = this;
    // The loading screen asked for this interstitial while it loaded the scene.
    requestAd(&AdManager::ShowLoadingInterstitial);
}

void GameManager::onFirstFrame() {
    runtime().clock().setTimeScale(1.0f);
    runtime().audio().setGlobalPause(false);
    hide(pnPleaseWait);
    if (!levelManager) {
        levelManager = runtime().findComponent<LevelManager>();
        if (!levelManager) host::log("GameManager: no LevelManager in the scene; the game has no levels");
    }
    requestAd(&AdManager::HideBanner);
}

int GameManager::levelCount() const {
    const LevelManager* levels = levelManager.get();
    return levels ? static_cast<int>(levels->Levels.size()) : 0;
}

// The two outcomes are mirror images with crossed guards: a repeat of either does nothing,
// and the second outcome of a match only logs.
void GameManager::GameOver() {
    if (isOver) return;
    isOver = true;
    host::log("Game Over Fun");
    if (!isCompleted) startRoutine(waitGameOver());
}

void GameManager::LevelComplete() {
    if (isCompleted) return;
    isCompleted = true;
    host::log("Level Complete Fun");
    if (!isOver) startRoutine(waitlevelComplete());
}

// Neither outcome routine touches the game-time scale: the scene keeps running behind the
// outcome panels.
host::Routine GameManager::waitGameOver() {
    show(pnGameOver);
    hide(pnGamePlay);
    requestAd(&AdManager::ShowBanner);
    co_await host::seconds(1.0);
    requestAd(&AdManager::ShowInterstitial);
}

host::Routine GameManager::waitlevelComplete() {
    host::log("Level Complete");
    requestAd(&AdManager::ShowBanner);

    Preferences& prefs = Preferences::Instance();
    const int levels = levelCount();
    // Only winning the highest unlocked level unlocks one more, and never past the last.
    if (prefs.Level() == prefs.LevelUnlock() && prefs.LevelUnlock() < levels)
        prefs.LevelUnlock(prefs.LevelUnlock() + 1);

    hide(pnGamePlay);
    show(pnLevelComplete);
    if (prefs.Level() >= levels) {
        hide(pnLevelComplete);
        show(pnGameComplete);
    }

    co_await host::seconds(1.0);
    requestAd(&AdManager::ShowInterstitial);
    // Stays paused until the first frame of the next match or of the main menu.
    runtime().audio().setGlobalPause(true);
}

void GameManager::btn_pause() {
    hide(pnGamePlay);
    show(pnPause);
    requestAd(&AdManager::ShowBanner);
    requestAd(&AdManager::ShowInterstitial);
    runtime().clock().setTimeScale(0.0f);
}

void GameManager::btn_resume() {
    requestAd(&AdManager::HideBanner);
    runtime().clock().setTimeScale(1.0f);
    show(pnGamePlay);
    hide(pnPause);
}

void GameManager::btn_Next() {
    Preferences& prefs = Preferences::Instance();
    // On the last level the same level is played again.
    if (prefs.Level() < levelCount()) prefs.Level(prefs.Level() + 1);
    show(pnPleaseWait);
    runtime().scenes().load("LoadingScene");
}

void GameManager::btn_Replay() {
    show(pnPleaseWait);
    runtime().scenes().load("LoadingScene");
}

void GameManager::btn_MainMenu() {
    // Back to normal speed first, or the wait below would stand still when leaving from
    // the pause panel.
    runtime().clock().setTimeScale(1.0f);
    startRoutine(lateMenuGo());
}

host::Routine GameManager::lateMenuGo() {
    show(pnPleaseWait);
    co_await host::seconds(0.5);
    runtime().scenes().load("MainMenu");
}

void GameManager::btn_moreFun() { requestAd(&AdManager::MoreFun); }

}  // namespace game
