#pragma once
// A level's quiver: when the level starts, the bow holds as many arrows as the level needs.

#include "creatures/bow_script.h"
#include "host/scene/component.h"
#include "host/scene/handle.h"

namespace host {
template <class T>
class TypeBuilder;
}

namespace game {

class ArrowSupply : public host::Component {
public:
    host::Handle<BowScript> bow;
    int arrows = 20;

    void onFirstFrame() override;

    static void describe(host::TypeBuilder<ArrowSupply>& t);
};

}  // namespace game
