#pragma once
// First-person look for the walker: the look axes turn the body about world up (so it walks
// where it looks) and tilt its eye camera up and down within limits.

#include "host/scene/component.h"
#include "host/scene/handle.h"
#include "host/scene/scene_object.h"

namespace host {
template <class T>
class TypeBuilder;
}

namespace game {

class WalkerLook : public host::Component {
public:
    /// The camera the walker carries; it tilts, the body turns.
    host::Handle<host::SceneObject> eye;
    /// Degrees per unit of look input, at a 60-degree field of view (narrower zooms slow it).
    float lookSpeed = 2.0f;
    /// Degrees of tilt, up positive.
    float pitchMin = -60.0f;
    float pitchMax = 60.0f;

    void onFrame() override;

    /// The eye's tilt, degrees, up positive.
    [[nodiscard]] float pitch() const { return m_pitch; }

    static void describe(host::TypeBuilder<WalkerLook>& t);

private:
    float m_pitch = 0.0f;
};

}  // namespace game
