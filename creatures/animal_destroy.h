#pragma once
// An animal that arrows hurt by touching it: each arrow contact takes 0.2 off its health bar
// and sends it onto its escape path; once the bar reads exactly 0 the animal is removed
// 0.3 s later, which lowers the child count of its group.

#include "host/kits/path_follower.h"
#include "host/kits/waypoint_path.h"
#include "host/scene/component.h"
#include "host/scene/handle.h"
#include "host/ui/image.h"

namespace host {
class Collider;
template <class T>
class TypeBuilder;
}  // namespace host

namespace game {

/// The escape path switch every damage receiver makes: the animal travels from where it is
/// onto `path`, restarting it even when already on it. Missing either end, nothing changes.
void switchToEscapePath(host::PathFollower* follower, const host::Handle<host::WaypointPath>& path);

class AnimalDestroy : public host::Component {
public:
    host::Handle<host::Image> healthImage;
    host::Handle<host::WaypointPath> fishpath;

    void onTriggerBegin(host::Collider& other) override;

    static void describe(host::TypeBuilder<AnimalDestroy>& t);

private:
    host::Handle<host::PathFollower> obj;
};

}  // namespace game
