#pragma once
// In game play, shows the gun chosen in the menu: the object's direct child with the gun's
// number (1-based, in child order). Nothing shows for no choice or a number without a child.
// While a gun shows, the bow is put away and the fire button fires the gun; otherwise it
// draws the bow.

#include "creatures/bow_script.h"
#include "host/kits/gun.h"
#include "host/scene/component.h"
#include "host/scene/handle.h"

namespace host {
template <class T>
class TypeBuilder;
}

namespace game {

class GunSelect : public host::Component {
public:
    /// The bow, whose model is put away while a gun shows.
    host::Handle<BowScript> bow;

    void onCreate() override;
    /// Reports the shots the chosen gun released to the match's tally.
    void onFrame() override;

    /// The fire button: one shot of the chosen gun, or the bow's draw.
    void Firebtn();
    /// The gun kit of the gun that shows, or null (the bow is in use).
    [[nodiscard]] host::Gun* chosenGun() const;

    static void describe(host::TypeBuilder<GunSelect>& t);

private:
    int gunNumber = 0;
    int m_shotsTallied = 0;
};

}  // namespace game
