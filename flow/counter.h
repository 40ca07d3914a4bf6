#pragma once
// Loses the match half a second after the watched group has no children left.

#include "host/scene/component.h"
#include "host/scene/handle.h"
#include "host/scene/scene_object.h"
#include "host/time/routine.h"

namespace host {
template <class T>
class TypeBuilder;
}

namespace game {

class Counter : public host::Component {
public:
    /// The group whose direct children are counted.
    host::Handle<host::SceneObject> enemies;

    void onFirstFrame() override;
    void onFrame() override;

    static void describe(host::TypeBuilder<Counter>& t);

private:
    host::Routine Example();
};

}  // namespace game
