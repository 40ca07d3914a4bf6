// The shipped match scene end to end: a level's animals removed, the match won, progress
// saved in the SQLite file and read back by the next run.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>

#include "creatures/bow_script.h"
#include "flow/preferences.h"
#include "host/testing/harness.h"
#include "support/game_harness.h"

namespace {

using host::SceneObject;
using host::testing::Harness;

// Reads a stored number straight from the database file, without going through Preferences. It
// gives -1 when the file can't be opened, the query can't be prepared or the key has no row, so a
// failure can't pass for a real level.
int storedInFile(const std::filesystem::path& file, const char* key) {
    sqlite3* db = nullptr;
    int value = -1;
    // Read-only without the create flag: a missing file makes the open fail instead of leaving a
    // new empty database behind.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?", -1, &st, nullptr) == SQLITE_OK) {
            // Parameters count from 1, while the result columns below count from 0. SQLITE_STATIC
            // means SQLite keeps the pointer without copying, so `key` must stay valid until the
            // statement is finalized.
            sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC);
            if (sqlite3_step(st) == SQLITE_ROW) value = sqlite3_column_int(st, 0);
        }
        // Must come before the close, which refuses a connection that still has open statements.
        // After a failed prepare `st` is null, and finalizing null does nothing.
        sqlite3_finalize(st);
    }
    // Runs after a failed open too, because SQLite usually hands back a handle even then and it
    // has to be released.
    sqlite3_close(db);
    return value;
}

TEST(GamePlayScene, RemovingALevelsAnimalsWinsAndUnlocksTheNextLevelForGood) {
    Harness h(testsupport::gameOptions(/*projectContent=*/true));
    // Both values are set before the scene loads, so the match opens on level 4. The win should
    // then raise the unlocked level to 5 and leave the chosen level at 4.
    game::Preferences::Instance().Level(4);
    game::Preferences::Instance().LevelUnlock(4);
    ASSERT_TRUE(h.loadScene("GamePlay"));
    EXPECT_TRUE(h.logged("level 4"));
    SceneObject* level = h.runtime().find("/Levels/Level 4");
    ASSERT_NE(level, nullptr);
    EXPECT_TRUE(level->activeSelf());
    EXPECT_FALSE(h.runtime().find("/Levels/Level 3")->activeSelf());

    SceneObject* animals = level->findChild("Animals");
    // The removal loop below uses a fixed 3, so a different number of animals must end the test
    // here.
    ASSERT_EQ(animals->childCount(), 3u);
    for (std::size_t i = 0; i < 3; ++i) h.runtime().remove(*animals->child(i));
    h.step();
    EXPECT_EQ(animals->childCount(), 0u);

    // The two waits put the checks at about 1.9 s and 2.1 s, one on either side of the watcher's 2
    // s delay.
    h.stepSeconds(1.9);
    EXPECT_FALSE(h.logged("Level Complete")) << "the watcher waits 2 s";
    h.stepSeconds(0.2);
    EXPECT_TRUE(h.logged("Level Complete Fun"));
    EXPECT_TRUE(h.logged("Level Complete"));
    EXPECT_TRUE(h.runtime().find("/Canvas/LevelComplete")->activeSelf());
    EXPECT_FALSE(h.runtime().find("/GameplaySound")->activeSelf());
    EXPECT_EQ(game::Preferences::Instance().LevelUnlock(), 5);

    // The checks below come after the restart, so the value must have survived it: first it is
    // read from the file by SQL, then through Preferences as a new run would.
    h.restart();
    EXPECT_EQ(storedInFile(h.dataDir() / "preferences.sqlite", "levelUnlock"), 5);
    EXPECT_EQ(game::Preferences::Instance().LevelUnlock(), 5) << "the next run reads the raised value";
    EXPECT_EQ(game::Preferences::Instance().Level(), 4);
}

TEST(GamePlayScene, EveryShippedLevelLoadsWithItsAnimals) {
    for (int level = 1; level <= 10; ++level) {
        // A new harness for each level keeps log lines and scene state from one level out of the
        // checks on the next.
        Harness h(testsupport::gameOptions(/*projectContent=*/true));
        game::Preferences::Instance().Level(level);
        ASSERT_TRUE(h.loadScene("GamePlay")) << (h.log().empty() ? "" : h.log().front());
        const std::string path = "/Levels/Level " + std::to_string(level);
        EXPECT_TRUE(h.runtime().find(path)->activeSelf()) << path;
        EXPECT_GE(h.runtime().find(path + "/Animals")->childCount(), 3u) << path;
        EXPECT_TRUE(h.logged("level " + std::to_string(level)));
        h.stepSeconds(1.0);
        EXPECT_FALSE(h.logged("Game Over Fun")) << "nothing ends a match in its first second, level " << level;
    }
}

TEST(GamePlayScene, SharksThatEatTheSchoolOfLevelTwoLoseTheMatch) {
    Harness h(testsupport::gameOptions(/*projectContent=*/true));
    game::Preferences::Instance().Level(2);
    ASSERT_TRUE(h.loadScene("GamePlay"));
    SceneObject* school = h.runtime().find("/Levels/Level 2/Fishes");
    // Without this check a school that was empty from the start would also satisfy the count of 0
    // below.
    ASSERT_EQ(school->childCount(), 5u);
    h.stepSeconds(60.0);
    EXPECT_EQ(school->childCount(), 0u);
    // Exactly one: the loss must not be announced again during the rest of the 60 seconds.
    EXPECT_EQ(h.loggedCount("Game Over Fun"), 1);
    EXPECT_TRUE(h.runtime().find("/Canvas/GameOver")->activeSelf());
}

TEST(GamePlayScene, TheFireButtonAndItsShortcutShootTheBow) {
    Harness h(testsupport::gameOptions(/*projectContent=*/true));
    game::Preferences::Instance().Level(1);
    ASSERT_TRUE(h.loadScene("GamePlay"));
    h.step();
    const int before = h.runtime().findComponent<game::BowScript>()->arrowCount;
    h.runtime().input().setButton("Fire1", true);  // the desktop shortcut of the fire button
    h.stepSeconds(0.2);
    h.runtime().input().setButton("Fire1", false);
    h.step();
    // The button is held for 0.2 s, over several frames, and then released. The count must drop by
    // exactly one, so neither the hold nor the release may add a second shot.
    EXPECT_EQ(h.runtime().findComponent<game::BowScript>()->arrowCount, before - 1);
    EXPECT_NE(h.runtime().findWithTag("arrow"), nullptr) << "an arrow is in flight";
}

struct GameRun {
    // Stays -1 if the process can't be started. Otherwise it holds the raw result of pclose, which
    // on POSIX is a wait status and not the exit code: exit code 1 reads as 256. Compare it only
    // with zero.
    int status = -1;
    std::vector<std::string> lines;
};

// Runs the built game binary with `args` and collects what it prints.
GameRun runGame(const std::vector<std::string>& args) {
    std::string command = REEFGUARD_BINARY;
    for (const std::string& a : args) {
        // Single quotes keep an argument with spaces, such as a directory path, in one piece when
        // the shell splits the command.
        command += " '";
        command += a;
        command += "'";
    }
    // popen passes on only standard output, so error output is merged into it for log lines on
    // either stream to be collected.
    command += " 2>&1";
    GameRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) {
        std::string line = buffer;
        // The last line may end without a newline, so it is checked before being cut. `has`
        // compares whole lines and would miss one that kept its newline.
        if (!line.empty() && line.back() == '\n') line.pop_back();
        run.lines.push_back(line);
    }
    run.status = pclose(pipe);
    return run;
}

bool has(const GameRun& run, const std::string& line) {
    return std::find(run.lines.begin(), run.lines.end(), line) != run.lines.end();
}

TEST(HeadlessRun, LoadsTheSceneRunsItsFramesAndPrintsTheLog) {
    Harness h(testsupport::gameOptions(/*projectContent=*/true));
    game::Preferences::Instance().Level(4);
    const GameRun run =
        runGame({"--headless", "--scene", "GamePlay", "--frames", "10", "--data-dir", h.dataDir().string()});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(has(run, "level 4"));
}

TEST(HeadlessRun, AnUnknownSceneFailsWithALogLine) {
    Harness h(testsupport::gameOptions(/*projectContent=*/true));
    const GameRun run =
        runGame({"--headless", "--scene", "Atlantis", "--frames", "3", "--data-dir", (h.dataDir() / "other").string()});
    EXPECT_NE(run.status, 0);
    // A game that never started would also give a nonzero status, so this line proves that it ran
    // and rejected the scene name.
    EXPECT_TRUE(has(run, "Scene \"Atlantis\" is not in the scene list; nothing loaded"));
}

}  // namespace
