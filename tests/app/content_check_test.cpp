// The content checker: the shipped content passes it from the command line, and a small
// match and menu, clean as written, get exactly the one line that each fault calls for.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/content_check.h"
#include "host/app/command_line.h"
#include "support/run_game.h"

namespace {

namespace fs = std::filesystem;

// Two levels, their starts, views and briefings, the match's panels, a bow placing a dart
// that names the player, and a menu whose grid offers both levels.
const char* const kMatch = R"({ "objects": [
  { "name": "GameManager", "components": [{ "type": "GameManager", "pnGamePlay": "/Canvas/Play", "pnPause": "/Canvas/Pause",
      "pnGameOver": "/Canvas/Lost", "pnLevelComplete": "/Canvas/Won", "pnGameComplete": "/Canvas/Done", "pnPleaseWait": "/Canvas/Wait" }] },
  { "name": "LevelManager", "components": [{ "type": "LevelManager", "Levels": ["/Levels/One", "/Levels/Two"], "Player": "/Player",
      "respawnPlayer": true, "playerSpawns": ["/Starts/A", "/Starts/B"] }] },
  { "name": "Player", "components": [{ "type": "BowScript", "arrowTemplate": "templates/dart.json" },
      { "type": "AudioSource", "clip": "sounds/hit.wav" }] },
  { "name": "Starts", "children": [{ "name": "A" }, { "name": "B" }] },
  { "name": "Levels", "children": [
      { "name": "One", "active": false, "children": [{ "name": "View" }] },
      { "name": "Two", "active": false, "children": [{ "name": "View" }] } ] },
  { "name": "Camera", "components": [{ "type": "FollowCamera", "target": "/Player", "cameraSwitchView": ["/Levels/One/View", "/Levels/Two/View"] }] },
  { "name": "Canvas", "children": [
      { "use": "templates/panel.json", "name": "Play" },
      { "use": "templates/panel.json", "name": "Pause" },
      { "use": "templates/panel.json", "name": "Lost" },
      { "use": "templates/panel.json", "name": "Won" },
      { "use": "templates/panel.json", "name": "Done" },
      { "name": "Wait", "active": false, "components": [{ "type": "Text", "text": "Please wait" }] },
      { "name": "Briefing", "components": [{ "type": "MissionUI", "panelMission": "Card", "missions": ["Go.", "Go on."] }],
        "children": [{ "use": "templates/panel.json", "name": "Card" }] } ] }
] })";

// Six panels of the match are built from this template. It starts inactive, has an Image so there
// is something to see on it, and holds a button bound to btn_resume, which is its way out. A
// change that drops either of these would add problems to the clean match and so to the cases
// below.
const char* const kPanel =
    R"({ "name": "Panel", "active": false, "components": [{ "type": "Image", "color": [0, 0, 0, 0.8] }],
  "children": [{ "name": "Close", "components": [{ "type": "Button", "onClick": [{ "target": "/GameManager#GameManager", "call": "btn_resume" }] }] }] })";

// The arrowRotation path exists in the match but not in the menu. The dart is therefore clean when
// the bow places it and faulty when something in the menu names it, and one of the cases below
// relies on that.
const char* const kDart =
    R"({ "name": "Dart", "components": [{ "type": "ArrowScript", "arrowRotation": "/Player", "soundHit": "sounds/hit.wav" }] })";

// The target ".." climbs from a button to Grid, which holds the LevelSelection. The args count
// levels from 1, while the items of "levels" count from 0, so the button at item 1 has to pass 2.
// Back is the third child, which is why expected lines speak of /objects/0/children/2; adding a
// child before it would change them.
const char* const kMenu = R"({ "objects": [
  { "name": "Grid", "components": [{ "type": "LevelSelection", "levelsScene": "Match", "levels": ["One#Button", "Two#Button"] }],
    "children": [
      { "name": "One", "components": [{ "type": "Button", "onClick": [{ "target": "..#LevelSelection", "call": "btnSelectLevel", "arg": 1 }] }] },
      { "name": "Two", "components": [{ "type": "Button", "onClick": [{ "target": "..#LevelSelection", "call": "btnSelectLevel", "arg": 2 }] }] },
      { "name": "Back", "components": [{ "type": "Button", "onClick": [{ "target": "..#LevelSelection", "call": "btn_back" }] }] } ] }
] })";

// A name here stands for scenes/<name>.json, so a name added without its file is a fault of the
// list itself.
const char* const kList = R"({ "scenes": ["Menu", "Match"] })";

// A complete content folder on disk that is clean when built and deleted when the object goes. It
// cannot be copied, because two owners would delete the same folder.
class Fixture {
public:
    // The process id keeps test programs running side by side out of each other's folder, and the
    // counter does the same for fixtures within one process. The counter goes up before it is
    // used, so the first folder ends in "-1".
    Fixture()
        : m_dir(fs::temp_directory_path() /
                ("reefguard-content-check-" + std::to_string(::getpid()) + "-" + std::to_string(++s_count))) {
        fs::create_directories(m_dir / "sounds");
        // Only the config comes from the shipped content; scenes, templates and the sound are
        // written here. The copy makes the config folder but not its parents, so the folder of the
        // fixture must exist first, which the line above sees to.
        fs::copy(fs::path(REEFGUARD_SOURCE_CONTENT_DIR) / "config", m_dir / "config", fs::copy_options::recursive);
        write("scenes/list.json", kList);
        write("scenes/Match.json", kMatch);
        write("scenes/Menu.json", kMenu);
        write("templates/panel.json", kPanel);
        write("templates/dart.json", kDart);
        write("templates/loose.json", R"({ "name": "Loose" })");  // named by nothing, sound on its own
        write("sounds/hit.wav", "");                              // only its being there is checked
    }
    ~Fixture() {
        std::error_code ec;
        // The overload with an error code ignores a failed removal. The other one would throw, and
        // an exception leaving a destructor ends the whole test program.
        fs::remove_all(m_dir, ec);
    }
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;

    // Makes the folders on the way and replaces a file that is already there, which edit() relies
    // on.
    void write(const std::string& relative, const std::string& text) {
        fs::create_directories((m_dir / relative).parent_path());
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the checker reads a whole file.
        std::ofstream(m_dir / relative) << text;
    }
    /// Replaces the one place `from` stands in `relative`; false when it is not there once.
    bool edit(const std::string& relative, const std::string& from, const std::string& to) {
        std::stringstream text;
        text << std::ifstream(m_dir / relative).rdbuf();
        std::string s = text.str();
        const auto at = s.find(from);
        // The second search starts one character further on, so overlapping matches count as well.
        // Asking for { "name": "View" } in the match, for example, finds two places and gives
        // false, with the file left as it was. A case can therefore never break a different spot
        // than the one it means.
        if (at == std::string::npos || s.find(from, at + 1) != std::string::npos) return false;
        write(relative, s.replace(at, from.size(), to));
        return true;
    }
    const fs::path& dir() const { return m_dir; }

private:
    // Shared by the fixtures of one process. A plain int is enough, as the tests here run one
    // after another.
    static inline int s_count = 0;
    fs::path m_dir;
};

// A loader error names line and column after the file; the rest of its line is what counts.
std::vector<std::string> withoutPlaces(const std::vector<std::string>& lines) {
    // Turns "scenes/Match.json:12:5: /Player: ..." into "scenes/Match.json: /Player: ...", so that
    // adding a line to the JSON above does not upset the expected texts. The pattern is tied to
    // the start of the line and to a name without colon or space, so numbers further on stay, and
    // a line that has no place passes through unchanged.
    std::vector<std::string> out;
    for (const std::string& line : lines)
        out.push_back(std::regex_replace(line, std::regex("^([^: ]+):[0-9]+:[0-9]+: "), "$1: "));
    return out;
}

// The untouched fixture is checked first: only if it is clean does a line in a later case come
// from that case's one edit. The whole list of problems is compared each time, so a second line
// caused by the same edit fails just as a missing one does.
TEST(ContentCheck, EachFaultInASmallMatchGivesItsOneLine) {
    {
        Fixture clean;
        const app::ContentReport report = app::checkContent(clean.dir());
        // Comparing with an empty list, rather than asking whether it is empty, prints the
        // unexpected problems when this fails.
        EXPECT_EQ(report.problems, std::vector<std::string>{});
        // The three templates are the panel, the dart and loose.json, so a template that nothing
        // names is counted too.
        EXPECT_EQ(report.summary(), "content check: 2 scenes, 3 templates, no problems");
    }
    // One edit to one file and the single line it must give.
    struct Case {
        const char* file;
        const char* from;  // empty: `to` is a new file's text
        // An empty text here removes `from`, as the last case does with pnGameComplete.
        const char* to;
        // Written without line and column, since withoutPlaces() has taken them off before the
        // comparison.
        const char* line;
    };
    // Each `from` carries enough of its surroundings to occur once: "sounds/hit.wav" is looked for
    // together with "clip", for instance. Items are counted from 0 and levels from 1, so an active
    // second level is reported as item 1. The panel cases use what the match already has:
    // /Canvas/Wait shows a text but has no button, which is accepted for pnPleaseWait and refused
    // for pnPause, and /Starts has neither picture nor text, so it shows nothing.
    const Case cases[] = {
        // The loader's own refusals.
        {"scenes/Match.json", R"("/Starts/B")", R"("/Starts/C")",
         R"(scenes/Match.json: /LevelManager: LevelManager.playerSpawns: item 1: no object at "/Starts/C")"},
        {"scenes/Match.json", R"("use": "templates/panel.json", "name": "Won")",
         R"("use": "templates/pane.json", "name": "Won")",
         R"(scenes/Match.json: /Canvas/Won: use: templates/pane.json: cannot be read)"},
        {"scenes/Menu.json", R"("levels": ["One#Button")", R"("levels": ["One#Image")",
         R"(scenes/Menu.json: /Grid: LevelSelection.levels: item 0: no Image on "One")"},
        // Button calls, files named by fields, templates placed by fields.
        {"scenes/Menu.json", R"("call": "btn_back")", R"("call": "btnBack")",
         R"(scenes/Menu.json: /Grid/Back: Button.onClick: item 0: no operation "btnBack" on LevelSelection (/Grid))"},
        {"scenes/Menu.json", R"("target": "..#LevelSelection", "call": "btn_back")", R"("call": "btn_back")",
         R"(scenes/Menu.json: /Grid/Back: Button.onClick: item 0: "btn_back" has no target)"},
        {"scenes/Match.json", R"("clip": "sounds/hit.wav")", R"("clip": "sounds/miss.wav")",
         R"(scenes/Match.json: /Player: AudioSource.clip: no file "sounds/miss.wav" in the content folder)"},
        {"scenes/Match.json", R"("clip": "sounds/hit.wav")", R"("clip": "../sounds/hit.wav")",
         R"(scenes/Match.json: /Player: AudioSource.clip: "../sounds/hit.wav" is refused: ".." leaves the content folder)"},
        {"templates/dart.json", R"("/Player")", R"("/Archer")",
         R"(templates/dart.json: /Dart: ArrowScript.arrowRotation: no object at "/Archer" (placed in Match by scenes/Match.json: /Player: BowScript.arrowTemplate))"},
        // Texts inside records the checker cannot read by field, such as a binding's argument.
        {"scenes/Menu.json", R"("call": "btn_back")", R"("call": "btn_back", "arg": "sounds/gone.wav")",
         R"(scenes/Menu.json: /objects/0/children/2/components/0/onClick/0/arg: no file "sounds/gone.wav" in the content folder)"},
        {"scenes/Menu.json", R"("call": "btn_back")", R"("call": "btn_back", "arg": "templates/dart.json")",
         R"(templates/dart.json: /Dart: ArrowScript.arrowRotation: no object at "/Player" (placed in Menu, named in scenes/Menu.json at /objects/0/children/2/components/0/onClick/0/arg))"},
        {"templates/spare.json", "",
         R"({ "name": "Spare", "components": [{ "type": "FollowCamera", "target": "/Player" }] })",
         R"(templates/spare.json: /Spare: FollowCamera.target: no object at "/Player" (built on its own: no scene names it))"},
        {"scenes/list.json", R"("Match")", R"("Match", "Harbour")",
         R"(scenes/list.json: "Harbour": no file scenes/Harbour.json)"},
        // One entry per level.
        {"scenes/Match.json", R"(["/Starts/A", "/Starts/B"])", R"(["/Starts/A"])",
         "scenes/Match.json: /LevelManager: LevelManager.playerSpawns: 1 entry for the 2 levels of the level list"},
        {"scenes/Match.json", R"(["Go.", "Go on."])", R"(["Go.", "Go on.", "And on."])",
         "scenes/Match.json: /Canvas/Briefing: MissionUI.missions: 3 entries for the 2 levels of the level list"},
        {"scenes/Match.json", R"(["/Levels/One/View", "/Levels/Two/View"])", R"(["/Levels/One/View"])",
         "scenes/Match.json: /Camera: FollowCamera.cameraSwitchView: no view inside level 2 (/Levels/Two)"},
        {"scenes/Match.json", R"({ "name": "Two", "active": false,)", R"({ "name": "Two",)",
         "scenes/Match.json: /LevelManager: LevelManager.Levels: item 1: /Levels/Two is active from the start, so it "
         "plays beside the chosen level"},
        {"scenes/Menu.json", R"(["One#Button", "Two#Button"])", R"(["One#Button"])",
         "scenes/Menu.json: /Grid: LevelSelection.levels: 1 button for the 2 levels of Match"},
        {"scenes/Menu.json", R"("btnSelectLevel", "arg": 2)", R"("btnSelectLevel", "arg": 1)",
         "scenes/Menu.json: /Grid: LevelSelection.levels: item 1: the button does not select level 2"},
        {"scenes/Menu.json", R"("levelsScene": "Match")", R"("levelsScene": "Harbour")",
         R"(scenes/Menu.json: /Grid: LevelSelection.levelsScene: no built scene "Harbour" with a LevelManager to count the levels of)"},
        // The panels of the match.
        {"scenes/Match.json", R"("pnPause": "/Canvas/Pause")", R"("pnPause": "/Canvas/Wait")",
         "scenes/Match.json: /GameManager: GameManager.pnPause: no way out of /Canvas/Wait: no button there is bound "
         "to anything"},
        {"scenes/Match.json", R"("pnPleaseWait": "/Canvas/Wait")", R"("pnPleaseWait": "/Starts")",
         "scenes/Match.json: /GameManager: GameManager.pnPleaseWait: nothing to see on /Starts"},
        {"scenes/Match.json", R"("pnGameComplete": "/Canvas/Done", )", "",
         "scenes/Match.json: /GameManager: GameManager.pnGameComplete: not set, so the match shows nothing there"},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so that edits do not add up.
        Fixture broken;
        if (*c.from) {
            // A text that is missing or stands twice stops the test here, because a check of
            // unbroken content would say nothing about the fault. The comparison below only
            // records a failure, so one wrong case does not hide those after it.
            ASSERT_TRUE(broken.edit(c.file, c.from, c.to)) << c.file << " has no single " << c.from;
        } else {
            // The path for a file the fixture does not have: templates/spare.json is named by no
            // scene and is therefore built on its own.
            broken.write(c.file, c.to);
        }
        EXPECT_EQ(withoutPlaces(app::checkContent(broken.dir()).problems), std::vector<std::string>{c.line}) << c.to;
    }
}

// Goes through the game's own options, output and exit status, which the direct calls to
// checkContent() above leave out.
testsupport::GameRun checkFromCommandLine(const fs::path& content) {
    return testsupport::runGame({"--check-content", "--content-dir", content.string()});
}

// parse() gives nothing back when it accepts the arguments and a value when it refuses them.
// Asking for the check and for autoplay together has to be refused, since the check plays no game.
TEST(ContentCheck, TheOptionAsksForTheCheckAndPlaysNothing) {
    host::CommandLine options;
    EXPECT_EQ(host::CommandLine::parse({"--check-content", "--content-dir", "x"}, options), std::nullopt);
    EXPECT_TRUE(options.checkContent);
    // A second object, so that nothing set by the first parse can affect this one.
    host::CommandLine playing;
    EXPECT_NE(host::CommandLine::parse({"--check-content", "--autoplay"}, playing), std::nullopt);
}

// The numbers of scenes and templates are left open, so content can grow without a change here.
// The pattern has to match the whole line, not just part of it.
TEST(ContentCheck, ShippedContentPassesFromTheCommandLine) {
    const testsupport::GameRun run = checkFromCommandLine(REEFGUARD_SOURCE_CONTENT_DIR);
    // Clean content prints the summary and nothing else. This has to stop the test when it fails,
    // because the first line is read below.
    ASSERT_EQ(run.lines.size(), 1u) << ::testing::PrintToString(run.lines);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(
        std::regex_match(run.lines[0], std::regex("content check: [0-9]+ scenes, [0-9]+ templates, no problems")))
        << run.lines[0];
}

// The problem comes first and the summary last, with "problem" in the singular for one. The lines
// are compared exactly as printed, because this fault is reported without line and column.
TEST(ContentCheck, AProblemFromTheCommandLineIsOneLineAndStatusOne) {
    Fixture broken;
    ASSERT_TRUE(broken.edit("scenes/Menu.json", R"("call": "btn_back")", R"("call": "btnBack")"));
    const testsupport::GameRun run = checkFromCommandLine(broken.dir());
    EXPECT_EQ(run.status, 1);
    // The extra parentheses around the list keep the macro from taking its commas as separators
    // between arguments.
    EXPECT_EQ(
        run.lines,
        (std::vector<std::string>{
            R"(scenes/Menu.json: /Grid/Back: Button.onClick: item 0: no operation "btnBack" on LevelSelection (/Grid))",
            "content check: 2 scenes, 3 templates, 1 problem"}));
}

}  // namespace
