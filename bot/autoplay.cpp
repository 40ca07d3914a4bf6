/*
 * Takes one Sight snapshot per frame, brings the score up to date from it and only then chooses a
 * move, because play drives the boat or the walker only while m_match is open without an outcome.
 * A match opens once a player and a view are seen, and is filed in m_finished once, on an outcome
 * panel or on a change of scene. Moves go by priority: an ad, a menu tap, then the match. Panels,
 * bars and buttons kept from the last frame are what new ones are compared with.
 */
#include "bot/autoplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "host/app/runtime.h"
#include "host/util/log.h"

namespace bot {

namespace {

// The panels that end a match, by the names the scene data gives them.
constexpr std::string_view kWonPanels[] = {"LevelComplete", "GameComplete"};
constexpr std::string_view kLostPanel = "GameOver";
// Real seconds between two taps, as a quick player manages.
constexpr double kTapGap = 0.4;

std::string percent(float fraction) { return std::to_string(static_cast<int>(std::lround(fraction * 100.0f))) + "%"; }

std::string describe(const MatchScore& m) {
    std::string text = (m.outcome == Outcome::Won ? "won" : m.outcome == Outcome::Lost ? "lost" : "still playing");
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f", m.seconds);
    text += std::string(" after ") + seconds + " s: " + std::to_string(m.shots) + " shots, " + std::to_string(m.hits) +
            " hits";
    for (const SeenBar& bar : m.health) text += ", " + bar.name + " " + percent(bar.fill);
    return text;
}

}  // namespace

// The members read m_options, not the parameter, which has been moved from by then; this relies on
// m_options being declared first in the class.
Autoplay::Autoplay(AutoplayOptions options)
    : m_options(std::move(options)), m_pilot(m_options.pilot), m_foot(m_options.foot), m_hands(m_options.inputs) {}

void Autoplay::record(std::string action) {
    host::log("autoplay: " + action);
    m_actions.push_back(std::move(action));
}

void Autoplay::beforeFrame(host::Runtime& runtime) {
    m_sight = look(runtime);
    watch(m_sight);
    if (m_options.idle) return;
    play(m_sight);
    m_hands.apply(runtime.input());
}

void Autoplay::stop(host::Runtime& runtime) {
    if (!m_options.idle) m_hands.letGo(runtime.input());
}

// ---- keeping the score ----

void Autoplay::watch(const Sight& sight) {
    // What the last frames left behind belongs to the old scene, so it is dropped and both pilots
    // start afresh. A match still at None is filed here as unfinished; one with an outcome was
    // already filed by watchPanels, and the test keeps it from being counted twice.
    if (sight.scene != m_scene) {
        m_scene = sight.scene;
        m_panels.clear();
        m_health.clear();
        m_buttonSince.clear();
        m_pilot.reset();
        m_foot.reset();
        if (m_match && m_match->outcome == Outcome::None) m_finished.push_back(*m_match);
        m_match.reset();
        host::log("autoplay: on " + (sight.scene.empty() ? std::string("no scene") : sight.scene));
    }
    // A match is a scene with the player's vessel under the camera.
    if (!m_match && sight.player && sight.view) {
        m_match = MatchScore{};
        m_match->startedAt = sight.gameTime;
    }
    watchPanels(sight);
    if (!m_match) return;
    if (m_match->outcome == Outcome::None) {
        m_match->seconds = sight.gameTime - m_match->startedAt;
        // The HUD goes when an outcome panel comes: the bars keep their last look.
        if (!sight.bars.empty()) m_match->health = sight.bars;
    }
    // Runs after watchPanels, so a bar that drops in the very frame the outcome shows no longer
    // counts as a hit.
    watchHits(sight);
}

void Autoplay::watchPanels(const Sight& sight) {
    // A panel coming on screen, with what it says and the buttons it offers.
    for (const std::string& panel : sight.panels) {
        if (std::find(m_panels.begin(), m_panels.end(), panel) != m_panels.end()) continue;
        const std::string under = "/" + panel + "/";
        std::string says, buttons;
        // A text whose path begins with a button's path is that button's label; it is listed with
        // the buttons, not with what the panel says.
        const auto onButton = [&](const SeenText& t) {
            return std::any_of(sight.buttons.begin(), sight.buttons.end(),
                               [&](const SeenButton& b) { return t.path.rfind(b.path, 0) == 0; });
        };
        for (const SeenText& t : sight.texts)
            if (t.path.find(under) != std::string::npos && !onButton(t)) says += (says.empty() ? "" : " | ") + t.text;
        for (const SeenButton& b : sight.buttons)
            if (b.path.find(under) != std::string::npos)
                buttons += (buttons.empty() ? "" : ", ") + (b.label.empty() ? b.path : b.label);
        host::log("autoplay: panel " + panel + " on screen" + (says.empty() ? "" : ": " + says) +
                  (buttons.empty() ? "" : " (buttons: " + buttons + ")"));
    }
    m_panels = sight.panels;

    if (!m_match || m_match->outcome != Outcome::None) return;
    // Won panels are tested first, so if a won and a lost panel show together the match counts as
    // won.
    for (std::string_view won : kWonPanels)
        if (sight.panelShown(won)) m_match->outcome = Outcome::Won;
    if (m_match->outcome == Outcome::None && sight.panelShown(kLostPanel)) m_match->outcome = Outcome::Lost;
    if (m_match->outcome == Outcome::None) return;
    // The outcome is set by now, so watch will skip its own update; time and bars must be final
    // before the copy goes into m_finished.
    m_match->seconds = sight.gameTime - m_match->startedAt;
    if (!sight.bars.empty()) m_match->health = sight.bars;
    m_finished.push_back(*m_match);
    host::log("autoplay: match " + describe(*m_match));
}

// A hit is an animal's bar dropping; a bar that drops over several frames is one hit.
void Autoplay::watchHits(const Sight& sight) {
    std::map<std::uint64_t, BarSeen> now;
    for (const SeenAnimal& a : sight.animals) {
        const auto before = m_health.find(a.id);
        // Only the first frame of a fall counts: fills of 1.0, 0.9, 0.8, 0.8, 0.7 make two hits,
        // since the level frame ends the first drop. An animal not seen last frame has nothing to
        // compare with and only sets its starting fill.
        const bool dropping = before != m_health.end() && a.health < before->second.fill;
        if (dropping && !before->second.dropping && m_match->outcome == Outcome::None) ++m_match->hits;
        now[a.id] = BarSeen{a.health, dropping};
    }
    m_health = std::move(now);
}

// ---- playing ----

void Autoplay::play(const Sight& sight) {
    // A full-screen ad first: its close box, once it has one.
    if (sight.adShown) {
        m_hands.rest();
        if (sight.adClose && sight.realTime - m_lastTap >= kTapGap && m_hands.tap(*sight.adClose)) {
            m_lastTap = sight.realTime;
            record("tap the ad's close box");
        }
        return;
    }

    // Buttons: how long each has been on screen.
    std::map<std::string, double> since;
    // The map is rebuilt from the buttons in sight, so one that goes away and comes back starts
    // its time again.
    for (const SeenButton& b : sight.buttons) {
        const auto it = m_buttonSince.find(b.path);
        since[b.path] = it != m_buttonSince.end() ? it->second : sight.realTime;
    }
    m_buttonSince = std::move(since);

    if (const auto next = nextTap(sight, m_options.choices)) {
        m_hands.rest();
        const SeenButton& b = *next->button;
        // The button must have been on screen for its dwell time. Until then the hands rest, and
        // the return below keeps the match from being played while a tap is pending.
        const bool read = sight.realTime - m_buttonSince[b.path] >= next->dwell;
        if (read && sight.realTime - m_lastTap >= kTapGap && m_hands.tap(b.centre())) {
            m_lastTap = sight.realTime;
            const std::string bound = b.calls.empty() ? std::string() : " (" + b.calls.front() + ")";
            record("tap " + b.path + bound);
        }
        return;
    }

    if (!m_match || m_match->outcome != Outcome::None) {
        m_hands.rest();
        return;
    }
    if (m_hands.drive(sight.onFoot ? m_foot.decide(sight) : m_pilot.decide(sight))) {
        ++m_match->shots;
        // Shots in a row leave a single "fire" line in the actions, while the shot count above
        // takes in each one.
        if (m_actions.empty() || m_actions.back() != "fire") m_actions.push_back("fire");
    }
}

}  // namespace bot
