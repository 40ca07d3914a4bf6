#include "app/registration.h"

#include "ads/max_sdk_manager.h"
#include "flow/child_count.h"
#include "flow/counter.h"
#include "flow/game_manager.h"
#include "flow/game_over.h"
#include "flow/level_manager.h"
#include "flow/preferences.h"
#include "host/anim/animator.h"
#include "host/anim/clip_player.h"
#include "host/audio/audio_source.h"
#include "host/kits/gun.h"
#include "host/kits/path_follower.h"
#include "host/kits/waypoint_path.h"
#include "host/physics/character_controller.h"
#include "host/physics/collider.h"
#include "host/physics/rigid_body.h"
#include "host/reflect/type_info.h"
#include "host/render/camera.h"
#include "host/render/mesh_renderer.h"
#include "host/render/particle_emitter.h"
#include "host/ui/image.h"
#include "host/ui/slider.h"

namespace app {

void registerGameTypes(host::TypeRegistry& types) {
    // The runtime's own components, as scene files name them.
    types.add<host::RigidBody>("RigidBody");
    types.add<host::BoxCollider>("BoxCollider");
    types.add<host::SphereCollider>("SphereCollider");
    types.add<host::CapsuleCollider>("CapsuleCollider");
    types.add<host::MeshCollider>("MeshCollider");
    types.add<host::HeightFieldCollider>("HeightFieldCollider");
    types.add<host::CharacterController>("CharacterController");
    types.add<host::Image>("Image");
    types.add<host::Slider>("Slider");
    types.add<host::AudioSource>("AudioSource");
    types.add<host::ParticleEmitter>("ParticleEmitter");
    types.add<host::Animator>("Animator");
    types.add<host::WaypointPath>("WaypointPath");
    types.add<host::PathFollower>("PathFollower");
    types.add<host::ClipPlayer>("ClipPlayer");
    types.add<host::Camera>("Camera");
    types.add<host::MeshRenderer>("MeshRenderer");
    types.add<host::Gun>("Gun");

    // Game flow.
    types.add<game::GameManager>("GameManager");
    types.add<game::GameOver>("GameOver");
    types.add<game::LevelManager>("LevelManager");
    types.add<game::ChildCount>("ChildCount");
    types.add<game::Counter>("Counter");
    types.addStaticReset(&game::Preferences::resetStatics);
    types.addStaticReset(&game::GameManager::resetStatics);

    // Advertising.
    types.add<game::MaxSdkManager>("MaxSdkManager");
    types.addStaticReset(&game::MaxSdkManager::resetStatics);
}

}  // namespace app
