#include "boat/bite_flash.h"

#include "host/audio/audio_source.h"
#include "host/reflect/type_info.h"
#include "host/scene/scene_object.h"

namespace game {

namespace {

// A drop smaller than this is a rounding wobble, not a bite.
constexpr float kDrop = 1e-4f;

float fillOf(const host::Handle<host::Image>& bar, float fallback) {
    const host::Image* image = bar.get();
    return image ? image->fillAmount() : fallback;
}

// True when `bar` fell since the last look; `last` follows it up as well as down, so a bar
// refilled for a new level is the new starting point.
bool dropped(const host::Handle<host::Image>& bar, float& last) {
    const float now = fillOf(bar, last);
    const bool fell = now < last - kDrop;
    last = now;
    return fell;
}

}  // namespace

void BiteFlash::describe(host::TypeBuilder<BiteFlash>& t) {
    t.field("boatBar", &BiteFlash::boatBar);
    t.field("yachtBar", &BiteFlash::yachtBar);
    t.field("hold", &BiteFlash::hold);
    t.field("fade", &BiteFlash::fade);
}

void BiteFlash::onFirstFrame() {
    m_boatFill = fillOf(boatBar, 1.0f);
    m_yachtFill = fillOf(yachtBar, 1.0f);
    fadeStrips(0.0f, 0.0f);
}

void BiteFlash::onFrame() {
    // Both bars are read every frame, so a bite on each in one frame flashes once.
    const bool boatBitten = dropped(boatBar, m_boatFill);
    const bool yachtBitten = dropped(yachtBar, m_yachtFill);
    if (boatBitten || yachtBitten) flash();
}

// Real time, as for the player's own hit flash: a bite that pauses the match still shows.
void BiteFlash::flash() {
    ++m_bites;
    fadeStrips(1.0f, 0.05f);
    if (host::AudioSource* sound = object().getComponent<host::AudioSource>()) sound->play();
    startRoutine(fadeOut(m_bites));
}

void BiteFlash::fadeStrips(float alpha, float seconds) {
    for (const auto& child : object().children())
        if (host::Image* strip = child->getComponent<host::Image>()) strip->crossFadeAlpha(alpha, seconds, true);
}

// Only the newest bite fades the strips, so a quick second bite keeps them lit.
host::Routine BiteFlash::fadeOut(int bite) {
    co_await host::realSeconds(hold);
    if (bite == m_bites) fadeStrips(0.0f, fade);
}

}  // namespace game
