#include "onfoot/jump_pad.h"

#include "host/audio/audio_source.h"
#include "host/physics/collider.h"
#include "host/physics/rigid_body.h"
#include "host/reflect/type_info.h"
#include "onfoot/rigid_controller.h"

namespace game {

void JumpPad::describe(host::TypeBuilder<JumpPad>& t) {
    t.field("launchSpeed", &JumpPad::launchSpeed);
    t.field("carrySpeed", &JumpPad::carrySpeed);
    t.field("sound", &JumpPad::sound);
}

// The speed is set, not added: a walker falling onto the pad is thrown as high as one who
// walks on.
void JumpPad::onTriggerBegin(host::Collider& other) {
    host::SceneObject& body = other.object();
    auto* walker = body.getComponent<RigidController>();
    auto* rigid = body.getComponent<host::RigidBody>();
    if (!walker || !rigid) return;
    walker->Accelerate(0.0f, 0.0f);  // off the ground: the next step steers as in the air
    const glm::vec3 carry = object().transform().forward() * carrySpeed;
    rigid->setVelocity({carry.x, launchSpeed, carry.z});
    if (auto* source = object().getComponent<host::AudioSource>(); source && !sound.empty()) source->playOneShot(sound);
}

}  // namespace game
