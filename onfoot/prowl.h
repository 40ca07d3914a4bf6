#pragma once
// Makes an attacking creature (an Enemy with the attacker behaviour) hunt in runs: once it has
// come within reach and struck, it backs off from its target and then runs in again, so each
// run is a new strike. When its health bar runs empty it is knocked down ("getHit") and stops.

#include "host/scene/component.h"
#include "host/scene/handle.h"
#include "host/ui/image.h"

namespace host {
template <class T>
class TypeBuilder;
}

namespace game {

class Enemy;

class Prowl : public host::Component {
public:
    /// Units from the target at which a creature backing off turns for its next run.
    float backOff = 7.0f;
    /// Seconds a creature backs off at most (something may block its way out).
    float retreatSeconds = 3.0f;
    /// The creature's health bar; empty knocks it down.
    host::Handle<host::Image> healthImage;

    void onFirstFrame() override;
    void onFrame() override;

    /// Between a strike and the next run.
    [[nodiscard]] bool backingOff() const { return m_backingOff; }

    static void describe(host::TypeBuilder<Prowl>& t);

private:
    void backOffFrom(Enemy& enemy, glm::vec3 target);

    host::Handle<Enemy> m_enemy;
    bool m_backingOff = false;
    double m_turnAt = 0.0;
};

}  // namespace game
