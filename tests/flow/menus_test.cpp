// The main menu's panels and buttons, the level grid's locks, and the weapon and animal
// chosen there as the game-play scene shows them.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "ads/ad_manager.h"
#include "flow/level_selection.h"
#include "flow/main_menu_ui.h"
#include "flow/preferences.h"
#include "host/audio/audio_source.h"
#include "host/ui/button.h"
#include "host/ui/image.h"
#include "support/game_harness.h"

namespace {

using game::Preferences;
using host::SceneObject;
using host::testing::Harness;
using Names = std::vector<std::string>;

// shownPanels() reports in this order, so expected lists have to follow it too: MainMenu comes
// before Exit.
const Names kPanels = {"MainMenu", "Help", "Exit", "Rate", "Weapons", "Animals", "Levels"};

// Takes the 0-based button index, so button 0 (level 1) gets ui/lock0.png.
std::string lockPicture(int i) { return "ui/lock" + std::to_string(i) + ".png"; }

// What varies in the scene data. Setting lockPictures below buttons leaves the last buttons
// without a picture of their own, and shown decides whether the grid is active as soon as the
// scene loads.
struct Grid {
    int buttons = 12;
    bool multipleLocks = false;
    int lockPictures = 12;
    bool shown = false;
};

// The main menu as the scene data builds it: the panels, two weapon buttons bound with and
// without a number, the level grid with a lock on every button, and the menu component.
std::string menuScene(const Grid& g) {
    // The three lists grow separately because they land in different places of the JSON: the
    // button objects as children of Levels, and the references and pictures as fields of its
    // LevelSelection. Each item but the first brings its own leading comma, so a count of zero
    // still gives valid JSON.
    std::string buttons, refs, pictures;
    for (int i = 0; i < g.buttons; ++i) {
        const std::string n = std::to_string(i + 1);
        buttons += std::string(i ? "," : "") + R"({"name":"L)" + n +
                   R"(","components":[{"type":"Button","onClick":[{"target":"/Canvas/Levels#LevelSelection",)" +
                   R"("call":"btnSelectLevel","arg":)" + n + R"(}]}],)" +
                   R"("children":[{"name":"lock","components":[{"type":"Image","picture":"ui/open.png"}]}]})";
        refs += std::string(i ? "," : "") + "\"/Canvas/Levels/L" + n + "#Button\"";
    }
    for (int i = 0; i < g.lockPictures; ++i) pictures += std::string(i ? "," : "") + "\"" + lockPicture(i) + "\"";
    // The Gun3 button passes 3 to its call while the Bow button passes nothing, which is the
    // difference the GunSelect test relies on. Paths such as /Canvas/Levels/L1#Button name an
    // object and then a component on it, so renaming an object here means changing the references
    // and the fixture's accessors as well.
    return R"({"objects":[
        {"name":"Canvas","children":[
            {"name":"MainMenu"},
            {"name":"Help","active":false},
            {"name":"Exit","active":false},
            {"name":"Rate"},
            {"name":"Weapons","active":false,"children":[
                {"name":"Gun3","components":[{"type":"Button",
                    "onClick":[{"target":"/Menu#MainMenuUI","call":"btnGun","arg":3}]}]},
                {"name":"Bow","components":[{"type":"Button",
                    "onClick":[{"target":"/Menu#MainMenuUI","call":"btnBarrow"}]}]}]},
            {"name":"Animals","active":false},
            {"name":"Levels","active":)" +
           std::string(g.shown ? "true" : "false") + R"(,
             "components":[{"type":"LevelSelection","levels":[)" +
           refs + R"(],"lockSprite":"ui/lock.png","multipleLocks":)" + (g.multipleLocks ? "true" : "false") +
           R"(,"multipleLockSprite":[)" + pictures + R"(],
                "levelSelection":"/Canvas/Levels","animalSelectioon":"/Canvas/Animals"}],
             "children":[)" +
           buttons + R"(]}]},
        {"name":"Menu","components":[{"type":"MainMenuUI","BtnClickClip":"sounds/click.wav",
            "MainMenu":"/Canvas/MainMenu","helpScreen":"/Canvas/Help","exit_Panel":"/Canvas/Exit",
            "rate_Us_Panel":"/Canvas/Rate","weaponSlection":"/Canvas/Weapons","animalSelection":"/Canvas/Animals",
            "panelLevel":"/Canvas/Levels"}]}
    ]})";
}

// The menu scene loaded in a fresh install (or with `unlocked` saved first), optionally with
// the run's ad manager kept across loads.
struct Menu {
    // The order matters: the scenes are written and the unlocked level saved before open(),
    // because the menu and the grid read them while loading. Without a value for unlocked the key
    // stays unwritten, which is a different case from a saved 0.
    explicit Menu(Grid g = {}, bool withAds = false, std::optional<int> unlocked = {})
        : h(testsupport::gameOptions()) {
        h.writeContent("scenes/MainMenu.json", menuScene(g));
        h.writeContent("scenes/LoadingScene.json", R"({"objects":[]})");
        if (unlocked) Preferences::Instance().LevelUnlock(*unlocked);
        if (withAds) {
            h.runtime().createObject("Ads").addComponent<game::AdManager>([](game::AdManager& m) {
                m.bannerID = "banner";
                m.moreFun = "https://example.com/more";
            });
            // Gives the ad manager its first frame and then drops the calls recorded so far, so
            // later counts cover only what the menu itself asks for.
            h.step();
            h.ads().clearCalls();
        }
        open();
    }

    // Used for the first load and for every return to the menu. A failed load is reported with the
    // last log line as the reason, but the test goes on.
    void open() {
        if (!h.loadScene("MainMenu")) ADD_FAILURE() << (h.log().empty() ? "" : h.log().back());
    }

    // Dereferences the lookup without a check, so the path has to exist in the loaded scene. The
    // reference belongs to that scene, so fetch it again after another open().
    SceneObject& at(const std::string& path) { return *h.runtime().find(path); }
    game::MainMenuUI& ui() { return *at("/Menu").getComponent<game::MainMenuUI>(); }
    game::LevelSelection& grid() { return *at("/Canvas/Levels").getComponent<game::LevelSelection>(); }
    host::Button& button(const std::string& path) { return *at(path).getComponent<host::Button>(); }
    // Takes a 0-based index while the objects are named from 1: level(3) is L4, the button that
    // selects level 4.
    host::Button& level(int i) { return button("/Canvas/Levels/L" + std::to_string(i + 1)); }
    SceneObject& lock(int i) { return at("/Canvas/Levels/L" + std::to_string(i + 1) + "/lock"); }
    // Returns -1 when the menu object has no audio source, which keeps that case apart from a
    // source that has played nothing.
    int clicks() {
        const auto* source = at("/Menu").getComponent<host::AudioSource>();
        return source ? source->playCount() : -1;
    }

    // Reads each panel's own active flag, in the order of kPanels.
    [[nodiscard]] Names shownPanels() {
        Names out;
        for (const std::string& p : kPanels)
            if (at("/Canvas/" + p).activeSelf()) out.push_back(p);
        return out;
    }
    // Sets every panel one way or the other, so a test does not depend on which panels the scene
    // data or the menu's start left active.
    void showOnly(const Names& panels) {
        for (const std::string& p : kPanels)
            at("/Canvas/" + p).setActive(std::find(panels.begin(), panels.end(), p) != panels.end());
    }

    // The fallback of -1 makes a key that was never written differ from the values the tests
    // expect.
    int stored(const std::string& key, int fallback = -1) { return h.runtime().preferences().getInt(key, fallback); }
    std::string activeScene() { return h.runtime().activeScene()->name(); }

    Harness h;
};

// The fixture's constructor has already opened the menu once, so m.open() is the second opening.
// The expected counter goes up by one per opening: 3 after two, and 4 after the third.
TEST(MainMenuUI, EveryOpeningRestartsTimeAndSoundRaisesRateUsAndShowsTheBanner) {
    Menu m({}, /*withAds=*/true);
    host::Runtime& rt = m.h.runtime();
    // What a won match leaves behind when its main-menu button is pressed from the pause panel.
    rt.clock().setTimeScale(0.0f);
    // Time scale and global pause are set by hand here, and both outlive a scene load, so it is up
    // to the menu to reset them when it opens.
    rt.audio().setGlobalPause(true);
    m.open();
    EXPECT_EQ(rt.clock().timeScale(), 1.0f);
    EXPECT_FALSE(rt.audio().globalPause());
    EXPECT_FALSE(m.at("/Canvas/Rate").activeSelf());
    EXPECT_EQ(m.stored("rateUs"), 3) << "two openings of a fresh install";
    // One call from the constructor's opening and one from m.open(); the calls made while the ad
    // manager started were cleared.
    EXPECT_EQ(m.h.ads().count("showBanner", "banner"), 2);

    // The request is repeated each frame, yet the splash may appear only once over the ten frames.
    m.h.step(10);
    EXPECT_GE(m.h.splash().calls(), 10) << "asked every frame";
    EXPECT_EQ(m.h.splash().shown(), 1);

    m.h.restart();
    m.open();
    EXPECT_EQ(m.stored("rateUs"), 4) << "saved across runs";
}

// Each row puts up the panels in before, calls one operation by name, and compares the panels, the
// click sound and the quit flag. The exit panel lies over the main menu, so its rows list both.
// btnBarrow is the one row that switches panels without a click.
TEST(MainMenuUI, ButtonsSwitchPanelsAndClick) {
    struct Case {
        const char* op;
        host::Value arg;
        // Selects the component that receives the call: the LevelSelection on the grid when true,
        // otherwise the MainMenuUI.
        bool onGrid;
        Names before, after;
        bool click;
        bool quits;
    };
    const Case cases[] = {
        {"btn_Play", {}, false, {"MainMenu"}, {"Weapons"}, true, false},
        {"btn_help", {}, false, {"MainMenu"}, {"Help"}, true, false},
        {"btn_help_Back", {}, false, {"Help"}, {"MainMenu"}, true, false},
        {"btn_More_Fun", {}, false, {"MainMenu"}, {"MainMenu"}, true, false},
        {"btn_rate_Now", {}, false, {"Rate"}, {"MainMenu"}, true, false},
        {"btn_rate_Later", {}, false, {"Rate"}, {"MainMenu"}, true, false},
        {"btn_RemoveAds", {}, false, {"MainMenu"}, {"MainMenu"}, true, false},
        {"btn_Exit", {}, false, {"MainMenu"}, {"MainMenu", "Exit"}, true, false},
        {"btn_Exit_Yes", {}, false, {"MainMenu", "Exit"}, {"MainMenu", "Exit"}, true, true},
        {"btn_Exit_No", {}, false, {"MainMenu", "Exit"}, {"MainMenu"}, true, false},
        {"btnGun", 2, false, {"Weapons"}, {"Animals"}, true, false},
        {"btnBarrow", {}, false, {"Weapons"}, {"Animals"}, false, false},
        {"btnWeaponback", {}, false, {"Weapons"}, {"MainMenu"}, true, false},
        {"animalslections", 1, false, {"Animals"}, {"Levels"}, true, false},
        {"animalselectionback", {}, false, {"Animals"}, {"Weapons"}, true, false},
        {"btn_back", {}, true, {"Levels"}, {"Animals"}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        // A new menu per row keeps the play count at zero and the quit flag clear, so one row
        // cannot affect the next.
        Menu m;
        m.h.step();  // the click's sound source has had its first frame
        m.showOnly(c.before);
        // The cast gives both branches of the conditional a common type; the two component classes
        // are otherwise unrelated as operands.
        host::Component& target = c.onGrid ? static_cast<host::Component&>(m.grid()) : m.ui();
        ASSERT_TRUE(m.h.runtime().call(target, c.op, c.arg));
        EXPECT_EQ(m.shownPanels(), c.after);
        EXPECT_EQ(m.clicks(), c.click ? 1 : 0);
        if (c.click) {
            EXPECT_EQ(m.at("/Menu").getComponent<host::AudioSource>()->clip, "sounds/click.wav");
        }
        EXPECT_EQ(m.h.runtime().quitRequested(), c.quits);
    }
}

// Each button is tried with and without an ad manager in the scene. Without one nothing opens, and
// the call still has to return normally.
TEST(MainMenuUI, LinkButtonsOpenThroughTheAdManagerWhenThereIsOne) {
    struct Case {
        const char* op;
        bool withAds;
        bool opens;
    };
    for (const Case c : {Case{"btn_More_Fun", true, true}, Case{"btn_More_Fun", false, false},
                         Case{"btn_rate_Now", true, true}, Case{"btn_rate_Now", false, false}}) {
        SCOPED_TRACE(std::string(c.op) + (c.withAds ? " with" : " without") + " an ad manager");
        Menu m({}, c.withAds);
        m.h.runtime().call(m.ui(), c.op);
        const host::Settings& s = m.h.runtime().settings();
        // The more-fun address is the one the fixture gave the ad manager, while the rating
        // address is put together from the runtime's settings.
        const std::string address = std::string(c.op) == "btn_More_Fun"
                                        ? "https://example.com/more"
                                        : s.storeAddress + "/store/apps/details?id=" + s.applicationId;
        EXPECT_EQ(m.h.opener().opened(), c.opens ? Names{address} : Names{});
    }
}

// The grid is active from the start here, so its locks are already drawn when the load returns and
// no step is needed before the checks.
TEST(LevelSelection, LocksFollowTheHighestUnlockedLevel) {
    struct Case {
        const char* what;
        std::optional<int> unlocked;
        bool multipleLocks;
        int lockPictures;
        int open;  // buttons 0 .. open - 1 are open
    };
    // An unlocked value of 5 opens buttons 0 to 4. 20 is more than the twelve buttons and opens
    // them all, 0 opens none, and a key never written opens the first alone.
    const Case cases[] = {
        {"fresh install", std::nullopt, false, 12, 1},
        {"level 5 unlocked, one lock per level", 5, true, 12, 5},
        {"more unlocked than there are buttons", 20, false, 12, 12},
        {"too few lock pictures", 5, true, 8, 5},
        {"nothing unlocked", 0, false, 12, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Menu m({.multipleLocks = c.multipleLocks, .lockPictures = c.lockPictures, .shown = true}, false, c.unlocked);
        for (int i = 0; i < 12; ++i) {
            SCOPED_TRACE("button " + std::to_string(i));
            const bool open = i < c.open;
            EXPECT_EQ(m.level(i).interactable, open);
            EXPECT_EQ(m.lock(i).activeSelf(), !open);
            // With 8 pictures and 5 levels open, buttons 5 to 7 show their own picture, and 8 to
            // 11 fall back to the common one.
            const bool ownPicture = c.multipleLocks && i < c.lockPictures;
            // An open button's lock is hidden and keeps the picture from the scene data, which
            // shows that open buttons are left unpainted.
            const std::string picture = open ? "ui/open.png" : ownPicture ? lockPicture(i) : "ui/lock.png";
            EXPECT_EQ(m.lock(i).getComponent<host::Image>()->picture, picture);
            // The fallback is logged only for a locked button that wanted its own picture. Open
            // buttons and grids with a single common lock must stay silent, so the expected result
            // is compared both ways.
            const bool fellBack = !open && c.multipleLocks && !ownPicture;
            EXPECT_EQ(m.h.logged("LevelSelection: no lock picture for level button " + std::to_string(i) + " (" +
                                 std::to_string(c.lockPictures) + " listed); the common lock is shown"),
                      fellBack);
        }
    }
}

// Three buttons, each in a different state: the first is not set, the second is complete, and the
// third has a child named padlock where lock is expected. One bad entry must not stop the ones
// after it.
TEST(LevelSelection, UnsetButtonsAndMissingLocksAreLoggedAndSkipped) {
    Harness h(testsupport::gameOptions());
    h.writeContent("scenes/MainMenu.json", R"({"objects":[{"name":"Levels","components":[{"type":"LevelSelection",
        "levels":["", "/Levels/L2#Button", "/Levels/L3#Button"],"lockSprite":"ui/lock.png"}],
        "children":[
            {"name":"L2","components":[{"type":"Button"}],"children":[{"name":"lock","components":[{"type":"Image"}]}]},
            {"name":"L3","components":[{"type":"Button"}],"children":[{"name":"padlock"}]}]}]})");
    ASSERT_TRUE(h.loadScene("MainMenu"));
    EXPECT_TRUE(h.logged("LevelSelection: level button 0 is not set; skipped"));
    EXPECT_TRUE(h.logged("LevelSelection: level button 2 has no \"lock\" child with an Image"));
    EXPECT_FALSE(h.runtime().find("/Levels/L2")->getComponent<host::Button>()->interactable);
    EXPECT_EQ(h.runtime().find("/Levels/L2/lock")->getComponent<host::Image>()->picture, "ui/lock.png");
    // Nothing was unlocked beforehand, so this button is locked. It has to be disabled even though
    // there is no lock image to show on it.
    EXPECT_FALSE(h.runtime().find("/Levels/L3")->getComponent<host::Button>()->interactable);
}

// Walks the whole route from Play to the loading screen, using real button clicks where the scene
// binds them and calls by name elsewhere.
TEST(LevelSelection, TheWayToALevelSavesItBeforeTheLoadingScreen) {
    Menu m({}, false, /*unlocked=*/5);
    // Gives the click's sound source its first frame before the first click is counted.
    m.h.step();
    m.h.runtime().call(m.ui(), "btn_Play");
    m.button("/Canvas/Weapons/Gun3").click();
    m.h.runtime().call(m.ui(), "animalslections", 2);
    // Level 6 is locked, but the grid was activated only by the call above and has not had a frame
    // yet, so its button still has its initial state. The next step draws the locks.
    EXPECT_TRUE(m.level(5).interactable) << "the locks are drawn once the grid shows";
    m.h.step();
    EXPECT_FALSE(m.level(5).interactable);
    EXPECT_TRUE(m.level(3).interactable);

    // Index 3 is level 4, which is within the five unlocked.
    m.level(3).click();
    // The value is read both from the raw key and through Preferences, so the two have to agree
    // before the next scene is loaded.
    EXPECT_EQ(m.stored("level"), 4);
    EXPECT_EQ(Preferences::Instance().Level(), 4);
    EXPECT_EQ(m.stored("GunID"), 3);
    EXPECT_EQ(m.stored("AnimalID"), 2);
    EXPECT_EQ(m.activeScene(), "MainMenu") << "the loading screen comes in at the next frame";
    EXPECT_TRUE(m.h.runtime().busyIndicator().running());
    EXPECT_EQ(m.h.runtime().busyIndicator().style(), host::BusyIndicator::Style::Large);
    EXPECT_EQ(m.clicks(), 4) << "play, gun, animal, level";
    m.h.step();
    EXPECT_EQ(m.activeScene(), "LoadingScene");
}

// The game-play side: one child per gun and per animal, all hidden.
constexpr const char* kGamePlay = R"({"objects":[
    {"name":"Guns","components":[{"type":"GunSelect"}],"children":[
        {"name":"Gun1","active":false},{"name":"Gun2","active":false},
        {"name":"Gun3","active":false},{"name":"Gun4","active":false}]},
    {"name":"Animals","components":[{"type":"AnimalSelect","Wait":1.5}],"children":[
        {"name":"Shark","active":false},{"name":"Orca","active":false},{"name":"Croc","active":false}]}
]})";

// Lists the active children in child order, by name. The parent has to exist in the current scene.
Names shownChildren(Harness& h, const std::string& parent) {
    Names out;
    for (const auto& child : h.runtime().find(parent)->children())
        if (child->activeSelf()) out.push_back(child->name());
    return out;
}

// Picks gun 3, goes back, and picks the bow. The bow's button carries no number and leaves GunID
// alone, so the game-play scene still shows Gun3.
TEST(GunSelect, TheBowOnALaterVisitKeepsTheGunChosenBefore) {
    Menu m;
    m.h.writeContent("scenes/GamePlay.json", kGamePlay);
    m.h.step();
    m.showOnly({"Weapons"});
    m.button("/Canvas/Weapons/Gun3").click();
    m.h.runtime().call(m.ui(), "animalselectionback");
    m.button("/Canvas/Weapons/Bow").click();
    EXPECT_EQ(m.stored("GunID"), 3);
    EXPECT_EQ(m.shownPanels(), Names{"Animals"});

    ASSERT_TRUE(m.h.loadScene("GamePlay"));
    EXPECT_EQ(shownChildren(m.h, "/Guns"), Names{"Gun3"});
}

TEST(GunSelect, ShowsTheSavedGunOnCreation) {
    struct Case {
        std::optional<int> gunId;
        Names shown;
        bool logs;
    };
    // Guns are numbered from 1, so 4 is the last of the four children. 5 and -2 match no child and
    // are logged, while a key that was never written shows nothing and logs nothing.
    const Case cases[] = {
        {std::nullopt, {}, false},
        {1, {"Gun1"}, false},
        {4, {"Gun4"}, false},
        {5, {}, true},
        {-2, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("GunID " + (c.gunId ? std::to_string(*c.gunId) : std::string("never written")));
        Harness h(testsupport::gameOptions());
        h.writeContent("scenes/GamePlay.json", kGamePlay);
        // Has to come before the load, because the gun is chosen during it: the checks follow
        // without a single step.
        if (c.gunId) h.runtime().preferences().setInt("GunID", *c.gunId);
        ASSERT_TRUE(h.loadScene("GamePlay"));
        EXPECT_EQ(shownChildren(h, "/Guns"), c.shown);
        const std::string line = "GunSelect: no child for gun " + (c.gunId ? std::to_string(*c.gunId) : "") +
                                 " on /Guns (4 children); no gun shown";
        EXPECT_EQ(h.logged(line), c.logs);
    }
}

TEST(AnimalSelect, ShowsTheSavedAnimalAfterItsWait) {
    struct Case {
        std::optional<int> animalId;
        Names shown;
    };
    // Animals are numbered from 1, so 2 is Orca. 7 goes past the three children and shows nothing,
    // just like a key that was never written.
    for (const Case& c : {Case{2, {"Orca"}}, Case{std::nullopt, {}}, Case{7, {}}}) {
        SCOPED_TRACE("AnimalID " + (c.animalId ? std::to_string(*c.animalId) : std::string("never written")));
        Harness h(testsupport::gameOptions());
        h.writeContent("scenes/GamePlay.json", kGamePlay);
        if (c.animalId) h.runtime().preferences().setInt("AnimalID", *c.animalId);
        ASSERT_TRUE(h.loadScene("GamePlay"));
        // The scene sets a Wait of 1.5 seconds. At 1.4 nothing may be visible; another 0.1 reaches
        // the limit, and the extra frame keeps rounding at the boundary from deciding the result.
        h.stepSeconds(1.4);
        EXPECT_EQ(shownChildren(h, "/Animals"), Names{});
        h.stepSeconds(0.1);
        h.step();
        EXPECT_EQ(shownChildren(h, "/Animals"), c.shown);
    }
}

}  // namespace
