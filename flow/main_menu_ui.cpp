#include "flow/main_menu_ui.h"

#include "ads/ad_manager.h"
#include "core/panels.h"
#include "flow/preferences.h"
#include "host/app/runtime.h"
#include "host/reflect/type_info.h"

namespace game {

void MainMenuUI::describe(host::TypeBuilder<MainMenuUI>& t) {
    t.field("BtnClickClip", &MainMenuUI::BtnClickClip);
    t.field("MainMenu", &MainMenuUI::MainMenu);
    t.field("helpScreen", &MainMenuUI::helpScreen);
    t.field("exit_Panel", &MainMenuUI::exit_Panel);
    t.field("rate_Us_Panel", &MainMenuUI::rate_Us_Panel);
    t.field("weaponSlection", &MainMenuUI::weaponSlection);
    t.field("animalSelection", &MainMenuUI::animalSelection);
    t.field("panelLevel", &MainMenuUI::panelLevel);
    t.operation("btn_Play", &MainMenuUI::btn_Play);
    t.operation("btn_help", &MainMenuUI::btn_help);
    t.operation("btn_help_Back", &MainMenuUI::btn_help_Back);
    t.operation("btn_More_Fun", &MainMenuUI::btn_More_Fun);
    t.operation("btn_rate_Now", &MainMenuUI::btn_rate_Now);
    t.operation("btn_rate_Later", &MainMenuUI::btn_rate_Later);
    t.operation("btn_RemoveAds", &MainMenuUI::btn_RemoveAds);
    t.operation("btn_Exit", &MainMenuUI::btn_Exit);
    t.operation("btn_Exit_Yes", &MainMenuUI::btn_Exit_Yes);
    t.operation("btn_Exit_No", &MainMenuUI::btn_Exit_No);
    t.operation("btnGun", &MainMenuUI::btnGun);
    t.operation("btnBarrow", &MainMenuUI::btnBarrow);
    t.operation("btnWeaponback", &MainMenuUI::btnWeaponback);
    t.operation("animalslections", &MainMenuUI::animalslections);
    t.operation("animalselectionback", &MainMenuUI::animalselectionback);
    t.operation("PlaySound", &MainMenuUI::PlaySound);
}

void MainMenuUI::onFirstFrame() {
    srcBtnClick = &object().addComponent<host::AudioSource>();
    hide(rate_Us_Panel);
    // A won match leaves the sound paused, and the pause panel may have stopped game time.
    runtime().audio().setGlobalPause(false);
    runtime().clock().setTimeScale(1.0f);
    Preferences& prefs = Preferences::Instance();
    prefs.RateUs(prefs.RateUs() + 1);
    requestAd(&AdManager::ShowBanner);
}

// Every frame: the splash network shows its ad once per run and ignores the later calls.
void MainMenuUI::onGui(host::Gui&) { requestAd(&AdManager::ShowSplashAd); }

void MainMenuUI::PlaySound() {
    // The source is made on the first frame; a click asked for before that plays nothing.
    host::AudioSource* source = srcBtnClick.get();
    if (!source) return;
    source->clip = BtnClickClip;
    source->play();
}

void MainMenuUI::btn_Play() {
    PlaySound();
    hide(MainMenu);
    show(weaponSlection);
}

void MainMenuUI::btn_help() {
    PlaySound();
    hide(MainMenu);
    show(helpScreen);
}

void MainMenuUI::btn_help_Back() {
    PlaySound();
    show(MainMenu);
    hide(helpScreen);
}

// Reads the address itself rather than asking the manager to open it.
void MainMenuUI::btn_More_Fun() {
    PlaySound();
    if (AdManager* ads = AdManager::Instance()) runtime().urlOpener().open(ads->moreFun);
}

void MainMenuUI::btn_rate_Now() {
    PlaySound();
    requestAd(&AdManager::RateUs);
    hide(rate_Us_Panel);
    show(MainMenu);
}

void MainMenuUI::btn_rate_Later() {
    PlaySound();
    show(MainMenu);
    hide(rate_Us_Panel);
}

void MainMenuUI::btn_RemoveAds() { PlaySound(); }

// The question opens over the main menu, which stays.
void MainMenuUI::btn_Exit() {
    PlaySound();
    show(exit_Panel);
}

void MainMenuUI::btn_Exit_Yes() {
    PlaySound();
    runtime().quit();
}

void MainMenuUI::btn_Exit_No() {
    PlaySound();
    hide(exit_Panel);
    show(MainMenu);
}

// Written without a flush: saving the level at the grid flushes the whole store.
void MainMenuUI::btnGun(int gunID) {
    PlaySound();
    hide(weaponSlection);
    show(animalSelection);
    runtime().preferences().setInt("GunID", gunID);
}

void MainMenuUI::btnBarrow() {
    hide(weaponSlection);
    show(animalSelection);
}

void MainMenuUI::btnWeaponback() {
    PlaySound();
    show(MainMenu);
    hide(weaponSlection);
}

void MainMenuUI::animalslections(int animalId) {
    PlaySound();
    show(panelLevel);
    hide(animalSelection);
    runtime().preferences().setInt("AnimalID", animalId);
}

void MainMenuUI::animalselectionback() {
    PlaySound();
    hide(animalSelection);
    show(weaponSlection);
}

}  // namespace game
