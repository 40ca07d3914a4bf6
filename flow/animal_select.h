#pragma once
// In game play, shows the animal chosen in the menu `Wait` seconds after the scene starts:
// the object's direct child with the animal's number (1-based, in child order). The children
// are markers of the choice, never animals of their own: the animals to hunt are the levels'.

#include "host/scene/component.h"
#include "host/time/routine.h"

namespace host {
template <class T>
class TypeBuilder;
}

namespace game {

class AnimalSelect : public host::Component {
public:
    /// Seconds of game time before the animal shows.
    float Wait = 0.0f;

    void onFirstFrame() override;

    static void describe(host::TypeBuilder<AnimalSelect>& t);

private:
    host::Routine OnMyChild();

    int animalnumber = 0;
};

}  // namespace game
