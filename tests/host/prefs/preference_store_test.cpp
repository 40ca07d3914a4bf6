#include "host/prefs/preference_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <random>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Values = std::map<std::string, int>;

std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Runs raw SQL on the file the way another process (or a damaged install) would.
void rawSql(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// The first column of the first row, as text.
std::string rawQueryText(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_stmt* query = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_prepare_v2(db, sql, -1, &query, nullptr);
    std::string result;
    if (sqlite3_step(query) == SQLITE_ROW) result = reinterpret_cast<const char*>(sqlite3_column_text(query, 0));
    sqlite3_finalize(query);
    sqlite3_close(db);
    return result;
}

int rawQueryInt(const fs::path& file, const char* sql) { return std::atoi(rawQueryText(file, sql).c_str()); }

// Every row of the file as another program reads it, without the store.
Values rawRows(const fs::path& file) {
    sqlite3* db = nullptr;
    sqlite3_stmt* query = nullptr;
    Values rows;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &query, nullptr);
    while (sqlite3_step(query) == SQLITE_ROW) {
        rows[reinterpret_cast<const char*>(sqlite3_column_text(query, 0))] = sqlite3_column_int(query, 1);
    }
    sqlite3_finalize(query);
    sqlite3_close(db);
    return rows;
}

// A second connection that keeps the file locked for as long as it lives (or until it
// runs a COMMIT).
class LockHolder {
public:
    LockHolder(const fs::path& file, const char* sql) {
        sqlite3_open(file.c_str(), &m_db);
        m_ok = run(sql);
    }
    ~LockHolder() {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(m_db);
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;
    bool ok() const { return m_ok; }
    bool run(const char* sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

private:
    sqlite3* m_db = nullptr;
    bool m_ok = false;
};

// Collects what the store logs. With no runtime running, log lines go to standard error.
class StderrCapture {
public:
    StderrCapture() : m_file(std::tmpfile()), m_saved(dup(STDERR_FILENO)) {
        std::fflush(stderr);
        dup2(fileno(m_file), STDERR_FILENO);
    }
    ~StderrCapture() { restore(); }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    std::string text() {
        restore();
        std::rewind(m_file);
        std::string all;
        for (int c; (c = std::fgetc(m_file)) != EOF;) all.push_back(static_cast<char>(c));
        return all;
    }

private:
    void restore() {
        if (m_saved < 0) return;
        std::fflush(stderr);
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
        m_saved = -1;
    }

    std::FILE* m_file;
    int m_saved;
};

// Runs `body` in a child process that must end by killing itself; returns how it ended.
int runKilledChild(const std::function<void()>& body) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        body();
        raise(SIGKILL);
        _exit(99);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

bool killedBySigkill(int status) { return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL; }

// The game's frame loop as far as the store sees it: update() about every 10 ms.
class Frames {
public:
    explicit Frames(host::PreferenceStore& store) : m_store(store) {}

    // Runs frames until `done` holds or `seconds` of real time pass; false on the timeout.
    bool runUntil(const std::function<bool()>& done, double seconds) {
        const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (Clock::now() > deadline) return false;
            const auto start = Clock::now();
            m_store.update();
            m_longestMs = std::max(m_longestMs, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            usleep(10000);
        }
        return true;
    }
    void runFor(double seconds) {
        (void)runUntil([] { return false; }, seconds);
    }
    /// The longest single update() so far: a frame's share of the store's work.
    double longestMs() const { return m_longestMs; }

private:
    using Clock = std::chrono::steady_clock;
    host::PreferenceStore& m_store;
    double m_longestMs = 0.0;
};

constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

fs::path companion(const fs::path& file, const char* suffix) { return fs::path(file) += suffix; }

class PreferenceStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("reefguard-prefs-") + std::to_string(getpid()) + "-" +
                           test->test_suite_name() + "-" + test->name();
        for (char& c : name) {
            if (c == '/') c = '_';
        }
        m_dir = fs::temp_directory_path() / name;
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }

    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }

    fs::path file() const { return m_dir / "prefs.db"; }

    Values reopened() const { return host::openSqlitePreferenceStore(file())->snapshot(); }

    void seed(const Values& values) const {
        auto store = host::openSqlitePreferenceStore(file());
        for (const auto& [key, value] : values) store->setInt(key, value);
        ASSERT_TRUE(store->flush());
    }

    // The files moved aside, without the companions that went along with them.
    std::vector<fs::path> asideFiles() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(m_dir)) {
            const std::string name = entry.path().filename().string();
            const bool companionOfOne = std::any_of(std::begin(kCompanions), std::end(kCompanions), [&](const char* c) {
                return name.size() > std::strlen(c) && name.compare(name.size() - std::strlen(c), std::string::npos, c) == 0;
            });
            if (name.rfind("prefs.db.corrupt-", 0) == 0 && !companionOfOne) found.push_back(entry.path());
        }
        return found;
    }

    fs::path m_dir;
};

TEST_F(PreferenceStoreTest, ReadsFallbackUntilWrittenAndSeesOwnWrites) {
    auto store = host::openSqlitePreferenceStore(file());
    EXPECT_EQ(store->getInt("volume", 7), 7);
    EXPECT_FALSE(store->hasKey("volume"));

    store->setInt("volume", 3);
    store->setInt("volume", 4);
    store->setInt("zero", 0);
    EXPECT_EQ(store->getInt("volume", 7), 4);
    EXPECT_TRUE(store->hasKey("zero"));
    EXPECT_EQ(store->getInt("zero", 9), 0);
    EXPECT_EQ(store->snapshot(), (Values{{"volume", 4}, {"zero", 0}}));
}

TEST_F(PreferenceStoreTest, WritesReachTheFileOnlyOnFlush) {
    auto store = host::openSqlitePreferenceStore(file());
    store->setInt("level", 12);
    EXPECT_EQ(reopened(), Values{});

    ASSERT_TRUE(store->flush());
    EXPECT_EQ(reopened(), (Values{{"level", 12}}));

    // Edge values and awkward keys survive the round trip unchanged.
    const Values awkward{{"level", INT_MIN},
                         {"best'; DROP TABLE prefs; --", INT_MAX},
                         {"", -1},
                         {std::string("slot\0two", 8), 2},
                         {"\xC3\xA9toile", 3}};
    for (const auto& [key, value] : awkward) store->setInt(key, value);
    ASSERT_TRUE(store->flush());
    EXPECT_EQ(reopened(), awkward);
}

TEST_F(PreferenceStoreTest, ClosingFlushesAndCreatesMissingFolders) {
    const fs::path nested = m_dir / "saves" / "slot1" / "prefs.db";
    {
        auto store = host::openSqlitePreferenceStore(nested);
        store->setInt("consent", 1);
    }
    EXPECT_EQ(host::openSqlitePreferenceStore(nested)->snapshot(), (Values{{"consent", 1}}));
}

TEST_F(PreferenceStoreTest, DeleteAllIsDurableOnlyAfterFlush) {
    seed({{"a", 1}, {"b", 2}});
    auto store = host::openSqlitePreferenceStore(file());
    store->deleteAll();
    EXPECT_FALSE(store->hasKey("a"));
    EXPECT_EQ(store->snapshot(), Values{});
    EXPECT_EQ(reopened(), (Values{{"a", 1}, {"b", 2}}));

    store->setInt("c", 3);
    ASSERT_TRUE(store->flush());
    EXPECT_EQ(reopened(), (Values{{"c", 3}}));

    store->deleteAll();
    ASSERT_TRUE(store->flush());
    EXPECT_EQ(reopened(), Values{});
}

// The save lives only in the -wal when the process dies, so this also catches a store that
// treats the -wal left by a killed run as stale.
TEST_F(PreferenceStoreTest, FlushedValuesSurviveAKilledProcess) {
    seed({{"a", 1}, {"gone", 5}});
    const int status = runKilledChild([&] {
        auto store = host::openSqlitePreferenceStore(file());
        store->setInt("a", 2);
        store->setInt("b", 3);
        if (!store->flush()) _exit(1);
        raise(SIGKILL);
    });
    ASSERT_TRUE(killedBySigkill(status)) << status;
    ASSERT_TRUE(fs::exists(companion(file(), "-wal")));
    const fs::path alone = m_dir / "alone.db";
    fs::copy_file(file(), alone);
    ASSERT_EQ(rawRows(alone), (Values{{"a", 1}, {"gone", 5}})) << "the save was not in the -wal only";

    StderrCapture log;
    EXPECT_EQ(reopened(), (Values{{"a", 2}, {"b", 3}, {"gone", 5}}));
    EXPECT_EQ(log.text(), "");
}

// A file from before the write-ahead log switches over and keeps its rows; from then on a
// save only appends to the -wal, the one file it syncs.
TEST_F(PreferenceStoreTest, SavesGoToTheWriteAheadLog) {
    rawSql(file(), "PRAGMA journal_mode=DELETE; CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
                   "INSERT INTO prefs VALUES('level', 3)");
    auto store = host::openSqlitePreferenceStore(file());
    EXPECT_EQ(store->snapshot(), (Values{{"level", 3}}));
    EXPECT_EQ(rawQueryText(file(), "PRAGMA journal_mode"), "wal");

    const std::string bytesBefore = readBytes(file());
    store->setInt("level", 4);
    ASSERT_TRUE(store->flush());
    EXPECT_TRUE(readBytes(file()) == bytesBefore) << "the save wrote into the file itself";
    EXPECT_GT(fs::file_size(companion(file(), "-wal")), 0u);
    EXPECT_EQ(rawRows(file()), (Values{{"level", 4}}));

    // Closed by its last connection, the file is a single file again.
    store.reset();
    EXPECT_FALSE(fs::exists(companion(file(), "-wal")));
    EXPECT_FALSE(fs::exists(companion(file(), "-shm")));
    EXPECT_EQ(rawRows(file()), (Values{{"level", 4}}));
}

TEST_F(PreferenceStoreTest, KillDuringAnotherWritersTransactionKeepsThePreviousStateWhole) {
    Values before;
    for (int i = 0; i < 50; ++i) before["level." + std::to_string(i)] = i;
    seed(before);
    const auto pageSize = static_cast<std::uintmax_t>(rawQueryInt(file(), "PRAGMA page_size"));

    const int status = runKilledChild([&] {
        sqlite3* db = nullptr;
        if (sqlite3_open(file().c_str(), &db) != SQLITE_OK) _exit(1);
        // A tiny cache makes SQLite write changed pages into the -wal before COMMIT, so the
        // kill leaves uncommitted pages behind.
        sqlite3_exec(db, "PRAGMA cache_size=10", nullptr, nullptr, nullptr);
        if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) _exit(2);
        sqlite3_exec(db, "UPDATE prefs SET value = -1; DELETE FROM prefs WHERE key LIKE 'level.1%'", nullptr,
                     nullptr, nullptr);
        const std::string padding(300, 'x');
        for (int i = 0; i < 2000; ++i) {
            const std::string sql =
                "INSERT INTO prefs(key, value) VALUES('junk." + std::to_string(i) + padding + "', 0)";
            sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
        }
    });
    ASSERT_TRUE(killedBySigkill(status)) << status;
    // Make sure the kill really left pages to ignore, or this test proves nothing.
    ASSERT_GT(fs::file_size(companion(file(), "-wal")), 50 * pageSize);

    StderrCapture log;
    EXPECT_EQ(reopened(), before);
    EXPECT_EQ(log.text(), "");
    EXPECT_TRUE(asideFiles().empty());
}

// The child rewrites every key to the same number, flush after flush, until it is killed at
// some unknown point; whatever that point was, the file must hold one whole round. A flush
// that is not a single transaction leaves two rounds mixed.
TEST_F(PreferenceStoreTest, KillDuringItsOwnFlushNeverLeavesAMixOfRounds) {
    constexpr int kKeys = 2000;
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        auto store = host::openSqlitePreferenceStore(file());
        for (int round = 1;; ++round) {
            for (int i = 0; i < kKeys; ++i) store->setInt("key." + std::to_string(i), round);
            if (!store->flush()) _exit(1);
            if (round == 1 && write(ready[1], "r", 1) != 1) _exit(2);
        }
    }
    close(ready[1]);
    char byte = 0;
    const bool firstRoundDone = read(ready[0], &byte, 1) == 1;
    close(ready[0]);
    if (firstRoundDone) usleep(20000 + static_cast<useconds_t>(std::random_device()() % 30000));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(firstRoundDone && killedBySigkill(status)) << status;

    StderrCapture log;
    const Values after = reopened();
    EXPECT_EQ(log.text(), "");
    ASSERT_EQ(after.size(), static_cast<size_t>(kKeys));
    const int round = after.begin()->second;
    EXPECT_GE(round, 1);
    EXPECT_TRUE(std::all_of(after.begin(), after.end(), [&](const auto& entry) { return entry.second == round; }));
}

struct DamagedFile {
    const char* name;
    std::function<void(const fs::path&)> make;
};

class DamagedFileTest : public PreferenceStoreTest, public ::testing::WithParamInterface<DamagedFile> {};

TEST_P(DamagedFileTest, IsMovedAsideAndAFreshStoreStarts) {
    GetParam().make(file());
    const std::string original = readBytes(file());
    const fs::path wal = companion(file(), "-wal");
    const std::string originalWal = fs::exists(wal) ? readBytes(wal) : "";

    StderrCapture capture;
    auto store = host::openSqlitePreferenceStore(file());
    const std::string log = capture.text();

    const std::vector<fs::path> aside = asideFiles();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readBytes(aside[0]), original);
    EXPECT_NE(log.find(file().string()), std::string::npos) << log;
    EXPECT_NE(log.find(aside[0].string()), std::string::npos) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    // The damaged file's newest saves go along with it, not into the fresh one.
    if (!originalWal.empty()) {
        EXPECT_TRUE(readBytes(companion(aside[0], "-wal")) == originalWal) << "the -wal did not go along whole";
    }

    EXPECT_EQ(store->snapshot(), Values{});
    store->setInt("fresh", 1);
    ASSERT_TRUE(store->flush());
    store.reset();

    StderrCapture quiet;
    EXPECT_EQ(reopened(), (Values{{"fresh", 1}}));
    EXPECT_EQ(quiet.text(), "");
    EXPECT_EQ(asideFiles().size(), 1u);
}

void randomBytes(const fs::path& file) {
    std::mt19937 random(1234);
    std::string bytes(8192, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random());
    writeBytes(file, bytes);
}

// Only the key index is broken: the rows still read fine, so only the check at open notices
// before a later write trips over it.
void damagedIndex(const fs::path& file) {
    {
        auto store = host::openSqlitePreferenceStore(file);
        store->setInt("a", 1);
        store->setInt("b", 2);
    }
    const int page = rawQueryInt(file, "SELECT rootpage FROM sqlite_master WHERE type = 'index'");
    const int pageSize = rawQueryInt(file, "PRAGMA page_size");
    ASSERT_GT(page, 1);
    ASSERT_GT(pageSize, 0);

    std::string bytes = readBytes(file);
    const auto start = static_cast<size_t>(page - 1) * static_cast<size_t>(pageSize);
    ASSERT_LE(start + static_cast<size_t>(pageSize), bytes.size());
    bytes.replace(start, static_cast<size_t>(pageSize), static_cast<size_t>(pageSize), '\xA5');
    writeBytes(file, bytes);
}

void damagedPages(const fs::path& file) {
    {
        auto store = host::openSqlitePreferenceStore(file);
        for (int i = 0; i < 300; ++i) store->setInt("key." + std::to_string(i), i);
    }
    const auto pageSize = static_cast<size_t>(rawQueryInt(file, "PRAGMA page_size"));
    std::string bytes = readBytes(file);
    ASSERT_GT(bytes.size(), 3 * pageSize);
    // The first page (header and schema) stays intact, so the file still opens.
    bytes.replace(pageSize, 2 * pageSize, 2 * pageSize, '\xA5');
    writeBytes(file, bytes);
}

// A killed run left its last save in the -wal; then the file itself was overwritten.
void damagedBesideItsWal(const fs::path& file) {
    {
        auto store = host::openSqlitePreferenceStore(file);
        store->setInt("a", 1);
    }
    const int status = runKilledChild([&] {
        auto store = host::openSqlitePreferenceStore(file);
        store->setInt("a", 2);
        if (!store->flush()) _exit(1);
        raise(SIGKILL);
    });
    ASSERT_TRUE(killedBySigkill(status)) << status;
    ASSERT_TRUE(fs::exists(companion(file, "-wal")));
    randomBytes(file);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedFileTest,
    ::testing::Values(DamagedFile{"RandomBytes", randomBytes},
                      DamagedFile{"TextFile", [](const fs::path& f) { writeBytes(f, "volume=7\nmusic=on\n"); }},
                      DamagedFile{"OtherTable",
                                  [](const fs::path& f) {
                                      rawSql(f, "CREATE TABLE prefs(name TEXT, level INTEGER);"
                                                "INSERT INTO prefs VALUES('a', 1)");
                                  }},
                      DamagedFile{"DamagedPages", damagedPages}, DamagedFile{"DamagedIndex", damagedIndex},
                      DamagedFile{"BesideItsWal", damagedBesideItsWal}),
    [](const ::testing::TestParamInfo<DamagedFile>& info) { return std::string(info.param.name); });

// A row the game never writes, put in the file by another program.
struct ForeignRow {
    const char* name;
    const char* insert;
    const char* where;    // selects that row
    const char* logged;   // what the one log line says of it
};

void PrintTo(const ForeignRow& row, std::ostream* out) { *out << row.name; }

class ForeignRowTest : public PreferenceStoreTest, public ::testing::WithParamInterface<ForeignRow> {};

TEST_P(ForeignRowTest, IsSkippedWithOneLineAndLeftInTheFile) {
    seed({{"level", 4}, {"score", 120}});
    rawSql(file(), GetParam().insert);
    const std::string rowSql = std::string("SELECT quote(value) FROM prefs WHERE ") + GetParam().where;
    const std::string row = rawQueryText(file(), rowSql.c_str());
    ASSERT_FALSE(row.empty());

    StderrCapture capture;
    auto store = host::openSqlitePreferenceStore(file());
    const std::string log = capture.text();

    EXPECT_EQ(store->snapshot(), (Values{{"level", 4}, {"score", 120}}));
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_NE(log.find(GetParam().logged), std::string::npos) << log;
    EXPECT_NE(log.find(file().string()), std::string::npos) << log;
    EXPECT_TRUE(asideFiles().empty());

    store->setInt("level", 5);
    ASSERT_TRUE(store->flush());
    store.reset();
    EXPECT_EQ(rawQueryText(file(), rowSql.c_str()), row) << "the row is left as it was";
    EXPECT_EQ(reopened(), (Values{{"level", 5}, {"score", 120}}));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ForeignRowTest,
    ::testing::Values(
        ForeignRow{"SixtyFourBitValue", "INSERT INTO prefs VALUES('big', 5000000000)", "key = 'big'", "\"big\""},
        ForeignRow{"JustBelowThirtyTwoBits", "INSERT INTO prefs VALUES('low', -2147483649)", "key = 'low'",
                   "\"low\""},
        ForeignRow{"TextValue", "INSERT INTO prefs VALUES('volume', 'loud')", "key = 'volume'", "\"volume\""},
        ForeignRow{"RealValue", "INSERT INTO prefs VALUES('speed', 1.5)", "key = 'speed'", "\"speed\""},
        ForeignRow{"BlobValue", "INSERT INTO prefs VALUES('raw', x'00ff')", "key = 'raw'", "\"raw\""},
        ForeignRow{"KeyOverTwoLines", "INSERT INTO prefs VALUES('two' || char(10) || 'lines', 'x')",
                   "key = 'two' || char(10) || 'lines'", "\"two?lines\""},
        ForeignRow{"NoKey", "INSERT INTO prefs VALUES(NULL, 3)", "key IS NULL", "a row without a key"}),
    [](const ::testing::TestParamInfo<ForeignRow>& info) { return std::string(info.param.name); });

double msOf(const std::function<void()>& call) {
    const auto start = std::chrono::steady_clock::now();
    call();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

long lineCount(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

// How another connection holds the file while the game saves. A reader inside a transaction
// keeps its snapshot of the write-ahead log and lets saves through; a writer holds them up.
struct Lock {
    const char* name;
    const char* sql;
    bool blocksSaves;
};

class LockedFileTest : public PreferenceStoreTest, public ::testing::WithParamInterface<Lock> {};

// A held-up save keeps its changes and says so once; a later frame writes them without the
// game saving again, and no frame waits on the lock meanwhile.
TEST_P(LockedFileTest, PendingChangesWaitForTheLockAndAreWrittenOnceItFrees) {
    auto store = host::openSqlitePreferenceStore(file());
    store->setInt("old", 1);
    ASSERT_TRUE(store->flush());
    Frames frames(*store);
    StderrCapture capture;
    {
        LockHolder other(file(), GetParam().sql);
        ASSERT_TRUE(other.ok());
        EXPECT_TRUE(store->flush()) << "nothing pending must not need the file";

        store->deleteAll();
        store->setInt("new", 2);
        EXPECT_EQ(store->flush(), !GetParam().blocksSaves);
        store->setInt("new", 3);
        EXPECT_EQ(store->flush(), !GetParam().blocksSaves);
        frames.runFor(0.7);
        EXPECT_EQ(store->snapshot(), (Values{{"new", 3}}));
    }
    EXPECT_TRUE(frames.runUntil([&] { return rawRows(file()) == Values{{"new", 3}}; }, 3.0));
    EXPECT_LT(frames.longestMs(), 100.0) << "a frame waited on the lock";

    const std::string log = capture.text();
    if (GetParam().blocksSaves) {
        EXPECT_EQ(lineCount(log), 2) << log;  // held up once, free again once
        EXPECT_NE(log.find(file().string() + " is locked by another program"), std::string::npos) << log;
        EXPECT_NE(log.find("free again"), std::string::npos) << log;
    } else {
        EXPECT_EQ(log, "");
    }
}

INSTANTIATE_TEST_SUITE_P(Holders, LockedFileTest,
                         ::testing::Values(Lock{"Writer", "BEGIN IMMEDIATE", true},
                                           Lock{"Reader", "BEGIN; SELECT count(*) FROM prefs", false}),
                         [](const ::testing::TestParamInfo<Lock>& info) { return std::string(info.param.name); });

// The file the previous run left, locked by another program as the game starts. A file from
// before the write-ahead log cannot even be read under that lock; one in it can.
struct StartFile {
    const char* name;
    std::function<void(const fs::path&)> make;
    bool readableWhileLocked;
};

class LockedAtStartTest : public PreferenceStoreTest, public ::testing::WithParamInterface<StartFile> {};

TEST_P(LockedAtStartTest, GameRunsInMemoryAndItsProgressIsSavedOnceTheLockFrees) {
    GetParam().make(file());
    LockHolder other(file(), "BEGIN EXCLUSIVE");
    ASSERT_TRUE(other.ok());

    StderrCapture capture;
    auto store = host::openSqlitePreferenceStore(file());
    EXPECT_EQ(store->hasKey("levelUnlock"), GetParam().readableWhileLocked);
    store->setInt("progress", 10);
    store->setInt("sound", 0);
    EXPECT_LT(msOf([&] { EXPECT_FALSE(store->flush()); }), 100.0) << "a save waited on the lock";
    EXPECT_EQ(store->getInt("progress", 0), 10);
    Frames frames(*store);
    frames.runFor(1.2);

    ASSERT_TRUE(other.run("INSERT INTO prefs VALUES('otherProgram', 7);"
                          "UPDATE prefs SET value = 5 WHERE key = 'progress'; COMMIT"));
    EXPECT_TRUE(frames.runUntil([&] { return rawRows(file()).count("sound") == 1; }, 3.0));
    EXPECT_LT(frames.longestMs(), 100.0) << "a frame waited on the lock";

    // The run's changes win where the run had read the file; the other program's rows and the
    // rest of the file stay. A run that could not read it played on defaults, so there the
    // file's rows stand, the run adds only what the file lacks, and readers are told to look again.
    const bool read = GetParam().readableWhileLocked;
    const Values expected{{"levelUnlock", 4}, {"otherProgram", 7}, {"progress", read ? 10 : 5}, {"sound", 0}};
    EXPECT_EQ(rawRows(file()), expected);
    EXPECT_EQ(store->getInt("progress", 0), read ? 10 : 5);
    EXPECT_EQ(store->generation() != 0, !read);
    EXPECT_EQ(store->getInt("levelUnlock", 0), 4);
    EXPECT_EQ(rawQueryText(file(), "PRAGMA journal_mode"), "wal");

    const std::string log = capture.text();
    EXPECT_EQ(lineCount(log), 2) << log;  // locked once, free again once: not a line per frame
    EXPECT_NE(log.find(file().string() + " is locked by another program"), std::string::npos) << log;
    EXPECT_NE(log.find("free again"), std::string::npos) << log;
    store.reset();
    EXPECT_EQ(rawRows(file()), expected);
    EXPECT_TRUE(asideFiles().empty());
}

const Values kPreviousRun{{"progress", 9}, {"levelUnlock", 4}};

INSTANTIATE_TEST_SUITE_P(
    Files, LockedAtStartTest,
    ::testing::Values(StartFile{"RollbackJournal",
                                [](const fs::path& f) {
                                    rawSql(f, "PRAGMA journal_mode=DELETE;"
                                              "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
                                              "INSERT INTO prefs VALUES('progress', 9), ('levelUnlock', 4)");
                                },
                                false},
                      StartFile{"WriteAheadLog",
                                [](const fs::path& f) {
                                    auto store = host::openSqlitePreferenceStore(f);
                                    for (const auto& [key, value] : kPreviousRun) store->setInt(key, value);
                                },
                                true}),
    [](const ::testing::TestParamInfo<StartFile>& info) { return std::string(info.param.name); });

// The run ends before the lock frees: after a short wait the file is left as the other
// program has it, never moved aside as if damaged.
TEST_F(PreferenceStoreTest, FileStillLockedAtExitIsLeftAlone) {
    seed({{"progress", 9}});
    {
        LockHolder other(file(), "BEGIN EXCLUSIVE");
        ASSERT_TRUE(other.ok());
        StderrCapture capture;
        auto store = host::openSqlitePreferenceStore(file());
        store->setInt("progress", 1);
        EXPECT_EQ(store->getInt("progress", 0), 1);
        store.reset();
        const std::string log = capture.text();
        EXPECT_NE(log.find(file().string() + " is still locked"), std::string::npos) << log;
    }
    EXPECT_TRUE(asideFiles().empty());
    EXPECT_EQ(reopened(), (Values{{"progress", 9}}));
}

TEST_F(PreferenceStoreTest, UncreatableFileFallsBackToMemory) {
    writeBytes(m_dir / "blocker", "a file where a folder should be");
    const fs::path impossible = m_dir / "blocker" / "prefs.db";

    StderrCapture capture;
    auto store = host::openSqlitePreferenceStore(impossible);
    store->setInt("volume", 5);
    EXPECT_EQ(store->getInt("volume", 0), 5);
    EXPECT_FALSE(store->flush());
    EXPECT_EQ(store->snapshot(), (Values{{"volume", 5}}));
    store.reset();
    EXPECT_NE(capture.text().find(impossible.string()), std::string::npos);
}

}  // namespace
