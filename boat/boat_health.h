#pragma once
// The player's boat under animal attack: every animal that touches the hull takes a step
// off the boat's health bar and sets off its hit animation; the contact that empties the
// bar loses the match.

#include "host/scene/component.h"
#include "host/scene/handle.h"
#include "host/scene/scene_object.h"
#include "host/ui/image.h"

namespace host {
class Collider;
template <class T>
class TypeBuilder;
}  // namespace host

namespace game {

class BoatHealth : public host::Component {
public:
    host::Handle<host::Image> healthImage;
    /// The boat model; its animation controller plays the hit animation while switched on.
    host::Handle<host::SceneObject> boat;

    void onTriggerBegin(host::Collider& other) override;
    void onTriggerEnd(host::Collider& other) override;

    static void describe(host::TypeBuilder<BoatHealth>& t);

protected:
    /// Health one animal contact costs.
    [[nodiscard]] virtual float step() const { return 0.01f; }

private:
    void switchAnimation(bool on);
};

}  // namespace game
