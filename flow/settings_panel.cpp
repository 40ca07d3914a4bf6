/*
 * Keeps a panel of sliders and buttons in step with the runtime's player options, in both
 * directions. Presses and slider drags go through change(), which edits a copy, hands it to the
 * keeper and marks it unsaved; followOptions() redraws the controls when the keeper's revision
 * differs from the last one seen. The flush of the preference store waits while the pointer is
 * held, but not on BACK or when the component is disabled. A frame follows outside changes before
 * it reads the sliders, so a stale slider can't overwrite a newer setting.
 */
#include "flow/settings_panel.h"

#include <algorithm>
#include <cmath>

#include "core/panels.h"
#include "host/app/runtime.h"
#include "host/prefs/player_options.h"
#include "host/reflect/type_info.h"
#include "host/ui/image.h"
#include "host/util/log.h"

namespace game {
namespace {

using host::PlayerOptions;

// A percent slider, the text under it and the setting it stands for.
struct SliderRow {
    // Pointers to members let one table serve readSliders() and showValues(): the panel is applied
    // with this->*row.slider, the options with v.*row.value. A further percent slider is read and
    // shown once it has a row in kSliderRows.
    host::Handle<host::Slider> SettingsPanel::*slider;
    host::Handle<host::Text> SettingsPanel::*text;
    int PlayerOptions::*value;
};
const SliderRow kSliderRows[] = {
    {&SettingsPanel::musicVolume, &SettingsPanel::musicVolumeText, &PlayerOptions::musicVolume},
    {&SettingsPanel::effectsVolume, &SettingsPanel::effectsVolumeText, &PlayerOptions::effectsVolume},
    {&SettingsPanel::lookSensitivity, &SettingsPanel::lookSensitivityText, &PlayerOptions::lookSensitivity},
    {&SettingsPanel::controlSize, &SettingsPanel::controlSizeText, &PlayerOptions::controlSize},
};

bool phone(host::Platform p) { return p == host::Platform::Android || p == host::Platform::IPhone; }

// Zero and anything below it reads as no cap, so the 0 in the default frameCaps shows as NONE.
std::string capWords(int framesPerSecond) {
    return framesPerSecond <= 0 ? "NONE" : std::to_string(framesPerSecond) + " FPS";
}

// A missing button, text or image is skipped, so a scene may leave out any of them.
void say(host::Button* button, const std::string& words, bool on, const SettingsPanel& panel) {
    if (!button) return;
    if (host::Text* text = button->object().getComponent<host::Text>()) text->setText(words);
    if (host::Image* image = button->object().getComponent<host::Image>())
        image->color = on ? panel.onColor : panel.offColor;
}

}  // namespace

void SettingsPanel::describe(host::TypeBuilder<SettingsPanel>& t) {
    t.field("panel", &SettingsPanel::panel);
    t.field("returnTo", &SettingsPanel::returnTo);
    t.field("clickClip", &SettingsPanel::clickClip);
    t.field("musicVolume", &SettingsPanel::musicVolume);
    t.field("effectsVolume", &SettingsPanel::effectsVolume);
    t.field("lookSensitivity", &SettingsPanel::lookSensitivity);
    t.field("controlSize", &SettingsPanel::controlSize);
    t.field("musicVolumeText", &SettingsPanel::musicVolumeText);
    t.field("effectsVolumeText", &SettingsPanel::effectsVolumeText);
    t.field("lookSensitivityText", &SettingsPanel::lookSensitivityText);
    t.field("controlSizeText", &SettingsPanel::controlSizeText);
    t.field("fullScreen", &SettingsPanel::fullScreen);
    t.field("vsync", &SettingsPanel::vsync);
    t.field("invertLook", &SettingsPanel::invertLook);
    t.field("controlsSide", &SettingsPanel::controlsSide);
    t.field("frameCap", &SettingsPanel::frameCap);
    t.field("frameCaps", &SettingsPanel::frameCaps);
    t.field("desktopOnly", &SettingsPanel::desktopOnly);
    t.field("onColor", &SettingsPanel::onColor);
    t.field("offColor", &SettingsPanel::offColor);
    t.operation("btnOpenSettings", &SettingsPanel::btnOpenSettings);
    t.operation("btnSettingsBack", &SettingsPanel::btnSettingsBack);
    t.operation("stepMusicVolume", &SettingsPanel::stepMusicVolume);
    t.operation("stepEffectsVolume", &SettingsPanel::stepEffectsVolume);
    t.operation("stepLookSensitivity", &SettingsPanel::stepLookSensitivity);
    t.operation("stepControlSize", &SettingsPanel::stepControlSize);
    t.operation("toggleFullScreen", &SettingsPanel::toggleFullScreen);
    t.operation("toggleVsync", &SettingsPanel::toggleVsync);
    t.operation("toggleInvertLook", &SettingsPanel::toggleInvertLook);
    t.operation("toggleControlsSide", &SettingsPanel::toggleControlsSide);
    t.operation("stepFrameCap", &SettingsPanel::stepFrameCap);
}

void SettingsPanel::onFirstFrame() {
    // Without a clip no source is made, m_click stays empty and click() does nothing.
    if (!clickClip.empty()) m_click = &object().addComponent<host::AudioSource>();
    if (phone(runtime().platform()))
        for (const auto& row : desktopOnly) hide(row);
}

void SettingsPanel::onFrame() {
    followOptions();
    const host::SceneObject* shown = panel.get();
    // A closed panel's sliders are not read, though followOptions() above still keeps them
    // current.
    if (shown && shown->activeInHierarchy()) readSliders();
    saveWhenSettled();
}

// Whoever changed the settings (this panel, the window's F11), the panel shows them.
void SettingsPanel::followOptions() {
    const host::PlayerOptionsKeeper& options = runtime().playerOptions();
    if (options.revision() == m_seenRevision) return;
    m_seenRevision = options.revision();
    showValues();
}

void SettingsPanel::onDisabled() {
    // A drag may have left a flush pending, and a disabled component can't count on another frame
    // to do it.
    if (m_unsaved) (void)runtime().preferences().flush();
    m_unsaved = false;
}

// ---- opening and closing ----

void SettingsPanel::btnOpenSettings() {
    click();
    // Checked before returnTo is hidden; otherwise a missing panel would leave the player with
    // neither on screen.
    if (!panel) {
        host::log("SettingsPanel: no panel to open on " + object().path());
        return;
    }
    hide(returnTo);
    show(panel);
    // Drawn whatever the revision says: m_seenRevision starts at 0, so followOptions() draws
    // nothing while the keeper's revision is 0 too.
    showValues();
}

void SettingsPanel::btnSettingsBack() {
    click();
    // Flushed even if the pointer is still down, unlike in saveWhenSettled().
    if (m_unsaved) (void)runtime().preferences().flush();
    m_unsaved = false;
    hide(panel);
    if (!returnTo) host::log("SettingsPanel: nothing to go back to on " + object().path());
    show(returnTo);
}

// ---- the controls ----

void SettingsPanel::stepMusicVolume(int percent) {
    click();
    // From 95 a step of 10 puts 105 into the copy, and the bounding is left to options.set(); a
    // negative percent steps down.
    change([percent](PlayerOptions& o) { o.musicVolume += percent; });
}
void SettingsPanel::stepEffectsVolume(int percent) {
    click();
    change([percent](PlayerOptions& o) { o.effectsVolume += percent; });
}
void SettingsPanel::stepLookSensitivity(int percent) {
    click();
    change([percent](PlayerOptions& o) { o.lookSensitivity += percent; });
}
void SettingsPanel::stepControlSize(int percent) {
    click();
    change([percent](PlayerOptions& o) { o.controlSize += percent; });
}
void SettingsPanel::toggleFullScreen() {
    click();
    change([](PlayerOptions& o) { o.fullScreen = !o.fullScreen; });
}
void SettingsPanel::toggleVsync() {
    click();
    change([](PlayerOptions& o) { o.vsync = !o.vsync; });
}
void SettingsPanel::toggleInvertLook() {
    click();
    change([](PlayerOptions& o) { o.invertLook = !o.invertLook; });
}
void SettingsPanel::toggleControlsSide() {
    click();
    change([](PlayerOptions& o) { o.controlsOnLeft = !o.controlsOnLeft; });
}

void SettingsPanel::stepFrameCap() {
    click();
    if (frameCaps.empty()) return;
    change([this](PlayerOptions& o) {
        const auto at = std::find(frameCaps.begin(), frameCaps.end(), o.frameCap);
        // With the default list 30, 60, 120, 0, a cap of 60 becomes 120, and 0, the last entry,
        // wraps round to 30. A stored 90 isn't found and gives 30 as well. The test for end() has
        // to come first, because at + 1 is invalid there.
        o.frameCap = at == frameCaps.end() || at + 1 == frameCaps.end() ? frameCaps.front() : *(at + 1);
    });
}

void SettingsPanel::click() {
    host::AudioSource* source = m_click.get();
    if (!source) return;
    source->clip = clickClip;
    source->play();
}

void SettingsPanel::change(const std::function<void(PlayerOptions&)>& edit) {
    host::PlayerOptionsKeeper& options = runtime().playerOptions();
    PlayerOptions next = options.values();
    edit(next);
    // Comparing the copy with the stored values stops an edit without effect here: no new
    // revision, no redraw and no flush.
    if (next == options.values()) return;
    // The keeper clamps what a step pushes past the range.
    options.set(next, runtime().preferences());
    m_unsaved = true;
    // At once, so a slider the pointer is still dragging is not put back a frame later.
    followOptions();
    // With no pointer held the change is flushed within this call; during a drag it stays marked
    // and onFrame() tries again each frame.
    saveWhenSettled();
}

// A slider dragged by the pointer moved: the setting follows it, in whole percent.
void SettingsPanel::readSliders() {
    const PlayerOptions& now = runtime().playerOptions().values();
    for (const SliderRow& row : kSliderRows) {
        const host::Slider* slider = (this->*row.slider).get();
        if (!slider) continue;
        const int value = static_cast<int>(std::lround(slider->value()));
        // A slider at 49.6 rounds to 50 and changes nothing if 50 is stored. Since showValues()
        // writes whole percents, a slider left where it was put compares equal here and causes no
        // write.
        if (value == now.*row.value) continue;
        const auto field = row.value;
        change([field, value](PlayerOptions& o) { o.*field = value; });
        return;  // `now` moved with the change; the other sliders are read next frame
    }
}

void SettingsPanel::showValues() {
    const PlayerOptions& v = runtime().playerOptions().values();
    for (const SliderRow& row : kSliderRows) {
        if (host::Slider* slider = (this->*row.slider).get()) slider->setValue(static_cast<float>(v.*row.value));
        if (host::Text* text = (this->*row.text).get()) text->setText(std::to_string(v.*row.value) + "%");
    }
    say(fullScreen.get(), v.fullScreen ? "ON" : "OFF", v.fullScreen, *this);
    say(vsync.get(), v.vsync ? "ON" : "OFF", v.vsync, *this);
    say(invertLook.get(), v.invertLook ? "ON" : "OFF", v.invertLook, *this);
    // Neither side is an "off" state, so this button keeps onColor both ways, as does the frame
    // cap.
    say(controlsSide.get(), v.controlsOnLeft ? "LEFT" : "RIGHT", true, *this);
    say(frameCap.get(), capWords(v.frameCap), true, *this);
}

// A drag writes the setting every frame it moves; it reaches the disk once the finger lifts.
// A press is saved at once, so quitting or a crash right after it keeps it.
void SettingsPanel::saveWhenSettled() {
    if (!m_unsaved || runtime().input().pointerHeld()) return;
    m_unsaved = false;
    (void)runtime().preferences().flush();
}

}  // namespace game
