#pragma once
// The settings panel, opened from the main menu and from the pause panel: sliders for the
// music and effects volume, the look speed and the size of the on-screen controls, switches
// for full screen, vsync, inverted look and the side of the fire buttons, and the frame cap in
// steps. Every change is stored at once; BACK returns to the panel it was opened from. Its
// object stays active while the panel is closed, and hands the look settings to the input.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "host/audio/audio_source.h"
#include "host/scene/component.h"
#include "host/scene/handle.h"
#include "host/scene/scene_object.h"
#include "host/ui/button.h"
#include "host/ui/slider.h"
#include "host/ui/text.h"

namespace host {
struct PlayerOptions;
template <class T>
class TypeBuilder;
}  // namespace host

namespace game {

class SettingsPanel : public host::Component {
public:
    /// What btnOpenSettings shows and btnSettingsBack hides.
    host::Handle<host::SceneObject> panel;
    /// The panel it is opened from and goes back to (the main menu, the pause panel).
    host::Handle<host::SceneObject> returnTo;
    /// Played on every press when set (a sound file under content/).
    std::string clickClip;

    /// Percent sliders, each with the text that shows its value.
    host::Handle<host::Slider> musicVolume, effectsVolume, lookSensitivity, controlSize;
    host::Handle<host::Text> musicVolumeText, effectsVolumeText, lookSensitivityText, controlSizeText;
    /// Switches: the button's text says the state, its image is coloured by it.
    host::Handle<host::Button> fullScreen, vsync, invertLook, controlsSide;
    /// Steps through frameCaps (frames per second; 0: none) and says the cap.
    host::Handle<host::Button> frameCap;
    std::vector<int> frameCaps{30, 60, 120, 0};
    /// Rows that mean nothing on a phone, which is always full screen at the display's pace:
    /// hidden there.
    std::vector<host::Handle<host::SceneObject>> desktopOnly;
    glm::vec4 onColor{0.1f, 0.55f, 0.62f, 1.0f};
    glm::vec4 offColor{0.16f, 0.3f, 0.42f, 1.0f};

    void onFirstFrame() override;
    void onFrame() override;
    void onDisabled() override;

    void btnOpenSettings();
    void btnSettingsBack();
    /// By `percent` points, within the setting's range.
    void stepMusicVolume(int percent);
    void stepEffectsVolume(int percent);
    void stepLookSensitivity(int percent);
    void stepControlSize(int percent);
    void toggleFullScreen();
    void toggleVsync();
    void toggleInvertLook();
    void toggleControlsSide();
    /// The next cap of frameCaps (a stored cap not in the list steps to the first).
    void stepFrameCap();

    static void describe(host::TypeBuilder<SettingsPanel>& t);

private:
    void click();
    /// Stores the edited settings; saved durably at once unless a drag is still going on.
    void change(const std::function<void(host::PlayerOptions&)>& edit);
    void followOptions();
    void readSliders();
    void showValues();
    void saveWhenSettled();

    host::Handle<host::AudioSource> m_click;
    std::uint64_t m_seenRevision = 0;
    bool m_unsaved = false;
};

}  // namespace game
