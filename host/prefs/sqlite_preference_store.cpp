// Preferences in one SQLite table, mirrored in memory so reads never wait on storage.

#include "host/prefs/preference_store.h"

#include "host/app/log.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <system_error>

namespace host {
namespace {

namespace fs = std::filesystem;

// Long enough to outlast a previous instance finishing its exit flush, short enough not
// to freeze a frame for long.
constexpr int kBusyTimeoutMs = 1000;

// The companions SQLite keeps next to the file. They belong to that file only: a stale
// journal left beside a fresh file would be "replayed" into it.
constexpr const char* kCompanions[] = {"-journal", "-wal", "-shm"};

struct StatementCloser {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementCloser>;

// What went wrong, for the log line and for telling a busy file from a damaged one.
struct Failure {
    int code = SQLITE_OK;
    std::string text;
};

fs::path withSuffix(const fs::path& file, const std::string& suffix) {
    fs::path result = file;
    result += suffix;
    return result;
}

class SqlitePreferenceStore final : public PreferenceStore {
public:
    explicit SqlitePreferenceStore(fs::path file) : m_file(std::move(file)) { open(); }

    ~SqlitePreferenceStore() override {
        flush();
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

    std::map<std::string, int> snapshot() const override { return m_values; }

    bool flush() override {
        if (!m_cleared && m_dirty.empty()) return true;
        if (m_db == nullptr) {
            log("prefs: cannot save to " + m_file.string() + ", it is not open; changes kept in memory only");
            return false;
        }
        Failure why;
        if (!writePending(why)) {
            // Harmless when BEGIN itself failed: there is then no transaction to end.
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            log("prefs: could not write " + m_file.string() + " (" + why.text + "); changes kept for the next try");
            return false;
        }
        m_dirty.clear();
        m_cleared = false;
        return true;
    }

private:
    void open() {
        std::error_code error;
        if (m_file.has_parent_path()) fs::create_directories(m_file.parent_path(), error);
        const std::string folderProblem = error ? "; its folder: " + error.message() : "";

        Failure why;
        if (tryOpen(why)) return;

        // Someone else holds the file: it is not damaged, so leave it alone.
        const int primary = why.code & 0xff;
        if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
            log("prefs: " + m_file.string() + " is in use (" + why.text + "); keeping preferences in memory only");
            return;
        }
        if (!fs::exists(m_file, error)) {
            log("prefs: could not create " + m_file.string() + " (" + why.text + folderProblem +
                "); keeping preferences in memory only");
            return;
        }
        const std::optional<fs::path> aside = moveAside();
        if (!aside) {
            log("prefs: " + m_file.string() + " is unreadable (" + why.text +
                ") and could not be moved aside; keeping preferences in memory only");
            return;
        }
        log("prefs: " + m_file.string() + " is unreadable (" + why.text + "); moved it to " + aside->string() +
            " and starting with empty preferences");
        if (!tryOpen(why)) {
            log("prefs: could not create " + m_file.string() + " (" + why.text +
                "); keeping preferences in memory only");
        }
    }

    // Opens the file and loads every row; on failure the store is left closed and empty.
    bool tryOpen(Failure& why) {
        const int opened =
            sqlite3_open_v2(m_file.string().c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (opened != SQLITE_OK) {
            why = {opened, m_db != nullptr ? sqlite3_errmsg(m_db) : sqlite3_errstr(opened)};
            close();
            return false;
        }
        sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
        // A rollback journal keeps the file a single file at rest; FULL syncs at commit so a
        // finished flush survives power loss, not just a crash.
        std::map<std::string, int> loaded;
        const bool ok = exec("PRAGMA journal_mode=DELETE", why) && exec("PRAGMA synchronous=FULL", why) &&
                        exec("CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL)", why) &&
                        quickCheck(why) && readAll(loaded, why);
        if (!ok) {
            close();
            return false;
        }
        m_values = std::move(loaded);
        return true;
    }

    bool quickCheck(Failure& why) {
        Statement check = prepare("PRAGMA quick_check(1)", why);
        if (!check) return false;
        const int step = sqlite3_step(check.get());
        if (step != SQLITE_ROW) return fail(why);
        const auto* first = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
        std::string result = first != nullptr ? first : "";
        if (result != "ok") {
            std::replace(result.begin(), result.end(), '\n', ' ');  // the log takes one line
            why = {SQLITE_CORRUPT, "integrity check: " + result};
            return false;
        }
        return true;
    }

    bool readAll(std::map<std::string, int>& into, Failure& why) {
        Statement select = prepare("SELECT key, value FROM prefs", why);
        if (!select) return false;
        int step;
        while ((step = sqlite3_step(select.get())) == SQLITE_ROW) {
            const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 0));
            const sqlite3_int64 value = sqlite3_column_int64(select.get(), 1);
            // This code only ever writes text keys and 32-bit integers; anything else was not
            // written by the game.
            if (key == nullptr || sqlite3_column_type(select.get(), 1) != SQLITE_INTEGER ||
                value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
                why = {SQLITE_MISMATCH, "a row does not hold a text key and a 32-bit integer"};
                return false;
            }
            into[std::string(key, static_cast<size_t>(sqlite3_column_bytes(select.get(), 0)))] =
                static_cast<int>(value);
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

    // Renames the file and its companions to "<name>.corrupt-<unix seconds>[-n]".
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
    std::map<std::string, int> m_values;
    std::set<std::string> m_dirty;
    bool m_cleared = false;
};

}  // namespace

std::unique_ptr<PreferenceStore> openSqlitePreferenceStore(const fs::path& file) {
    return std::make_unique<SqlitePreferenceStore>(file);
}

}  // namespace host
