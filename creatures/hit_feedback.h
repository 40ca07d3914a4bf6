#pragma once
// What a player sees of a hit and a kill, beside the damage itself (which the animal's own
// receivers keep): HitSplash leaves a splash where an arrow strikes; DeathEffect leaves a
// burst when the health bar runs empty and sinks the visible body for the moments before the
// animal is removed.

#include <string>

#include "host/scene/component.h"
#include "host/scene/handle.h"
#include "host/ui/image.h"

namespace host {
class Collider;
template <class T>
class TypeBuilder;
}  // namespace host

namespace game {

/// On the animal's touch volume, next to its arrow receiver.
class HitSplash : public host::Component {
public:
    /// Template under content/ created at the arrow's position.
    std::string effect;

    void onTriggerBegin(host::Collider& other) override;

    static void describe(host::TypeBuilder<HitSplash>& t);
};

class DeathEffect : public host::Component {
public:
    host::Handle<host::Image> healthImage;
    /// Template under content/ created where the animal dies.
    std::string effect;
    /// Metres a second the children that draw the animal sink once it is dead.
    float sinkSpeed = 3.0f;

    void onFrame() override;

    [[nodiscard]] bool dead() const { return m_dead; }

    static void describe(host::TypeBuilder<DeathEffect>& t);

private:
    bool m_dead = false;
};

}  // namespace game
