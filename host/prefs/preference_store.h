#pragma once
// Integer preferences kept between runs (progress, choices, consent).

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace host {

/// A persistent map from text keys to 32-bit integers. Writes and deletes are pending in
/// memory until flush(), which makes them durable as one transaction. Used on the main
/// thread only; no call waits on a file that another program holds locked.
class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;

    /// The stored value, or `fallback` when the key is absent.
    [[nodiscard]] virtual int getInt(const std::string& key, int fallback) const = 0;
    virtual void setInt(const std::string& key, int value) = 0;
    [[nodiscard]] virtual bool hasKey(const std::string& key) const = 0;
    /// Forgets every key (the deletion is durable after the next flush).
    virtual void deleteAll() = 0;
    /// Writes pending changes durably in one transaction. Returns false (and logs) when the
    /// storage could not be written; pending changes are kept for the next try.
    virtual bool flush() = 0;
    /// Called once a frame. While the file is locked by another program, tries it again at
    /// most every half second of real time, without waiting on the lock: once it frees, the
    /// file is read (if it was not yet) and the pending changes are written.
    virtual void update() = 0;
    /// Every key and value as the game currently sees them (pending changes included).
    [[nodiscard]] virtual std::map<std::string, int> snapshot() const = 0;
    /// Changes when the values changed under the game (a file that was locked at the start
    /// opened late): whoever keeps copies of values reads them again.
    [[nodiscard]] virtual std::uint64_t generation() const { return 0; }
};

/// Opens (or creates) the SQLite-backed store at `file`. A corrupt or unreadable file is
/// moved aside with a log line and an empty store starts in its place. A file locked by
/// another program is waited on for at most a second; after that the game runs on the
/// values in memory and update() opens the file when it frees.
[[nodiscard]] std::unique_ptr<PreferenceStore> openSqlitePreferenceStore(const std::filesystem::path& file);

}  // namespace host
