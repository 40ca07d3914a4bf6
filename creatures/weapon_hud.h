#pragma once
// The weapon's part of the HUD: what is left to shoot (arrows, or the gun's loaded rounds and
// the rest), a bar that fills while the weapon reloads, and a crosshair picture drawn in
// memory when the scene names none.

#include <string>

#include "host/scene/component.h"
#include "host/scene/handle.h"
#include "host/scene/scene_object.h"
#include "host/ui/image.h"
#include "host/ui/text.h"

namespace host {
template <class T>
class TypeBuilder;
}

namespace game {

class BowScript;
class CrosshairSimple;
class GunSelect;

class WeaponHud : public host::Component {
public:
    host::Handle<GunSelect> guns;
    host::Handle<BowScript> bow;
    /// Shows the count.
    host::Handle<host::Text> ammoText;
    /// Shown while the weapon reloads; `reloadBar` fills as it comes along.
    host::Handle<host::SceneObject> reload;
    host::Handle<host::Image> reloadBar;
    host::Handle<CrosshairSimple> crosshair;
    /// Pixel size of the drawn crosshair picture (drawn at half that).
    int crosshairSize = 64;
    glm::vec4 color{1.0f};
    /// The count's colour once nothing is left.
    glm::vec4 emptyColor{1.0f, 0.35f, 0.3f, 1.0f};

    void onCreate() override;
    void onFrame() override;

    /// The count as shown: "ARROWS 17", "AMMO 5 / 35".
    [[nodiscard]] std::string countText() const;

    static void describe(host::TypeBuilder<WeaponHud>& t);

private:
    /// 0 to 1 while the weapon reloads; 1 when it is ready.
    [[nodiscard]] float readiness() const;
    [[nodiscard]] bool empty() const;
};

}  // namespace game
