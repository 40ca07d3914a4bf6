#pragma once
// An animal that takes damage when an ArrowHit arrow calls TakeDamage: 0.3 off its health bar,
// onto its escape path at speed 5. Every frame it checks the bar; once it is empty the first
// child (the death effect) is shown and the animal is removed 0.3 s later.

#include "host/kits/path_follower.h"
#include "host/kits/waypoint_path.h"
#include "host/scene/component.h"
#include "host/scene/handle.h"
#include "host/ui/image.h"

namespace host {
template <class T>
class TypeBuilder;
}

namespace game {

class AnimalTakeArrowDamage : public host::Component {
public:
    host::Handle<host::Image> HealthBar;
    host::Handle<host::WaypointPath> fishPath;

    void TakeDamage();

    void onFirstFrame() override;
    void onFrame() override;

    static void describe(host::TypeBuilder<AnimalTakeArrowDamage>& t);

private:
    host::Handle<host::PathFollower> obj;
};

}  // namespace game
