#pragma once
// The main menu screen: its panels replace one another (main menu, help, exit and rate
// questions, weapon choice, animal choice, level grid). It plays the button click, records
// the weapon and animal choices and places the menu's ads.

#include <string>

#include "host/audio/audio_source.h"
#include "host/scene/component.h"
#include "host/scene/handle.h"
#include "host/scene/scene_object.h"

namespace host {
class Gui;
template <class T>
class TypeBuilder;
}  // namespace host

namespace game {

class MainMenuUI : public host::Component {
public:
    /// The button click, a sound file under content/.
    std::string BtnClickClip;
    host::Handle<host::SceneObject> MainMenu;
    host::Handle<host::SceneObject> helpScreen;
    host::Handle<host::SceneObject> exit_Panel;
    host::Handle<host::SceneObject> rate_Us_Panel;
    host::Handle<host::SceneObject> weaponSlection;
    host::Handle<host::SceneObject> animalSelection;
    host::Handle<host::SceneObject> panelLevel;

    void onFirstFrame() override;
    void onGui(host::Gui& gui) override;

    // Buttons. All but btnBarrow play the click first.
    void btn_Play();
    void btn_help();
    void btn_help_Back();
    void btn_More_Fun();
    void btn_rate_Now();
    void btn_rate_Later();
    void btn_RemoveAds();
    void btn_Exit();
    void btn_Exit_Yes();
    void btn_Exit_No();
    /// Records the 1-based gun number under "GunID".
    void btnGun(int gunID);
    /// The bow: leaves "GunID" as it was.
    void btnBarrow();
    void btnWeaponback();
    /// Records the 1-based animal number under "AnimalID".
    void animalslections(int animalId);
    void animalselectionback();

    /// The button click; the level grid plays it too.
    void PlaySound();

    static void describe(host::TypeBuilder<MainMenuUI>& t);

private:
    host::Handle<host::AudioSource> srcBtnClick;
};

}  // namespace game
