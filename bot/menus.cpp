#include "bot/menus.h"

#include <initializer_list>

namespace bot {

std::optional<Tap> nextTap(const Sight& sight, const MenuChoices& choices) {
    // In order: what stands in the way first, then the way forward. An outcome panel is read
    // for a while before it is left.
    struct Rule {
        const char* operation;
        float dwell;
    };
    for (const Rule& rule : std::initializer_list<Rule>{{"OnClickContinueButton", 0.3f},
                                                        {"btnCloseBriefing", 0.5f},
                                                        {"btn_rate_Later", 0.3f},
                                                        {"btn_Exit_No", 0.3f},
                                                        {"btn_help_Back", 0.3f},
                                                        {"btn_resume", 0.3f},
                                                        {"btn_Next", 1.5f},
                                                        {"btn_Replay", 1.5f}})
        if (const SeenButton* b = sight.button(rule.operation)) return Tap{b, rule.dwell};

    // The level grid: the highest level that opens.
    const SeenButton* level = nullptr;
    for (const SeenButton& b : sight.buttons)
        if (b.bindsTo("btnSelectLevel") && b.arg && (!level || *b.arg > *level->arg)) level = &b;
    if (level) return Tap{level, 0.3f};

    if (const SeenButton* b = sight.button("animalslections", choices.animal)) return Tap{b, 0.3f};
    const SeenButton* weapon = choices.weapon == 0 ? sight.button("btnBarrow") : sight.button("btnGun", choices.weapon);
    if (weapon) return Tap{weapon, 0.3f};
    if (const SeenButton* b = sight.button("btn_Play")) return Tap{b, 0.3f};
    return std::nullopt;
}

}  // namespace bot
