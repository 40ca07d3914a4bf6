#pragma once
// The level's briefing: a panel opened on every level start with the briefing text of the
// level being played, closed and reopened by its buttons. Game time runs while it is open.

#include <string>
#include <vector>

#include "host/scene/component.h"
#include "host/scene/handle.h"
#include "host/scene/scene_object.h"
#include "host/ui/text.h"

namespace host {
template <class T>
class TypeBuilder;
}

namespace game {

class MissionUI : public host::Component {
public:
    /// Where the briefing is shown.
    host::Handle<host::Text> txtMission;
    /// The briefing panel.
    host::Handle<host::SceneObject> panelMission;
    /// One briefing per level, in level order: level N uses entry N - 1.
    std::vector<std::string> missions;
    /// What "{animals}" in a briefing says, by the menu's animal choice (see animal_names.h).
    std::vector<std::string> animalNames;

    void onFirstFrame() override;
    void btnCloseBriefing();
    void btnOpenBriefing();

    static void describe(host::TypeBuilder<MissionUI>& t);
};

}  // namespace game
