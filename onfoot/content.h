#pragma once
// A marker with no fields and no behaviour: scene objects may carry it to be recognised.

#include "host/scene/component.h"

namespace host {
template <class T>
class TypeBuilder;
}

namespace game {

class Content : public host::Component {
public:
    static void describe(host::TypeBuilder<Content>& t);
};

}  // namespace game
