#pragma once
// The player's bow: the fire button releases an arrow from the launch point after a short
// draw, with the shot animation and sound, and re-nocks a second later. It counts its arrows
// (picked-up ones come back), keeps a reload time and zooms the player's camera.

#include <string>

#include "host/scene/component.h"
#include "host/scene/handle.h"
#include "host/scene/scene_object.h"
#include "host/time/routine.h"

namespace host {
template <class T>
class TypeBuilder;
}

namespace game {

class BowScript : public host::Component {
public:
    /// Sound played when an arrow is picked up.
    std::string pickUp;
    /// Template file of the flying arrow ("templates/arrow.json").
    std::string arrowTemplate;
    /// Seconds from one release to the next accepted press.
    float reloadTime = 0.5f;
    int arrowCount = 20;
    /// Each new arrow starts at its world position and orientation.
    host::Handle<host::SceneObject> launchPosition;
    /// Carries the clip player with the clip "Shot".
    host::Handle<host::SceneObject> anim;
    std::string soundFire;
    /// Seconds from an accepted press to the release.
    float waitTime = 0.1f;
    /// The arrow resting on the bow, hidden from release until re-nocking.
    host::Handle<host::SceneObject> arrowGO;
    /// Carries the camera that zooms; while it is unset or switched off, the main camera zooms.
    host::Handle<host::SceneObject> mainCamera;
    /// Divides the zoom-in rate; 0 zooms in at once.
    float zoomSpeed = 0.0f;
    /// Zoomed field of view, degrees.
    float FOV = 30.0f;
    bool zomm = false;

    void Firebtn();
    void Zoom();
    void PickUpArrow();
    /// Game time of the latest release (the HUD draws the reload from it).
    [[nodiscard]] float lastRelease() const { return lastShot; }

    void onFrame() override;

    static void describe(host::TypeBuilder<BowScript>& t);

private:
    host::Routine Fire();
    void playShot(float speed);
    void showRestingArrow(bool shown);
    void playOwnSound(const std::string& clip);
    [[nodiscard]] float now() const;

    /// Game time of the latest release; far enough back that the first press is accepted.
    float lastShot = -10.0f;
};

}  // namespace game
