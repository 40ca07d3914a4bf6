/*
 * Checks the record of eight integer preferences against the key-value store behind it, which
 * lives in an SQLite file. A test builds a Harness first, since the store is reached through its
 * runtime, then acts through Preferences::Instance() and compares what the getters return with
 * what the store holds. Restarting the harness starts a new run over the same data, which shows
 * what was really saved. The last test holds the file locked from a second SQLite connection.
 */
#include "flow/preferences.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "host/prefs/preference_store.h"
#include "support/game_harness.h"

namespace {

using game::Preferences;
using host::testing::Harness;
using Values = std::map<std::string, int>;

// Also the base for expected maps: a first write stores every key, so tests copy this and change
// one entry.
const Values kDefaults = {{"level", 1},   {"levelUnlock", 1},   {"score", 0},        {"rateUs", 1},
                          {"control", 1}, {"swordSelected", 1}, {"sword1Unlock", 0}, {"sword2Unlock", 0}};

// Uses the store's key names, so record and store compare as whole maps and a getter tied to the
// wrong key shows up.
Values properties(const Preferences& p) {
    return {{"level", p.Level()},     {"levelUnlock", p.LevelUnlock()},     {"score", p.Score()},
            {"rateUs", p.RateUs()},   {"control", p.Control()},             {"swordSelected", p.SwordSelected()},
            {"sword1Unlock", p.Sword1Unlock()}, {"sword2Unlock", p.Sword2Unlock()}};
}

Values stored(Harness& h) { return h.runtime().preferences().snapshot(); }

TEST(Preferences, FreshInstallReadsDefaultsAndWritesNothing) {
    Harness h(testsupport::gameOptions());
    EXPECT_EQ(properties(Preferences::Instance()), kDefaults);
    EXPECT_TRUE(stored(h).empty());
}

TEST(Preferences, FirstWriteStoresAllEightKeysAndFlushesThem) {
    Harness h(testsupport::gameOptions());
    Preferences& p = Preferences::Instance();
    // What the main menu does when it first opens.
    p.RateUs(p.RateUs() + 1);

    Values expected = kDefaults;
    expected["rateUs"] = 2;
    EXPECT_EQ(stored(h), expected);
    // Another reader of the file sees it at once: the write survives the game being killed now.
    auto fromDisk = host::openSqlitePreferenceStore(h.dataDir() / "preferences.sqlite");
    // The harness is still running here, so no save made at shutdown can account for these values.
    EXPECT_EQ(fromDisk->snapshot(), expected);
}

TEST(Preferences, EveryPropertyWritesItsOwnKey) {
    using Setter = void (Preferences::*)(int);
    // Getter and setter share a name; the Setter type selects the overload that takes an int.
    const std::pair<const char*, Setter> cases[] = {
        {"level", &Preferences::Level},
        {"levelUnlock", &Preferences::LevelUnlock},
        {"score", &Preferences::Score},
        {"rateUs", &Preferences::RateUs},
        {"control", &Preferences::Control},
        {"swordSelected", &Preferences::SwordSelected},
        {"sword1Unlock", &Preferences::Sword1Unlock},
        {"sword2Unlock", &Preferences::Sword2Unlock},
    };
    for (const auto& [key, set] : cases) {
        SCOPED_TRACE(key);
        // A new harness per case starts from an empty store, so only the key under test may differ
        // from the defaults. 42 equals none of them.
        Harness h(testsupport::gameOptions());
        (Preferences::Instance().*set)(42);
        Values expected = kDefaults;
        expected[key] = 42;
        EXPECT_EQ(stored(h), expected);
        EXPECT_EQ(properties(Preferences::Instance()), expected);
    }
}

TEST(Preferences, ValuesAreStoredUnchecked) {
    Harness h(testsupport::gameOptions());
    for (int level : {0, -3, 11, 1000}) {
        Preferences::Instance().Level(level);
        EXPECT_EQ(Preferences::Instance().Level(), level);
        // The fallback of 1 is none of the four values tried, so a missing key cannot pass for a
        // stored one.
        EXPECT_EQ(h.runtime().preferences().getInt("level", 1), level);
    }
}

TEST(Preferences, ProgressSurvivesARestart) {
    Harness h(testsupport::gameOptions());
    Preferences::Instance().Level(4);
    Preferences::Instance().LevelUnlock(6);
    h.restart();
    EXPECT_EQ(Preferences::Instance().Level(), 4);
    EXPECT_EQ(Preferences::Instance().LevelUnlock(), 6);
}

TEST(Preferences, ANewRunLoadsAFreshRecord) {
    Harness h(testsupport::gameOptions());
    Preferences::Instance().Level(4);
    h.restart();
    // Changed behind the back of the previous run's record: only a fresh load sees it.
    h.runtime().preferences().setInt("level", 9);
    // The first Instance() call of this run must come after setInt: the record loads 9 then, while
    // one kept from the previous run would still say 4.
    EXPECT_EQ(Preferences::Instance().Level(), 9);
}

TEST(Preferences, ResetEmptiesTheWholeStore) {
    Harness h(testsupport::gameOptions());
    host::PreferenceStore& store = h.runtime().preferences();
    // These keys are not part of the record, yet Reset() has to remove them too.
    store.setInt("AnimalID", 2);
    store.setInt("GunID", 3);
    store.setInt("PolicyAgreed", 1);
    Preferences& p = Preferences::Instance();
    p.Level(5);
    p.LevelUnlock(7);
    p.Sword2Unlock(1);

    p.Reset();

    EXPECT_EQ(properties(p), kDefaults);
    EXPECT_TRUE(stored(h).empty());
    h.restart();
    EXPECT_TRUE(stored(h).empty()) << "the deletion was flushed";
    EXPECT_EQ(properties(Preferences::Instance()), kDefaults);
}

}  // namespace

// An older save file that another program holds locked as the game starts cannot be read:
// the run plays on defaults, and once the file opens the saved progress stands and the
// record shows it (a won level 1 must not turn ten unlocked levels into two).
TEST(Preferences, ASaveFileThatOpensLateBringsBackTheSavedProgress) {
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("reefguard-late-open-" + std::to_string(::getpid()));
    // Clears what an earlier process with the same id may have left.
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    const std::string file = (data / "preferences.sqlite").string();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    // With a rollback journal an exclusive transaction also shuts out readers; in WAL mode they
    // would still get through. The row is committed before BEGIN.
    ASSERT_EQ(sqlite3_exec(other,
                           "PRAGMA journal_mode=DELETE;"
                           "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
                           "INSERT INTO prefs VALUES('levelUnlock', 10); BEGIN EXCLUSIVE",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    {
        // The harness lives in this block so that it is gone before the file is read back and its
        // folder removed.
        host::testing::HarnessOptions o = testsupport::gameOptions();
        o.dataDir = data;
        Harness h(o);
        EXPECT_EQ(Preferences::Instance().LevelUnlock(), 1) << "unreadable: the defaults";
        // The file holds levelUnlock but no control, so these two writes test both outcomes: the
        // saved 10 beats 2, and 3 fills the gap.
        Preferences::Instance().LevelUnlock(2);
        Preferences::Instance().Control(3);
        ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        // Waits at least two real seconds in total before giving up, and stops as soon as the
        // saved value shows.
        for (int frame = 0; frame < 200 && Preferences::Instance().LevelUnlock() != 10; ++frame) {
            h.step();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(Preferences::Instance().LevelUnlock(), 10);
        EXPECT_EQ(Preferences::Instance().Control(), 3) << "what the file lacked comes from the run";
        Preferences::Instance().Score(5);  // a later save keeps the restored progress
    }
    sqlite3_stmt* read = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(other, "SELECT value FROM prefs WHERE key = 'levelUnlock'", -1, &read, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(read), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(read, 0), 10);
    // An unfinalized statement would make sqlite3_close fail with SQLITE_BUSY.
    sqlite3_finalize(read);
    sqlite3_close(other);
    std::filesystem::remove_all(data);
}
