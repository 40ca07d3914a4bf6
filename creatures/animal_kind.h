#pragma once
// Which species an animal of the levels is. The menu's animal choice ("AnimalID") picks one of
// the animal's kinds as the animal comes alive, before any of its parts has its first frame:
// that kind's model (with its death effect) shows, its arrow receiver is the one switched on,
// the touch volume and the gun's hit box fit the model, the path speed takes the kind's factor
// and the pursuit its stand-off, and from then on every hit that lowers the health bar plays
// the kind's cry.

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "host/kits/waypoint_path.h"
#include "host/physics/collider.h"
#include "host/reflect/field_codec.h"
#include "host/scene/component.h"
#include "host/scene/handle.h"
#include "host/scene/scene_object.h"
#include "host/ui/image.h"

namespace host {
template <class T>
class TypeBuilder;
}

namespace game {

struct AnimalKindEntry {
    /// The child that draws this species; the other kinds' children are switched off.
    host::Handle<host::SceneObject> model;
    /// Its arrow receiver on the animal (AnimalDestroy or AnimalTakeArrowDamage); the other
    /// kinds' receivers are switched off.
    host::Handle<host::Component> arrowReceiver;
    /// Times the path speed the level sets.
    float speed = 1.0f;
    /// How near its target's centre it comes before it turns away (Pursuit.standOff): a short
    /// snout must come nearer to bite. 0 keeps the pursuit's own.
    float standOff = 0.0f;
    /// The touch volume (the animal's trigger box) around this model; a zero size keeps the
    /// template's.
    glm::vec3 touchCenter{0.0f};
    glm::vec3 touchSize{0.0f};
    /// The solid box a gun's ray strikes (AnimalKind.hitBox), inside the touch volume; a zero size
    /// keeps the template's.
    glm::vec3 hitCenter{0.0f};
    glm::vec3 hitSize{0.0f};
    /// Sound file under content/ played at `cryPitch` when a hit lowers the bar; may be empty.
    std::string cry;
    float cryPitch = 1.0f;
};

class AnimalKind : public host::Component {
public:
    /// In the menu's numbering: "AnimalID" 1 is the first kind. 0 (nothing chosen yet) and a
    /// number without a kind send the first.
    std::vector<AnimalKindEntry> kinds;
    /// The level's escape path for this animal, handed to every kind's arrow receiver (the gun
    /// hit boxes borrow it from there). Empty leaves the receivers' own.
    host::Handle<host::WaypointPath> escapePath;
    /// The bar whose drops play the cry.
    host::Handle<host::Image> healthImage;
    /// The gun's hit box, shared by the kinds.
    host::Handle<host::BoxCollider> hitBox;

    void onCreate() override;
    void onFrame() override;

    static void describe(host::TypeBuilder<AnimalKind>& t);

private:
    void fitBoxes(const AnimalKindEntry& kind);
    void handOutEscapePath();

    int m_chosen = -1;
    float m_lastFill = -1.0f;
};

}  // namespace game

namespace host {

/// {"model": "Shark", "arrowReceiver": "#AnimalDestroy", "speed": 1, "standOff": 2.5,
///  "touchCenter": [0, 0, 0], "touchSize": [1, 1, 3], "hitCenter": [0, 0, 0], "hitSize": [1, 1, 3],
///  "cry": "sounds/bite.wav", "cryPitch": 0.8}; all but "model" may be left out.
template <>
struct FieldCodec<game::AnimalKindEntry> {
    static FieldError read(const nlohmann::json& j, game::AnimalKindEntry& out, const FieldContext& ctx);
};

}  // namespace host
