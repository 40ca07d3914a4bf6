#include "onfoot/foot_steps_rigidbody.h"

#include <glm/glm.hpp>

#include "host/audio/audio_source.h"
#include "host/physics/collider.h"
#include "host/physics/contact.h"
#include "host/physics/rigid_body.h"
#include "host/reflect/type_info.h"
#include "host/scene/scene_object.h"
#include "onfoot/rigid_controller.h"

namespace game {

namespace {

constexpr float kWalkVolume = 0.1f;
constexpr float kRunVolume = 0.3f;
constexpr float kBandHalfWidth = 2.0f;

}  // namespace

void FootStepsRigidbody::describe(host::TypeBuilder<FootStepsRigidbody>& t) {
    t.field("concrete", &FootStepsRigidbody::concrete);
    t.field("wood", &FootStepsRigidbody::wood);
    t.field("dirt", &FootStepsRigidbody::dirt);
    t.field("metal", &FootStepsRigidbody::metal);
    t.field("audioStepLengthWalk", &FootStepsRigidbody::audioStepLengthWalk);
    t.field("audioStepLengthRun", &FootStepsRigidbody::audioStepLengthRun);
    t.field("walkSpeed", &FootStepsRigidbody::walkSpeed);
    t.field("runSpeed", &FootStepsRigidbody::runSpeed);
}

// Every contact report while touching: the first one that matches starts a step, and the
// others of the same physics step find `step` cleared.
void FootStepsRigidbody::onContactStay(const host::Contact& contact) {
    const RigidController* walker = object().getComponent<RigidController>();
    const host::RigidBody* body = object().getComponent<host::RigidBody>();
    if (!walker || !body || !contact.other || !walker->grounded || !step) return;

    const float s = glm::length(body->velocity());
    const bool walking = s > walkSpeed - kBandHalfWidth && s < walkSpeed + kBandHalfWidth;
    const bool running = s > runSpeed - kBandHalfWidth;
    const std::string& tag = contact.other->object().tag();

    // Walking is tested first on every surface, so it wins where the two bands overlap.
    if (tag == "Concrete" || tag == "Untagged") {
        if (walking)
            startRoutine(WalkOnConcrete());
        else if (running)
            startRoutine(RunOnConcrete());
    } else if (tag == "Wood") {
        if (walking)
            startRoutine(WalkOnWood());
        else if (running)
            startRoutine(RunOnWood());
    } else if (tag == "Dirt") {
        if (walking)
            startRoutine(WalkOnDirt());
        else if (running)
            startRoutine(RunOnDirt());
    } else if (tag == "Metal") {
        if (walking)
            startRoutine(WalkOnMetal());
        else if (running)
            startRoutine(RunOnMetal());
    }
}

host::Routine FootStepsRigidbody::WalkOnConcrete() { return Footstep(concrete, kWalkVolume, audioStepLengthWalk); }
host::Routine FootStepsRigidbody::RunOnConcrete() { return Footstep(concrete, kRunVolume, audioStepLengthRun); }
host::Routine FootStepsRigidbody::WalkOnWood() { return Footstep(wood, kWalkVolume, audioStepLengthWalk); }
host::Routine FootStepsRigidbody::RunOnWood() { return Footstep(wood, kRunVolume, audioStepLengthRun); }
host::Routine FootStepsRigidbody::WalkOnDirt() { return Footstep(dirt, kWalkVolume, audioStepLengthWalk); }
host::Routine FootStepsRigidbody::RunOnDirt() { return Footstep(dirt, kRunVolume, audioStepLengthRun); }
host::Routine FootStepsRigidbody::WalkOnMetal() { return Footstep(metal, kWalkVolume, audioStepLengthWalk); }
host::Routine FootStepsRigidbody::RunOnMetal() { return Footstep(metal, kRunVolume, audioStepLengthRun); }

// Turning the player off ends a sounding step's routine before it frees the next step;
// without this the player would walk on in silence once back.
void FootStepsRigidbody::onDisabled() { step = true; }

// `clips` is one of this component's own lists, which live as long as the routine does.
host::Routine FootStepsRigidbody::Footstep(const std::vector<std::string>& clips, float volume, float stepLength) {
    step = false;
    host::AudioSource* source = object().getComponent<host::AudioSource>();
    // An empty list keeps the rhythm silently rather than picking from nothing.
    if (source && !clips.empty()) {
        std::uniform_int_distribution<std::size_t> pick(0, clips.size() - 1);
        source->clip = clips[pick(random)];
        source->setVolume(volume);
        source->play();
    }
    co_await host::seconds(stepLength);
    step = true;
}

}  // namespace game
