/*
 * Ties the component names that scene files use to C++ types, and hands the type registry the
 * functions that reset static state. main.cpp sets the one function here as
 * RuntimeConfig::registerTypes, for the normal run as well as for the runtimes of the balance run,
 * so both work from the same list. It writes straight into the registry it is given and keeps
 * nothing itself. A new component needs its header and an add line; one with static data that must
 * not leak into the next run also needs an addStaticReset line.
 */
#include "app/registration.h"

#include "ads/ad_manager.h"
#include "ads/privacy_policy_controller.h"
#include "ads/promo_icon.h"
#include "ads/sample_scene.h"
#include "boat/blood.h"
#include "boat/bite_flash.h"
#include "boat/engine_sound.h"
#include "boat/follow_camera.h"
#include "boat/boat_health.h"
#include "boat/heath.h"
#include "boat/player_health.h"
#include "boat/player_heath.h"
#include "boat/ponit.h"
#include "boat/ship_bobble.h"
#include "boat/ship_controller.h"
#include "boat/ship_tilt.h"
#include "boat/wheel_mover.h"
#include "boat/yacht_get_animal_hit.h"
#include "boat/yacht_get_hit.h"
#include "creatures/animal_destroy.h"
#include "creatures/animal_take_arrow_damage.h"
#include "creatures/arrow_hit.h"
#include "creatures/arrow_script.h"
#include "creatures/arrow_supply.h"
#include "creatures/bow_script.h"
#include "creatures/crosshair_simple.h"
#include "creatures/delay_effect.h"
#include "creatures/destroy_cubes.h"
#include "creatures/effect_burst.h"
#include "creatures/hit_feedback.h"
#include "creatures/enemy.h"
#include "creatures/hit_body.h"
#include "creatures/look_pad.h"
#include "creatures/pursuit.h"
#include "creatures/animal_kind.h"
#include "creatures/victim_fishes_get_attack.h"
#include "creatures/weapon_aim.h"
#include "creatures/weapon_hud.h"
#include "flow/animal_select.h"
#include "flow/auto_type.h"
#include "flow/child_count.h"
#include "flow/counter.h"
#include "flow/dont_destroy_on_load.h"
#include "flow/game_manager.h"
#include "flow/game_over.h"
#include "flow/gun_select.h"
#include "flow/key_press_paused.h"
#include "flow/level_manager.h"
#include "flow/level_selection.h"
#include "flow/loading.h"
#include "flow/loading_scene.h"
#include "flow/lock_cursor.h"
#include "flow/main_menu_ui.h"
#include "flow/mission_ui.h"
#include "flow/preferences.h"
#include "flow/settings_panel.h"
#include "flow/splash.h"
#include "flow/splash_scene.h"
#include "flow/touch_controls_layout.h"
#include "flow/tutorial_prompts.h"
#include "host/anim/animator.h"
#include "host/anim/clip_player.h"
#include "host/audio/audio_source.h"
#include "host/input/virtual_stick.h"
#include "host/kits/call_on_start.h"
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
#include "host/render/water_surface.h"
#include "host/ui/button.h"
#include "host/ui/button_focus.h"
#include "host/ui/fade_group.h"
#include "host/ui/image.h"
#include "host/ui/pointer_router.h"
#include "host/ui/raw_image.h"
#include "host/ui/rect_transform.h"
#include "host/ui/slider.h"
#include "host/ui/text.h"
#include "onfoot/content.h"
#include "onfoot/dont_go_trough.h"
#include "onfoot/foot_steps_rigidbody.h"
#include "onfoot/jump_pad.h"
#include "onfoot/mover.h"
#include "onfoot/on_foot_controls.h"
#include "onfoot/on_foot_level.h"
#include "onfoot/prowl.h"
#include "onfoot/rigid_controller.h"
#include "onfoot/trigger.h"
#include "onfoot/walker_look.h"

namespace app {

// The compiler checks the type in each add call but not the string beside it, so a misspelt name
// still builds and shows up only when a scene uses it. Renaming a class therefore means editing
// the template argument and leaving the string alone, unless the scene files change too: a renamed
// game::Ponit would still be registered as "Ponit".
void registerGameTypes(host::TypeRegistry& types) {
    // The runtime's own components, as scene files name them.
    types.add<host::RigidBody>("RigidBody");
    // Each collider shape has its own entry and there is no plain "Collider", so a scene chooses
    // the shape by the component it names.
    types.add<host::BoxCollider>("BoxCollider");
    types.add<host::SphereCollider>("SphereCollider");
    types.add<host::CapsuleCollider>("CapsuleCollider");
    types.add<host::MeshCollider>("MeshCollider");
    types.add<host::HeightFieldCollider>("HeightFieldCollider");
    types.add<host::CharacterController>("CharacterController");
    types.add<host::Image>("Image");
    types.add<host::Slider>("Slider");
    types.add<host::Text>("Text");
    types.add<host::RawImage>("RawImage");
    types.add<host::Button>("Button");
    types.add<host::FadeGroup>("FadeGroup");
    types.add<host::PointerRouter>("PointerRouter");
    types.add<host::ButtonFocus>("ButtonFocus");
    // Registered for silent runs as well: main.cpp sets an audio output only when there is a
    // window, but the list is the same, so one scene file serves both.
    types.add<host::AudioSource>("AudioSource");
    types.add<host::VirtualStick>("VirtualStick");
    types.add<host::ParticleEmitter>("ParticleEmitter");
    types.add<host::Animator>("Animator");
    types.add<host::WaypointPath>("WaypointPath");
    types.add<host::PathFollower>("PathFollower");
    types.add<host::ClipPlayer>("ClipPlayer");
    types.add<host::Camera>("Camera");
    types.add<host::MeshRenderer>("MeshRenderer");
    types.add<host::WaterSurface>("WaterSurface");
    types.add<host::RectTransform>("RectTransform");
    // The strings carry no namespace, so host and game types share one flat set of names. A game
    // class also registered as "Gun" would clash with this one.
    types.add<host::Gun>("Gun");
    types.add<host::CallOnStart>("CallOnStart");

    // Game flow.
    types.add<game::GameManager>("GameManager");
    types.add<game::GameOver>("GameOver");
    types.add<game::LevelManager>("LevelManager");
    // No include above bears this type's name; its declaration arrives through another header, so
    // dropping an include that looks unrelated can break this line.
    types.add<game::LevelHud>("LevelHud");
    types.add<game::ChildCount>("ChildCount");
    types.add<game::Counter>("Counter");
    types.add<game::MissionUI>("MissionUI");
    types.add<game::TutorialPrompts>("TutorialPrompts");
    types.add<game::AutoType>("AutoType");
    types.add<game::LockCursor>("LockCursor");
    types.add<game::KeyPressPaused>("KeyPressPaused");
    // Preferences has a reset but no add line, so this list gives scenes no component of that
    // name. The function's address is passed, not its result: when it runs is up to the registry.
    types.addStaticReset(&game::Preferences::resetStatics);
    // Destroying a component clears its members but not its class's statics, which live as long as
    // the process. The balance run plays each level in a run of its own within one process, so a
    // static set during level 1 would still be set in level 2 without a reset.
    types.addStaticReset(&game::GameManager::resetStatics);

    // Scene loading, start-up and menus.
    types.add<game::SplashScene>("SplashScene");
    // SplashScene and Splash are separate classes, as are Loading and LoadingScene below. Swapping
    // two of these strings would still compile but attach the wrong class.
    types.add<game::Splash>("Splash");
    types.add<game::Loading>("Loading");
    types.add<game::LoadingScene>("LoadingScene");
    types.add<game::DontDestroyOnLoad>("DontDestroyOnLoad");
    types.add<game::MainMenuUI>("MainMenuUI");
    types.add<game::LevelSelection>("LevelSelection");
    types.add<game::GunSelect>("GunSelect");
    types.add<game::AnimalSelect>("AnimalSelect");
    types.add<game::SettingsPanel>("SettingsPanel");
    types.add<game::TouchControlsLayout>("TouchControlsLayout");
    // The reset is independent of the add line for the same class: removing either one still
    // builds, so they have to be kept in step by hand.
    types.addStaticReset(&game::DontDestroyOnLoad::resetStatics);

    // The boat and its camera.
    types.add<game::ShipController>("ShipController");
    types.add<game::EngineSound>("EngineSound");
    types.add<game::ShipBobble>("ShipBobble");
    types.add<game::ShipTilt>("ShipTilt");
    types.add<game::WheelMover>("WheelMover");
    types.add<game::FollowCamera>("FollowCamera");
    types.addStaticReset(&game::ShipBobble::resetStatics);

    // Vessel and player damage.
    types.add<game::BoatHealth>("BoatHealth");
    types.add<game::Heath>("Heath");
    types.add<game::YachtGetHit>("YachtGetHit");
    types.add<game::YachtGetAnimalHit>("YachtGetAnimalHit");
    types.add<game::PlayerHealth>("PlayerHealth");
    // Not a duplicate of the line above: the two classes have separate headers. Correcting this
    // spelling to "PlayerHealth" would give two types the same name.
    types.add<game::PlayerHeath>("PlayerHeath");
    types.add<game::blood>("blood");
    types.add<game::BiteFlash>("BiteFlash");
    types.add<game::EffectBurst>("EffectBurst");
    types.add<game::HitSplash>("HitSplash");
    types.add<game::DeathEffect>("DeathEffect");
    types.add<game::Ponit>("Ponit");

    // Creatures and weapons.
    types.add<game::Enemy>("Enemy");
    types.add<game::CrosshairSimple>("CrosshairSimple");
    types.add<game::DelayEffect>("DelayEffect");
    types.add<game::AnimalDestroy>("AnimalDestroy");
    types.add<game::AnimalTakeArrowDamage>("AnimalTakeArrowDamage");
    types.add<game::ArrowHit>("ArrowHit");
    types.add<game::Hit_Body>("Hit_Body");
    types.add<game::VictimFishesGetAttack>("VictimFishesGetAttack");
    types.add<game::DestroyCubes>("DestroyCubes");
    types.add<game::BowScript>("BowScript");
    types.add<game::ArrowScript>("ArrowScript");
    types.add<game::WeaponAim>("WeaponAim");
    types.add<game::WeaponHud>("WeaponHud");
    types.add<game::LookPad>("LookPad");
    types.add<game::Pursuit>("Pursuit");
    types.add<game::AnimalKind>("AnimalKind");
    types.add<game::ArrowSupply>("ArrowSupply");

    // On foot.
    types.add<game::RigidController>("RigidController");
    types.add<game::FootStepsRigidbody>("FootStepsRigidbody");
    types.add<game::DontGoTrough>("DontGoTrough");
    types.add<game::Mover>("Mover");
    types.add<game::Content>("Content");
    types.add<game::Trigger>("Trigger");
    types.add<game::OnFootLevel>("OnFootLevel");
    types.add<game::WalkerLook>("WalkerLook");
    types.add<game::JumpPad>("JumpPad");
    types.add<game::Prowl>("Prowl");
    types.add<game::OnFootControls>("OnFootControls");
    types.addStaticReset(&game::Mover::resetStatics);

    // Advertising.
    types.add<game::AdManager>("AdManager");
    // The ad networks have no entry here because they are not components; main.cpp passes them in
    // through the runtime's configuration.
    types.addStaticReset(&game::AdManager::resetStatics);

    // Promotion, consent and the ad test panel.
    types.add<game::PromoIcon>("PromoIcon");
    types.add<game::PrivacyPolicyController>("PrivacyPolicyController");
    types.add<game::SampleScene>("SampleScene");
    types.addStaticReset(&game::PromoIcon::resetStatics);
}

}  // namespace app
