#pragma once
// The autoplay bot: before every frame it looks at the game as a player sees it, decides
// (the menus' next tap, the match's steering, aim and shots, or on foot its walk, aim, shots
// and pick-ups) and plays through the named
// inputs and pointer taps only. It keeps the score of the match it plays: time, shots, hits
// (an animal's bar dropping) and the health bars at the end.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bot/foot_pilot.h"
#include "bot/hands.h"
#include "bot/menus.h"
#include "bot/pilot.h"
#include "bot/sight.h"

namespace host {
class Runtime;
}

namespace bot {

enum class Outcome { None, Won, Lost };

struct AutoplayOptions {
    /// Idle watches and keeps the score but touches nothing: the player who does nothing.
    bool idle = false;
    MenuChoices choices;
    PilotOptions pilot;
    FootOptions foot;
    InputNames inputs;
};

/// The score of one match, from its first frame.
struct MatchScore {
    double startedAt = 0.0;
    /// Game seconds from the start to the outcome (or to now while it runs).
    double seconds = 0.0;
    int shots = 0;
    int hits = 0;
    /// The HUD's health bars when the outcome showed (or now).
    std::vector<SeenBar> health;
    Outcome outcome = Outcome::None;
};

class Autoplay {
public:
    explicit Autoplay(AutoplayOptions options = {});

    /// Looks, decides and writes this frame's inputs; call before each frame of `runtime`.
    void beforeFrame(host::Runtime& runtime);
    /// Lets go of every input it holds.
    void stop(host::Runtime& runtime);

    /// The match of the scene on screen, over or not; empty outside a match.
    [[nodiscard]] const std::optional<MatchScore>& match() const { return m_match; }
    /// Matches over so far (won, lost, or left for another scene), in order.
    [[nodiscard]] const std::vector<MatchScore>& finished() const { return m_finished; }
    /// What the hands did, one line each ("tap /Canvas/Consent/Card/Face/Accept", "fire").
    [[nodiscard]] const std::vector<std::string>& actions() const { return m_actions; }
    [[nodiscard]] const Sight& lastSight() const { return m_sight; }
    /// Arrows picked up on foot in the match on screen.
    [[nodiscard]] int arrowsPickedUp() const { return m_foot.pickedUp(); }

private:
    void watch(const Sight& sight);
    void watchPanels(const Sight& sight);
    void watchHits(const Sight& sight);
    void play(const Sight& sight);
    void record(std::string action);

    AutoplayOptions m_options;
    Pilot m_pilot;
    FootPilot m_foot;
    Hands m_hands;
    Sight m_sight;
    std::string m_scene;
    std::optional<MatchScore> m_match;
    std::vector<MatchScore> m_finished;
    std::vector<std::string> m_panels;
    struct BarSeen {
        float fill;
        bool dropping;
    };
    std::map<std::uint64_t, BarSeen> m_health;  // each animal's bar as last seen
    std::map<std::string, double> m_buttonSince;  // when each button came on screen
    double m_lastTap = -1e9;
    std::vector<std::string> m_actions;
};

}  // namespace bot
