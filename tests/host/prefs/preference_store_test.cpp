#include "host/prefs/preference_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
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

// A second connection that keeps the file locked for as long as it lives.
class LockHolder {
public:
    LockHolder(const fs::path& file, const char* sql) {
        sqlite3_open(file.c_str(), &m_db);
        m_ok = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~LockHolder() {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(m_db);
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;
    bool ok() const { return m_ok; }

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

    std::vector<fs::path> asideFiles() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(m_dir)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("prefs.db.corrupt-", 0) == 0) found.push_back(entry.path());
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

TEST_F(PreferenceStoreTest, FlushedValuesSurviveAKilledProcess) {
    seed({{"a", 1}, {"gone", 5}});
    const int status = runKilledChild([&] {
        auto store = host::openSqlitePreferenceStore(file());
        store->setInt("a", 2);
        store->setInt("b", 3);
        if (!store->flush()) _exit(1);
        store->setInt("unflushed", 4);
        store.release();  // no destructor: the process dies as it would on a kill
    });
    ASSERT_TRUE(killedBySigkill(status)) << status;

    EXPECT_EQ(reopened(), (Values{{"a", 2}, {"b", 3}, {"gone", 5}}));
}

TEST_F(PreferenceStoreTest, KillDuringAnotherWritersTransactionKeepsThePreviousStateWhole) {
    Values before;
    for (int i = 0; i < 50; ++i) before["level." + std::to_string(i)] = i;
    seed(before);
    const std::string bytesBefore = readBytes(file());

    const int status = runKilledChild([&] {
        sqlite3* db = nullptr;
        if (sqlite3_open(file().c_str(), &db) != SQLITE_OK) _exit(1);
        // A tiny cache makes SQLite write changed pages into the file before COMMIT, so the
        // kill leaves a half-written file and a journal behind.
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
    // Make sure the kill really left work to undo, or this test proves nothing.
    ASSERT_TRUE(fs::exists(fs::path(file()) += "-journal"));
    ASSERT_NE(readBytes(file()), bytesBefore);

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

    StderrCapture capture;
    auto store = host::openSqlitePreferenceStore(file());
    const std::string log = capture.text();

    const std::vector<fs::path> aside = asideFiles();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readBytes(aside[0]), original);
    EXPECT_NE(log.find(file().string()), std::string::npos) << log;
    EXPECT_NE(log.find(aside[0].string()), std::string::npos) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;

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

int rawQueryInt(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_stmt* query = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_prepare_v2(db, sql, -1, &query, nullptr);
    const int result = sqlite3_step(query) == SQLITE_ROW ? sqlite3_column_int(query, 0) : 0;
    sqlite3_finalize(query);
    sqlite3_close(db);
    return result;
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

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedFileTest,
    ::testing::Values(DamagedFile{"RandomBytes", randomBytes},
                      DamagedFile{"TextFile", [](const fs::path& f) { writeBytes(f, "volume=7\nmusic=on\n"); }},
                      DamagedFile{"OtherTable",
                                  [](const fs::path& f) {
                                      rawSql(f, "CREATE TABLE prefs(name TEXT, level INTEGER);"
                                                "INSERT INTO prefs VALUES('a', 1)");
                                  }},
                      DamagedFile{"TextValue",
                                  [](const fs::path& f) {
                                      rawSql(f, "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
                                                "INSERT INTO prefs VALUES('a', 'loud')");
                                  }},
                      DamagedFile{"DamagedPages", damagedPages}, DamagedFile{"DamagedIndex", damagedIndex}),
    [](const ::testing::TestParamInfo<DamagedFile>& info) { return std::string(info.param.name); });

// How another connection holds the file. A reader inside a transaction keeps its shared lock
// until the transaction ends, which lets our BEGIN through but makes our COMMIT fail.
struct Lock {
    const char* name;
    const char* sql;
};

class LockedFileTest : public PreferenceStoreTest, public ::testing::WithParamInterface<Lock> {};

// A failed COMMIT leaves its transaction open; the reader case catches a store that forgets
// to roll it back and so can never start the next one.
TEST_P(LockedFileTest, FailedFlushKeepsPendingChangesForTheNextTry) {
    auto store = host::openSqlitePreferenceStore(file());
    store->setInt("old", 1);
    ASSERT_TRUE(store->flush());
    {
        LockHolder other(file(), GetParam().sql);
        ASSERT_TRUE(other.ok());
        EXPECT_TRUE(store->flush()) << "nothing pending must not need the file";

        store->deleteAll();
        store->setInt("new", 2);
        StderrCapture capture;
        EXPECT_FALSE(store->flush());
        const std::string log = capture.text();
        EXPECT_NE(log.find(file().string()), std::string::npos) << log;
        EXPECT_EQ(store->snapshot(), (Values{{"new", 2}}));
    }
    ASSERT_TRUE(store->flush());
    EXPECT_EQ(reopened(), (Values{{"new", 2}}));
}

INSTANTIATE_TEST_SUITE_P(Holders, LockedFileTest,
                         ::testing::Values(Lock{"Writer", "BEGIN IMMEDIATE"},
                                           Lock{"Reader", "BEGIN; SELECT count(*) FROM prefs"}),
                         [](const ::testing::TestParamInfo<Lock>& info) { return std::string(info.param.name); });

TEST_F(PreferenceStoreTest, FileBusyAtOpenIsLeftAloneAndTheGameRunsInMemory) {
    seed({{"progress", 9}});
    {
        LockHolder other(file(), "BEGIN EXCLUSIVE");
        ASSERT_TRUE(other.ok());
        StderrCapture capture;
        auto store = host::openSqlitePreferenceStore(file());
        EXPECT_EQ(store->snapshot(), Values{});
        store->setInt("progress", 1);
        EXPECT_EQ(store->getInt("progress", 0), 1);
        store.reset();
        EXPECT_NE(capture.text().find(file().string()), std::string::npos);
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
