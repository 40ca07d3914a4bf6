#pragma once
// A yacht cruising its waypoint path: the first animal to touch it gives the player eight
// seconds' grace, then the yacht halts where it is and every new animal contact costs health.
// An empty bar sinks it and loses the match, as for YachtGetHit.

#include "boat/yacht_get_hit.h"
#include "host/time/routine.h"

namespace host {
class Collider;
template <class T>
class TypeBuilder;
}  // namespace host

namespace game {

/// Expects to be a child of the object that follows the path (its PathFollower).
class YachtGetAnimalHit final : public YachtGetHit {
public:
    /// No animal has touched the yacht yet.
    bool isFirstHit = true;
    /// Contacts cost health; set when the grace after the first contact is over.
    bool isHealthDown = false;

    void onTriggerBegin(host::Collider& other) override;

    static void describe(host::TypeBuilder<YachtGetAnimalHit>& t);

private:
    host::Routine ChangeMySpeed();
};

}  // namespace game
