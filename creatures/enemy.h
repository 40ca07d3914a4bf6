#pragma once
// A creature that moves by itself on a character controller: each frame it picks a state from
// its behaviour (wander, idle, flee once the fire button was held, run at a target and strike
// it, box, lie knocked down), turns and steers toward its goal, moves, and plays that state's
// clip. A "getHit" knocks it down and removes it lifeTime seconds later.

#include <cstdint>
#include <random>
#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "host/physics/character_controller.h"
#include "host/scene/component.h"
#include "host/scene/handle.h"
#include "host/scene/scene_object.h"

namespace host {
template <class T>
class TypeBuilder;
}

namespace game {

class Enemy : public host::Component {
public:
    /// How the state is chosen every frame; scene data writes the number.
    enum class Behavior : std::int32_t {
        stationary = 0,
        walker = 1,
        walkOrIdle = 2,
        escaper = 3,
        attacker = 4,
        staticBoxer = 5,
        gettingHit = 6,
    };

    /// While not grounded, the fall speed grows by 90 × GravityMult per second.
    float GravityMult = 1.0f;
    /// Per second: how fast the move direction swings toward the goal.
    float Slip = 10.0f;
    /// The object whose clip player plays the clips; the creature's own object when unset.
    host::Handle<host::SceneObject> Myself;
    /// Move vector to displacement per second; the escape run raises it to 4 for good.
    float Speed = 3.0f;
    /// World-space goal point.
    glm::vec3 targetPosition{0.0f};
    /// Frames (not seconds) left until the next think.
    std::int32_t timethink = 0;
    std::string RunPose = "Run";
    std::string IdlePose = "Idle";
    std::string RunEscapedPose = "run a";
    std::string attackPos1 = "fight a";
    std::string knockDown = "knock down full";
    Behavior behavior = Behavior::walker;
    /// Latched once an escaper sees "Fire1" held; never cleared.
    bool isEscaping = false;
    /// What attackers, boxers and knocked-down creatures face and strike.
    host::Handle<host::SceneObject> targetAttack;
    /// Reach: at this distance from the target or closer the creature starts striking.
    float attackDist = 2.0f;
    /// Latched once within reach; never cleared.
    bool isAttacking = false;
    bool isAlive = true;
    /// Enables the periodic think: a new random goal, and a new state for escapers and
    /// walkOrIdle creatures.
    bool thinker = false;
    /// Seconds from the first "getHit" to removal.
    float lifeTime = 3.0f;
    /// How far below the bounds' centre, beyond 0.1, the ground probe reaches.
    float DistanceToGround = 0.1f;
    /// Seeds this creature's random draws, so that runs repeat. 0 (the default) seeds from the
    /// creature itself (its path in the scene and where it starts), so that creatures left
    /// at the defaults draw different goals, the same ones on every run.
    std::uint32_t randomSeed = 0;

    void onFirstFrame() override;
    void onFrame() override;

    /// The ground probe: the controller's grounded flag, else a short ray down from the
    /// centre of the creature's collider.
    bool GroundChecking();
    /// Message receiver: the first one knocks the creature down and schedules its removal.
    void getHit();
    /// Latches isEscaping (reached by name only).
    void someOneFire();
    /// A "getHit" has come: the creature is down and on its way out.
    [[nodiscard]] bool knockedDown() const { return once; }

    static void describe(host::TypeBuilder<Enemy>& t);

private:
    void think();
    void chooseState();
    void runStateAction(glm::quat facingGoal, float dt);
    void turn(glm::quat facingGoal, float dt);
    void steer(float dt);
    void crossFade(const std::string& clip);
    void destroyAfterHit();
    int randomInt(int from, int to);
    [[nodiscard]] std::uint32_t instanceSeed();

    /// Vertical part of the move vector; never reset, not even on landing.
    float fallvelocity = 0.0f;
    /// The move vector before scaling by Speed.
    glm::vec3 moveDirection{0.0f};
    std::int32_t state = 0;
    host::Handle<host::CharacterController> characterController;
    bool once = false;
    bool isGrounded = false;
    std::mt19937 random;
};

}  // namespace game
