#pragma once
// An animal that keeps coming until it dies. It swims its designed approach, goes straight
// for its target once near, strikes it (a touch, or at the stand-off distance), swings out
// around it and comes in again. When a hit sends it onto its escape path it flees a while,
// then comes back. It steers the animal's path follower; the damage receivers still switch
// that follower onto the escape path, which is how it learns that it was hit.

#include <cstdint>
#include <random>

#include <glm/glm.hpp>

#include "host/kits/path_follower.h"
#include "host/scene/component.h"
#include "host/scene/handle.h"
#include "host/scene/scene_object.h"

namespace host {
class Collider;
template <class T>
class TypeBuilder;
}  // namespace host

namespace game {

class Pursuit : public host::Component {
public:
    enum class Phase {
        approach,  // on the designed path from the scene data
        pursue,    // straight for the target, re-aimed as it moves
        swing,     // out and around the target after a strike
        flee,      // on the escape path a damage receiver gave it
    };

    /// What it goes for: the boat, the yacht, the beach.
    host::Handle<host::SceneObject> target;
    /// When set and not empty, the nearest child of this group is the target (a school).
    host::Handle<host::SceneObject> targetGroup;
    /// Within this distance of the target it leaves its designed approach for the target.
    float pursuitRange = 20.0f;
    /// It comes no closer to the target's centre than this: there it turns away, touch or not.
    float standOff = 2.5f;
    /// How far from the target's centre a swing takes it.
    float circleRadius = 8.0f;
    /// Degrees around the target that one swing covers.
    float circleAngle = 90.0f;
    /// Seconds between re-aims at a moving target.
    float reaimTime = 0.25f;
    /// Longest flight after a hit, in seconds, before it turns back.
    float escapeTime = 6.0f;
    /// Seeds the side and width of its swings, so that runs repeat.
    std::uint32_t randomSeed = 1;

    [[nodiscard]] Phase phase() const { return m_phase; }
    /// Strikes made so far (touches of the target, or turns at the stand-off distance).
    [[nodiscard]] int strikes() const { return m_strikes; }
    /// What it goes for now; null when there is nothing left.
    [[nodiscard]] host::SceneObject* currentTarget() const;

    void onFirstFrame() override;
    void onFrame() override;
    void onTriggerBegin(host::Collider& other) override;

    static void describe(host::TypeBuilder<Pursuit>& t);

private:
    void pursue(const host::SceneObject& goal);
    void aim(const host::SceneObject& goal);
    void strike(const host::SceneObject& goal);
    void flee();
    [[nodiscard]] glm::vec3 level(glm::vec3 point) const;
    [[nodiscard]] float distanceTo(const host::SceneObject& goal) const;
    [[nodiscard]] bool isTargetPart(const host::SceneObject& touched) const;

    host::Handle<host::PathFollower> m_follower;
    /// The path the follower should be on; another one means a receiver sent it fleeing.
    host::Handle<host::WaypointPath> m_expected;
    Phase m_phase = Phase::approach;
    float m_sinceAim = 0.0f;
    float m_fleeing = 0.0f;
    float m_lastTravelled = 0.0f;
    int m_strikes = 0;
    std::mt19937 m_random;
};

}  // namespace game
