#pragma once
// A blood effect on whatever the animals bite: shown when an animal touches the object,
// hidden again when any body leaves it.

#include "host/scene/component.h"
#include "host/scene/handle.h"
#include "host/scene/scene_object.h"

namespace host {
class Collider;
template <class T>
class TypeBuilder;
}  // namespace host

namespace game {

class blood : public host::Component {
public:
    host::Handle<host::SceneObject> bloood;

    void onTriggerBegin(host::Collider& other) override;
    void onTriggerEnd(host::Collider& other) override;

    static void describe(host::TypeBuilder<blood>& t);
};

}  // namespace game
