#pragma once
// In game play, shows the gun chosen in the menu: the object's direct child with the gun's
// number (1-based, in child order). Nothing shows for no choice or a number without a child.

#include "host/scene/component.h"

namespace game {

class GunSelect : public host::Component {
public:
    void onCreate() override;

private:
    int gunNumber = 0;
};

}  // namespace game
