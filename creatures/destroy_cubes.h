#pragma once
// A trigger box around a victim fish: whatever enters it shows the blood and takes the fish
// away at the end of the frame. The tag "Fish" only adds a log line.

#include "host/scene/component.h"
#include "host/scene/handle.h"
#include "host/scene/scene_object.h"

namespace host {
class Collider;
template <class T>
class TypeBuilder;
}  // namespace host

namespace game {

class DestroyCubes : public host::Component {
public:
    host::Handle<host::SceneObject> fish;
    host::Handle<host::SceneObject> blood;

    void onTriggerBegin(host::Collider& other) override;

    static void describe(host::TypeBuilder<DestroyCubes>& t);
};

}  // namespace game
