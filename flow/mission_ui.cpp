/*
 * Opens the briefing panel on the component's first frame and fills it with the text for the level
 * stored in Preferences. The two button methods later hide and reopen the same panel without
 * touching the text, which is chosen once.
 */
#include "flow/mission_ui.h"

#include <string>

#include "core/panels.h"
#include "flow/animal_names.h"
#include "flow/preferences.h"
#include "host/app/runtime.h"
#include "host/reflect/type_info.h"
#include "host/util/log.h"

namespace game {

void MissionUI::describe(host::TypeBuilder<MissionUI>& t) {
    t.field("txtMission", &MissionUI::txtMission);
    t.field("panelMission", &MissionUI::panelMission);
    t.field("missions", &MissionUI::missions);
    t.field("animalNames", &MissionUI::animalNames);
    t.operation("btnCloseBriefing", &MissionUI::btnCloseBriefing);
    t.operation("btnOpenBriefing", &MissionUI::btnOpenBriefing);
}

void MissionUI::onFirstFrame() {
    show(panelMission);
    const int level = Preferences::Instance().Level();
    // The scene data should hold a briefing for every level; a missing one leaves the text as it is.
    if (level < 1 || level > static_cast<int>(missions.size())) {
        host::log("MissionUI: no briefing for level " + std::to_string(level));
        return;
    }
    // Level 1 reads entry 0 and level 3 entry 2; the range check above keeps the index inside the
    // vector. An AnimalID never stored counts as 0.
    if (host::Text* text = txtMission.get())
        text->setText(withChosenAnimals(missions[static_cast<std::size_t>(level - 1)], animalNames,
                                        runtime().preferences().getInt("AnimalID", 0)));
}

void MissionUI::btnCloseBriefing() { hide(panelMission); }

void MissionUI::btnOpenBriefing() { show(panelMission); }

}  // namespace game
