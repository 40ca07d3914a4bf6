#pragma once
// A marker holding one flag, Assigned, which it clears on its first frame. Nothing in the
// game reads the flag.

#include "host/scene/component.h"

namespace host {
template <class T>
class TypeBuilder;
}

namespace game {

class Ponit : public host::Component {
public:
    bool Assigned = false;

    void onFirstFrame() override;

    static void describe(host::TypeBuilder<Ponit>& t);
};

}  // namespace game
