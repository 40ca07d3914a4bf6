#pragma once
// The game's diagnostic lines: standard error, a log file and, in tests, a capture.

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

class Log {
public:
    using Sink = std::function<void(std::string_view)>;

    Log() = default;
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    void write(std::string_view line);
    /// Standard error is a sink unless turned off (tests keep it quiet by default).
    void setEchoToStderr(bool on) { m_stderr = on; }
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
    void flushRepeats();
    /// Starts a new file when `comingBytes` would take this one over the limit.
    void rotateIfFull(std::uintmax_t comingBytes);

    bool m_stderr = true;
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
