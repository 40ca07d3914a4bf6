// Preferences in one SQLite table, mirrored in memory so reads never wait on storage.
//
// The file keeps a write-ahead log: a save appends its pages to the -wal and syncs that one
// file once, short enough for a frame. When another program holds the file locked, the game
// goes on with the values in memory and update() tries the file again now and then, never
// waiting on the lock.

#include "host/prefs/preference_store.h"

#include "host/util/log.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace host {
namespace {

namespace fs = std::filesystem;
using Values = std::map<std::string, int>;
using RealClock = std::chrono::steady_clock;

// Before the first frame and after the last one the game may wait on a lock: long enough
// to outlast a previous instance finishing its exit save. In between, nothing waits.
constexpr int kStartAndExitWaitMs = 1000;
// How often a locked file is tried again.
constexpr auto kRetryInterval = std::chrono::milliseconds(500);

// The companions SQLite keeps next to the file. The -wal holds saves that are committed but
// not yet copied into the file, so it is part of the file's data: it is never deleted while
// its file is there, and it moves along when the file is moved aside. Beside any other file
// SQLite would read it as that file's newest pages. The -shm indexes the -wal; a -journal
// is left by files from before the write-ahead log.
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

struct StatementCloser {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementCloser>;

// What went wrong, for the log line and for telling a busy file from a damaged one.
struct Failure {
    int code = SQLITE_OK;
    std::string text;
};

bool isBusy(const Failure& why) {
    const int primary = why.code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// A key from the file as a log line can take it: control characters replaced, and cut short.
std::string printableKey(const std::string& key) {
    constexpr std::size_t kMaxShown = 80;
    std::string shown = key.substr(0, kMaxShown);
    for (char& c : shown) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    }
    return key.size() > kMaxShown ? shown + "..." : shown;
}

fs::path withSuffix(const fs::path& file, const std::string& suffix) {
    fs::path result = file;
    result += suffix;
    return result;
}

class SqlitePreferenceStore final : public PreferenceStore {
public:
    explicit SqlitePreferenceStore(fs::path file) : m_file(std::move(file)) {
        if (std::optional<Values> loaded = openFile(kStartAndExitWaitMs)) {
            m_values = std::move(*loaded);
            m_fileWasRead = true;
        }
    }

    ~SqlitePreferenceStore() override {
        // The run is over: a moment's wait for another program's lock beats losing the run.
        m_closing = true;
        if (m_db != nullptr) {
            sqlite3_busy_timeout(m_db, kStartAndExitWaitMs);
        } else if (m_waitingForLock && pending()) {
            reopen(kStartAndExitWaitMs);
        }
        if (!flush() && m_waitingForLock) {
            log("prefs: " + m_file.string() + " is still locked by another program; this run's progress is lost");
        }
        close();
    }

    int getInt(const std::string& key, int fallback) const override {
        const auto found = m_values.find(key);
        return found == m_values.end() ? fallback : found->second;
    }

    void setInt(const std::string& key, int value) override {
        m_values[key] = value;
        m_dirty.insert(key);
    }

    bool hasKey(const std::string& key) const override { return m_values.count(key) != 0; }

    void deleteAll() override {
        m_values.clear();
        m_dirty.clear();
        m_cleared = true;
    }

    std::uint64_t generation() const override { return m_generation; }

    std::map<std::string, int> snapshot() const override { return m_values; }

    bool flush() override {
        if (!pending()) return true;
        if (m_db == nullptr) {
            // While the file is locked, the line that said so is enough.
            if (!m_waitingForLock) {
                log("prefs: cannot save to " + m_file.string() + ", it is not open; changes kept in memory only");
            }
            return false;
        }
        Failure why;
        if (!writePending(why)) {
            // Harmless when BEGIN itself failed: there is then no transaction to end.
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            if (isBusy(why)) {
                waitForLock(why);
            } else {
                log("prefs: could not write " + m_file.string() + " (" + why.text + "); changes kept for the next try");
            }
            return false;
        }
        m_dirty.clear();
        m_cleared = false;
        if (m_waitingForLock) {
            m_waitingForLock = false;
            log("prefs: " + m_file.string() + " is free again; the progress kept in memory is saved");
        }
        return true;
    }

    void update() override {
        if (!m_waitingForLock || RealClock::now() < m_nextTry) return;
        m_nextTry = RealClock::now() + kRetryInterval;
        if (m_db == nullptr) {
            reopen(0);
        } else {
            (void)flush();
        }
    }

private:
    bool pending() const { return m_cleared || !m_dirty.empty(); }

    void waitForLock(const Failure& why) {
        m_nextTry = RealClock::now() + kRetryInterval;
        if (m_waitingForLock) return;
        m_waitingForLock = true;
        if (m_closing) return;  // the destructor says what became of the progress
        log("prefs: " + m_file.string() + " is locked by another program (" + why.text +
            "); progress is kept in memory and saved when it frees");
    }

    // A file that was locked at the start opens late. When the run had read it, what the run
    // set wins over the file, which fills in the rest. When it could not even be read, the
    // run played on defaults and its values were built on them (a level unlocked from 1, not
    // from the saved 10): the file's rows win and the run fills in only the keys it lacks.
    // Either way a deletion by the run includes the file.
    void reopen(int waitMs) {
        std::optional<Values> loaded = openFile(waitMs);
        if (!loaded) return;
        if (!m_cleared) {
            for (auto key = m_dirty.begin(); key != m_dirty.end();) {
                if (!m_fileWasRead && loaded->count(*key)) {
                    key = m_dirty.erase(key);  // the file's row stands
                    continue;
                }
                (*loaded)[*key] = m_values.at(*key);
                ++key;
            }
            m_values = std::move(*loaded);
            ++m_generation;
        }
        m_fileWasRead = true;
        if (pending()) {
            (void)flush();
            return;
        }
        m_waitingForLock = false;
        log("prefs: " + m_file.string() + " is free again; its preferences are loaded");
    }

    // Opens the file (moving a damaged one aside) and returns its rows, or nothing when the
    // store must keep to memory: for now when the file is locked, for good otherwise.
    std::optional<Values> openFile(int waitMs) {
        std::error_code error;
        if (m_file.has_parent_path()) fs::create_directories(m_file.parent_path(), error);
        const std::string folderProblem = error ? "; its folder: " + error.message() : "";

        Failure why;
        if (std::optional<Values> loaded = tryOpen(waitMs, why)) return loaded;
        // Someone else holds the file: it is not damaged, so leave it alone.
        if (isBusy(why)) {
            waitForLock(why);
            return std::nullopt;
        }
        m_waitingForLock = false;
        if (!fs::exists(m_file, error)) {
            log("prefs: could not create " + m_file.string() + " (" + why.text + folderProblem +
                "); keeping preferences in memory only");
            return std::nullopt;
        }
        const std::optional<fs::path> aside = moveAside();
        if (!aside) {
            log("prefs: " + m_file.string() + " is unreadable (" + why.text +
                ") and could not be moved aside; keeping preferences in memory only");
            return std::nullopt;
        }
        log("prefs: " + m_file.string() + " is unreadable (" + why.text + "); moved it to " + aside->string() +
            " and starting with empty preferences");
        if (std::optional<Values> loaded = tryOpen(waitMs, why)) return loaded;
        if (isBusy(why)) {
            waitForLock(why);
        } else {
            log("prefs: could not create " + m_file.string() + " (" + why.text +
                "); keeping preferences in memory only");
        }
        return std::nullopt;
    }

    // Opens the file and reads every row; on failure the store is left closed.
    std::optional<Values> tryOpen(int waitMs, Failure& why) {
        const int opened =
            sqlite3_open_v2(m_file.string().c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (opened != SQLITE_OK) {
            why = {opened, m_db != nullptr ? sqlite3_errmsg(m_db) : sqlite3_errstr(opened)};
            close();
            return std::nullopt;
        }
        sqlite3_busy_timeout(m_db, waitMs);
        // The last connection to close copies the -wal into the file and deletes it. A file
        // that fails to open must go aside as it was found, its -wal beside it.
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        // The file is checked and read before the switch to the write-ahead log, which
        // writes to it: a damaged file goes aside as it was found. The mode is kept in the
        // file. FULL syncs the -wal at every commit, so a finished flush survives power loss,
        // not just a crash.
        std::string journal;
        Values loaded;
        std::vector<std::string> skipped;
        const bool ok = quickCheck(why) &&
                        exec("CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL)", why) &&
                        readAll(loaded, skipped, why) && queryText("PRAGMA journal_mode=WAL", journal, why) &&
                        exec("PRAGMA synchronous=FULL", why);
        if (!ok) {
            close();
            return std::nullopt;
        }
        // Said once the rows are in use: a locked file is read again at every try.
        for (const std::string& line : skipped) log(line);
        if (journal != "wal") {
            log("prefs: " + m_file.string() + " cannot keep a write-ahead log (journal mode " + journal +
                "); saves take longer");
        }
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        sqlite3_busy_timeout(m_db, 0);
        return loaded;
    }

    bool quickCheck(Failure& why) {
        std::string result;
        if (!queryText("PRAGMA quick_check(1)", result, why)) return false;
        if (result != "ok") {
            std::replace(result.begin(), result.end(), '\n', ' ');  // the log takes one line
            why = {SQLITE_CORRUPT, "integrity check: " + result};
            return false;
        }
        return true;
    }

    // The first column of the first row.
    bool queryText(const char* sql, std::string& result, Failure& why) {
        Statement query = prepare(sql, why);
        if (!query) return false;
        if (sqlite3_step(query.get()) != SQLITE_ROW) return fail(why);
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(query.get(), 0));
        result = text != nullptr ? text : "";
        return true;
    }

    // Reads the game's rows into `into`; a row it cannot take adds a line to `skipped`.
    bool readAll(Values& into, std::vector<std::string>& skipped, Failure& why) {
        Statement select = prepare("SELECT key, value FROM prefs", why);
        if (!select) return false;
        int step;
        while ((step = sqlite3_step(select.get())) == SQLITE_ROW) {
            sqlite3_stmt* row = select.get();
            // The type first: reading the value as a number may convert it.
            const bool integer = sqlite3_column_type(row, 1) == SQLITE_INTEGER;
            const sqlite3_int64 value = sqlite3_column_int64(row, 1);
            const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
            const std::string name = key ? std::string(key, static_cast<size_t>(sqlite3_column_bytes(row, 0))) : "";
            // This code only ever writes text keys and 32-bit integers. A row that another
            // program wrote costs the game that row alone, and stays in the file as it is.
            if (key == nullptr) {
                skipped.push_back("prefs: skipping a row without a key in " + m_file.string());
                continue;
            }
            if (!integer || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
                skipped.push_back("prefs: skipping the row \"" + printableKey(name) + "\" in " + m_file.string() +
                                  ": its value is not a 32-bit integer");
                continue;
            }
            into[name] = static_cast<int>(value);
        }
        return step == SQLITE_DONE || fail(why);
    }

    bool writePending(Failure& why) {
        if (!exec("BEGIN IMMEDIATE", why)) return false;
        if (m_cleared && !exec("DELETE FROM prefs", why)) return false;
        Statement upsert = prepare(
            "INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value", why);
        if (!upsert) return false;
        for (const std::string& key : m_dirty) {
            sqlite3_reset(upsert.get());
            sqlite3_bind_text(upsert.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            sqlite3_bind_int(upsert.get(), 2, m_values.at(key));
            if (sqlite3_step(upsert.get()) != SQLITE_DONE) return fail(why);
        }
        return exec("COMMIT", why);
    }

    // Renames the file and its companions to "<name>.corrupt-<unix seconds>[-n]". A companion
    // that cannot go along is deleted rather than left to a new file.
    std::optional<fs::path> moveAside() {
        const auto seconds =
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                .count();
        const std::string stamp = ".corrupt-" + std::to_string(seconds);
        std::error_code error;
        fs::path aside = withSuffix(m_file, stamp);
        for (int n = 2; fs::exists(aside, error); ++n) aside = withSuffix(m_file, stamp + "-" + std::to_string(n));

        fs::rename(m_file, aside, error);
        if (error) return std::nullopt;
        for (const char* companion : kCompanions) {
            const fs::path from = withSuffix(m_file, companion);
            if (!fs::exists(from, error)) continue;
            fs::rename(from, withSuffix(aside, companion), error);
            if (error) fs::remove(from, error);
        }
        return aside;
    }

    bool exec(const char* sql, Failure& why) {
        return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK || fail(why);
    }

    Statement prepare(const char* sql, Failure& why) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK) fail(why);
        return Statement(statement);
    }

    bool fail(Failure& why) const {
        why = {sqlite3_extended_errcode(m_db), sqlite3_errmsg(m_db)};
        return false;
    }

    void close() {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }

    fs::path m_file;
    sqlite3* m_db = nullptr;
    Values m_values;
    std::set<std::string> m_dirty;
    bool m_cleared = false;
    // The file was locked at the start (m_db null) or at a save; update() tries it again.
    bool m_waitingForLock = false;
    bool m_fileWasRead = false;  // this run has seen the file's rows
    std::uint64_t m_generation = 0;
    RealClock::time_point m_nextTry;
    bool m_closing = false;
};

}  // namespace

std::unique_ptr<PreferenceStore> openSqlitePreferenceStore(const fs::path& file) {
    return std::make_unique<SqlitePreferenceStore>(file);
}

}  // namespace host
