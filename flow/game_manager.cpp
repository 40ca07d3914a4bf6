#include "flow/game_manager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ads/ad_manager.h"
#include "core/panels.h"
#include "flow/preferences.h"
#include "host/app/runtime.h"
#include "host/reflect/type_info.h"
#include "host/ui/text.h"
#include "host/util/log.h"

namespace game {

namespace {

// "1:05": whole minutes and seconds, the part second dropped.
std::string clockText(double seconds) {
    const long total = static_cast<long>(std::floor(std::max(seconds, 0.0)));
    const long s = total % 60;
    return std::to_string(total / 60) + (s < 10 ? ":0" : ":") + std::to_string(s);
}

// "8 (67%)", or just the count before the first shot.
std::string hitsText(int hits, int shots) {
    if (shots <= 0) return std::to_string(hits);
    const long percent = std::lround(100.0 * hits / shots);
    return std::to_string(hits) + " (" + std::to_string(percent) + "%)";
}

void setAll(const std::vector<host::Handle<host::Text>>& texts, const std::string& content) {
    for (const auto& t : texts)
        if (host::Text* text = t.get()) text->setText(content);
}

}  // namespace

host::Handle<GameManager> GameManager::instance;

void GameManager::describe(host::TypeBuilder<GameManager>& t) {
    t.field("pnLevelComplete", &GameManager::pnLevelComplete);
    t.field("pnGamePlay", &GameManager::pnGamePlay);
    t.field("pnGameOver", &GameManager::pnGameOver);
    t.field("pnPause", &GameManager::pnPause);
    t.field("pnPleaseWait", &GameManager::pnPleaseWait);
    t.field("pnGameComplete", &GameManager::pnGameComplete);
    t.field("levelManager", &GameManager::levelManager);
    t.field("timeTexts", &GameManager::timeTexts);
    t.field("shotTexts", &GameManager::shotTexts);
    t.field("hitTexts", &GameManager::hitTexts);
    t.operation("GameOver", &GameManager::GameOver);
    t.operation("LevelComplete", &GameManager::LevelComplete);
    t.operation("btn_pause", &GameManager::btn_pause);
    t.operation("btn_resume", &GameManager::btn_resume);
    t.operation("btn_Next", &GameManager::btn_Next);
    t.operation("btn_Replay", &GameManager::btn_Replay);
    t.operation("btn_MainMenu", &GameManager::btn_MainMenu);
    t.operation("btn_moreFun", &GameManager::btn_moreFun);
    t.operation("ShotFired", &GameManager::ShotFired);
    t.operation("ShotHit", &GameManager::ShotHit);
}

void GameManager::resetStatics() { instance.reset(); }

void GameManager::onCreate() {
    instance = this;
    // The loading screen asked for this interstitial while it loaded the scene.
    requestAd(&AdManager::ShowLoadingInterstitial);
}

void GameManager::onFirstFrame() {
    m_startedAt = runtime().clock().gameTime();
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

void GameManager::ShotFired() {
    if (!isOver && !isCompleted) ++m_shots;
}

void GameManager::ShotHit() {
    if (!isOver && !isCompleted) ++m_hits;
}

void GameManager::tallyShot() {
    if (GameManager* match = instance.get()) match->ShotFired();
}

void GameManager::tallyHit() {
    if (GameManager* match = instance.get()) match->ShotHit();
}

double GameManager::matchSeconds() const {
    const double end = m_endedAt >= 0.0 ? m_endedAt : runtime().clock().gameTime();
    return end - m_startedAt;
}

void GameManager::showTally() {
    m_endedAt = runtime().clock().gameTime();
    setAll(timeTexts, clockText(matchSeconds()));
    setAll(shotTexts, std::to_string(m_shots));
    setAll(hitTexts, hitsText(m_hits, m_shots));
}

// Neither outcome routine touches the game-time scale: the scene keeps running behind the
// outcome panels.
host::Routine GameManager::waitGameOver() {
    showTally();
    show(pnGameOver);
    hide(pnGamePlay);
    requestAd(&AdManager::ShowBanner);
    co_await host::seconds(1.0);
    requestAd(&AdManager::ShowInterstitial);
}

host::Routine GameManager::waitlevelComplete() {
    host::log("Level Complete");
    showTally();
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
