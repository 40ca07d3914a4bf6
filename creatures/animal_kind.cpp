/*
 * Turns one animal into the chosen species. onCreate resolves the stored choice to an index,
 * switches models and receivers, then fits the boxes, hands out the escape path and sets speed,
 * stand-off and voice from that entry. onFrame watches the health bar and plays the voice when it
 * drops. The codec at the end reads an entry of kinds from JSON.
 */
#include "creatures/animal_kind.h"

#include <algorithm>
#include <string_view>
#include <type_traits>

#include "creatures/animal_destroy.h"
#include "creatures/animal_take_arrow_damage.h"
#include "creatures/pursuit.h"
#include "host/app/runtime.h"
#include "host/audio/audio_source.h"
#include "host/kits/path_follower.h"
#include "host/reflect/type_info.h"
#include "host/util/log.h"

namespace game {

void AnimalKind::describe(host::TypeBuilder<AnimalKind>& t) {
    t.field("kinds", &AnimalKind::kinds);
    t.field("escapePath", &AnimalKind::escapePath);
    t.field("healthImage", &AnimalKind::healthImage);
    t.field("hitBox", &AnimalKind::hitBox);
}

void AnimalKind::onCreate() {
    // Returning here leaves m_chosen at -1, which makes onFrame do nothing, and keeps the indexing
    // below in range.
    if (kinds.empty()) {
        host::log("AnimalKind on " + object().path() + ": no kinds; the animal stays as its template made it");
        return;
    }
    const int id = runtime().preferences().getInt("AnimalID", 0);
    std::size_t index = 0;
    // With three kinds, 2 gives index 1; 0 falls to index 0 silently; 4 or -1 also give index 0,
    // with a log line.
    if (id >= 1 && static_cast<std::size_t>(id) <= kinds.size()) {
        index = static_cast<std::size_t>(id - 1);
    } else if (id != 0) {
        host::log("AnimalKind on " + object().path() + ": no kind for animal " + std::to_string(id) + " (" +
                  std::to_string(kinds.size()) + " kinds); the first is sent");
    }
    m_chosen = static_cast<int>(index);
    const AnimalKindEntry& kind = kinds[index];

    // Everything off first, then the chosen kind's parts on: kinds may share a receiver.
    for (const AnimalKindEntry& other : kinds) {
        // A model shared with the chosen kind is skipped, so it is not switched off and straight
        // on again.
        if (host::SceneObject* model = other.model.get(); model && model != kind.model.get()) model->setActive(false);
        if (host::Component* receiver = other.arrowReceiver.get()) receiver->setEnabled(false);
    }
    if (host::SceneObject* model = kind.model.get()) model->setActive(true);
    if (host::Component* receiver = kind.arrowReceiver.get()) receiver->setEnabled(true);

    fitBoxes(kind);
    handOutEscapePath();
    // The factor scales the speed the follower already has: 4 with a factor of 1.5 becomes 6.
    if (auto* follower = object().getComponent<host::PathFollower>()) follower->changeSpeed(follower->speed * kind.speed);
    if (auto* pursuit = object().getComponent<Pursuit>(); pursuit && kind.standOff > 0.0f) pursuit->standOff = kind.standOff;
    if (!kind.cry.empty()) {
        auto* voice = object().getComponent<host::AudioSource>();
        if (!voice) voice = &object().addComponent<host::AudioSource>();
        voice->clip = kind.cry;
        voice->setPitch(kind.cryPitch);
    }
    if (const host::Image* bar = healthImage.get()) m_lastFill = bar->fillAmount();
}

namespace {

// A box that comes alive later is built from these values; one already in the physics world
// is taken out and put back, so that the world builds it again instead of keeping the old shape.
void fit(host::BoxCollider& box, glm::vec3 center, glm::vec3 size) {
    box.center = center;
    box.size = size;
    // A box that is off is not toggled, since that would switch it on.
    if (box.isActiveAndEnabled()) {
        box.setEnabled(false);
        box.setEnabled(true);
    }
}

}  // namespace

void AnimalKind::fitBoxes(const AnimalKindEntry& kind) {
    if (kind.touchSize != glm::vec3(0.0f)) {
        host::BoxCollider* volume = nullptr;
        // The first trigger box counts as the touch volume; further ones keep their shape.
        for (host::BoxCollider* box : object().getComponents<host::BoxCollider>())
            if (box->isTrigger && !volume) volume = box;
        if (volume) {
            fit(*volume, kind.touchCenter, kind.touchSize);
        } else {
            host::log("AnimalKind on " + object().path() + ": no touch volume (a trigger box) to fit to the model");
        }
    }
    if (kind.hitSize != glm::vec3(0.0f))
        if (host::BoxCollider* box = hitBox.get()) fit(*box, kind.hitCenter, kind.hitSize);
}

void AnimalKind::handOutEscapePath() {
    if (!escapePath) return;
    // Receivers that are switched off get the path too. The two receiver classes each have their
    // own path field, hence the casts; an empty receiver matches neither.
    for (const AnimalKindEntry& kind : kinds) {
        host::Component* receiver = kind.arrowReceiver.get();
        if (auto* arrows = dynamic_cast<AnimalDestroy*>(receiver)) {
            arrows->fishpath = escapePath;
        } else if (auto* hits = dynamic_cast<AnimalTakeArrowDamage*>(receiver)) {
            hits->fishPath = escapePath;
        }
    }
}

void AnimalKind::onFrame() {
    const host::Image* bar = healthImage.get();
    if (!bar || m_chosen < 0) return;
    const float fill = bar->fillAmount();
    // A drop from 1 to 0.7 plays the cry; several hits between two frames play it once.
    if (fill < m_lastFill && !kinds[static_cast<std::size_t>(m_chosen)].cry.empty())
        if (auto* voice = object().getComponent<host::AudioSource>()) voice->play();
    // Updated on rises too, so that a drop after a refill is measured from the refilled level.
    m_lastFill = fill;
}

}  // namespace game

namespace host {

FieldError FieldCodec<game::AnimalKindEntry>::read(const nlohmann::json& j, game::AnimalKindEntry& out,
                                               const FieldContext& ctx) {
    if (!j.is_object()) return "expected {\"model\", \"arrowReceiver\", \"speed\", ...}, got " + detail::shown(j);
    if (!j.contains("model")) return std::string("a kind needs its \"model\"");

    // Fields are read into a local entry that is moved to out at the very end, so a failed read
    // leaves out untouched.
    game::AnimalKindEntry kind;
    FieldError error;
    std::vector<std::string_view> known;
    const auto field = [&](const char* key, auto& into) {
        using T = std::remove_reference_t<decltype(into)>;
        // Noted before the early return, so that known holds every accepted key, even one that is
        // absent and keeps its default. After a first error nothing more is read, and that error
        // is the one reported.
        known.push_back(key);
        if (error || !j.contains(key)) return;
        if (auto e = FieldCodec<T>::read(j[key], into, ctx)) error = std::string(key) + ": " + *e;
    };
    field("model", kind.model);
    field("arrowReceiver", kind.arrowReceiver);
    field("speed", kind.speed);
    field("standOff", kind.standOff);
    field("touchCenter", kind.touchCenter);
    field("touchSize", kind.touchSize);
    field("hitCenter", kind.hitCenter);
    field("hitSize", kind.hitSize);
    field("cry", kind.cry);
    field("cryPitch", kind.cryPitch);
    if (error) return error;
    // A misspelt key such as "standoff" is refused here instead of silently leaving the default.
    for (const auto& [key, value] : j.items())
        if (std::find(known.begin(), known.end(), key) == known.end()) return "unknown key \"" + key + "\"";
    out = std::move(kind);
    return {};
}

}  // namespace host
