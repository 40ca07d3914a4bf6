#pragma once
// The game's diagnostic lines: standard error, a log file and, in tests, a capture.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

/// Writes one line to every sink of the current log (standard error when none is
/// installed). A newline is added; control characters inside the text are escaped.
void log(std::string_view line);

/// `text` with control characters written as escapes ("\n", "\t", "\x1b"), so outside text
/// (a feed, a file name) can neither split a log line nor drive a terminal.
[[nodiscard]] std::string escapeControlCharacters(std::string_view text);

/// "2026-12-24 04:01:02.345 ": `when` in local time to the millisecond, with the space that
/// separates it from the line.
[[nodiscard]] std::string logTimestamp(std::chrono::system_clock::time_point when);

class Log {
public:
    using Sink = std::function<void(std::string_view)>;

    Log();
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    void write(std::string_view line);
    /// Standard error is a sink unless turned off (tests keep it quiet by default).
    void setEchoToStderr(bool on) { m_stderr = on; }
    /// Each line of the file, and of standard error when that is a terminal, starts with the
    /// local time (logTimestamp). A pipe gets the text alone: tools and tests match whole
    /// lines there. Sinks always get the text alone. Off by default.
    void setTimestamps(bool on) { m_timestamps = on; }
    /// Opens a run's part of the log: a separator line in the file (so runs appended to one
    /// file are told apart), then `header` in the file and on standard error. Sinks do not
    /// see either: they get the run's own lines only.
    void beginRun(std::string_view header);
    /// Appends every line to `file`; returns false when it cannot be opened. Before the file
    /// would pass its size limit it is moved to `file.1` (replacing the older one) and a new
    /// one begun.
    bool openFile(const std::filesystem::path& file);
    /// Bytes the log file may reach before it rotates.
    void setFileLimit(std::uintmax_t bytes) { m_fileLimit = bytes; }
    /// Sinks see every line, repeats included; only standard error and the file fold them.
    void addSink(Sink sink) { m_sinks.push_back(std::move(sink)); }

    static constexpr std::uintmax_t kDefaultFileLimit = 2u << 20;

    /// The log host::log writes to; null when none is installed.
    [[nodiscard]] static Log* current();
    /// Makes `log` (null: none) the one host::log writes to; returns the one it replaces.
    static Log* setCurrent(Log* log);

private:
    void writeStreams(std::string_view line);
    void writeFile(std::string_view stamp, std::string_view line);
    void flushRepeats();
    /// Starts a new file when `comingBytes` would take this one over the limit.
    void rotateIfFull(std::uintmax_t comingBytes);

    bool m_stderr = true;
    bool m_timestamps = false;
    bool m_stderrIsTerminal = false;
    std::ofstream m_file;
    std::filesystem::path m_filePath;
    std::uintmax_t m_fileLimit = kDefaultFileLimit;
    std::uintmax_t m_fileBytes = 0;
    std::string m_last;  // the last line the streams got
    bool m_hasLast = false;
    std::uint64_t m_repeats = 0;  // how often it came again since
    std::vector<Sink> m_sinks;
};

/// Installs a log as the current one for its lifetime and puts back the one before. The
/// owner of a run keeps one next to its log, so the log itself depends on nothing above it.
class CurrentLog {
public:
    explicit CurrentLog(Log& log) : m_previous(Log::setCurrent(&log)) {}
    ~CurrentLog() { Log::setCurrent(m_previous); }
    CurrentLog(const CurrentLog&) = delete;
    CurrentLog& operator=(const CurrentLog&) = delete;

private:
    Log* m_previous;
};

}  // namespace host
