#include "creatures/bow_script.h"

#include "flow/game_manager.h"

#include "host/anim/clip_player.h"
#include "host/app/runtime.h"
#include "host/audio/audio_source.h"
#include "host/reflect/type_info.h"
#include "host/render/camera.h"
#include "host/render/mesh_renderer.h"

namespace game {

void BowScript::describe(host::TypeBuilder<BowScript>& t) {
    t.field("pickUp", &BowScript::pickUp);
    t.field("arrowTemplate", &BowScript::arrowTemplate);
    t.field("reloadTime", &BowScript::reloadTime);
    t.field("arrowCount", &BowScript::arrowCount);
    t.field("launchPosition", &BowScript::launchPosition);
    t.field("anim", &BowScript::anim);
    t.field("soundFire", &BowScript::soundFire);
    t.field("waitTime", &BowScript::waitTime);
    t.field("arrowGO", &BowScript::arrowGO);
    t.field("mainCamera", &BowScript::mainCamera);
    t.field("zoomSpeed", &BowScript::zoomSpeed);
    t.field("FOV", &BowScript::FOV);
    t.field("zomm", &BowScript::zomm);
    t.operation("Firebtn", &BowScript::Firebtn);
    t.operation("Zoom", &BowScript::Zoom);
    t.operation("PickUpArrow", &BowScript::PickUpArrow);
}

float BowScript::now() const { return static_cast<float>(runtime().clock().gameTime()); }

// The reload test uses the last release, which comes waitTime after its press: presses
// closer together than waitTime all pass. A refused press gives no sign.
void BowScript::Firebtn() {
    if (now() > lastShot + reloadTime && arrowCount > 0) startRoutine(Fire());
}

host::Routine BowScript::Fire() {
    co_await host::seconds(waitTime);
    // An earlier press of the same draw may have taken the last arrow.
    if (arrowCount <= 0) co_return;

    const host::SceneObject* launch = launchPosition.get();
    if (launch && !arrowTemplate.empty())
        runtime().instantiate(arrowTemplate, launch->transform().position(), launch->transform().rotation());
    GameManager::tallyShot();
    playShot(3.0f);
    playOwnSound(soundFire);
    showRestingArrow(false);
    lastShot = now();
    --arrowCount;

    co_await host::seconds(1.0);
    // Re-nock; with overlapping shots this shows the arrow while a later one is still out.
    playShot(-3.0f);
    showRestingArrow(true);
}

void BowScript::Zoom() { zomm = !zomm; }

void BowScript::onFrame() {
    // The camera set in the scene while it is in use; otherwise (the boat's chase camera
    // switched off on a level played on foot) whichever camera the player sees through.
    host::SceneObject* holder = mainCamera.get();
    host::Camera* camera = holder && holder->activeInHierarchy() ? holder->getComponent<host::Camera>() : nullptr;
    if (!camera) camera = host::Camera::main(runtime());
    if (!camera) return;
    const float f = camera->fieldOfView;
    const float dt = runtime().clock().deltaTime();
    if (zomm) {
        // A zero zoomSpeed divides to an endless rate: the view lands on FOV at once (also in
        // a paused frame, where 0 / 0 would leave no number at all).
        float zoomed = zoomSpeed == 0.0f ? FOV : f - FOV * dt / zoomSpeed;
        if (zoomed < FOV) zoomed = FOV;
        camera->setFieldOfView(zoomed);
    } else {
        float widened = f + dt * 60.0f * 2.0f;
        if (widened > 60.0f) widened = 60.0f;
        camera->setFieldOfView(widened);
    }
}

void BowScript::PickUpArrow() {
    ++arrowCount;
    playOwnSound(pickUp);
}

void BowScript::playShot(float speed) {
    host::SceneObject* holder = anim.get();
    host::ClipPlayer* player = holder ? holder->getComponent<host::ClipPlayer>() : nullptr;
    if (!player) return;
    player->setSpeed("Shot", speed);
    player->play("Shot");
}

void BowScript::showRestingArrow(bool shown) {
    host::SceneObject* resting = arrowGO.get();
    if (auto* renderer = resting ? resting->getComponent<host::MeshRenderer>() : nullptr) renderer->setEnabled(shown);
}

// Playing replaces whatever the bow's source was playing.
void BowScript::playOwnSound(const std::string& clip) {
    if (auto* source = object().getComponent<host::AudioSource>()) {
        source->clip = clip;
        source->play();
    }
}

}  // namespace game
