#pragma once
// Keeps the first object carrying it alive across every scene change of the run; a later
// copy (the one in a scene entered again) removes itself on creation.

#include "host/scene/component.h"

namespace game {

class DontDestroyOnLoad : public host::Component {
public:
    /// Whether an object of this run is already kept.
    static bool created;

    void onCreate() override;

    static void resetStatics();
};

}  // namespace game
