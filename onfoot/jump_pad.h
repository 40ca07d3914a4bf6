#pragma once
// A pad on the ground that throws the walker into the air: the walker stepping into its
// trigger volume leaves the ground with `launchSpeed` upward and `carrySpeed` along the
// pad's own forward. A high throw lands hard enough to hurt.

#include <string>

#include "host/scene/component.h"

namespace host {
class Collider;
template <class T>
class TypeBuilder;
}  // namespace host

namespace game {

class JumpPad : public host::Component {
public:
    /// Units per second.
    float launchSpeed = 18.0f;
    float carrySpeed = 4.0f;
    /// Sound file played on the pad's audio source at each throw; none when empty.
    std::string sound;

    void onTriggerBegin(host::Collider& other) override;

    static void describe(host::TypeBuilder<JumpPad>& t);
};

}  // namespace game
