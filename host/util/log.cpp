/*
 * Passes each line through escaping, then repeat folding, then the streams, while sinks get every
 * escaped line directly. Folding relies on the last line and a pending count, which must be
 * flushed before anything else reaches the streams. The file's size is tracked by counting bytes,
 * so rotation is decided before each write.
 */
#include "host/util/log.h"

#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <iostream>
#include <utility>

namespace host {
namespace {
// Not owned: whoever installs a log must put the previous one back before that log is destroyed.
Log* g_current = nullptr;
}

Log* Log::current() { return g_current; }

Log* Log::setCurrent(Log* log) { return std::exchange(g_current, log); }

void log(std::string_view line) {
    if (Log* current = Log::current()) {
        current->write(line);
    } else {
        // Without a current log the line is still escaped, but gets no timestamp and no folding.
        std::cerr << escapeControlCharacters(line) << '\n';
    }
}

std::string escapeControlCharacters(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and taken for control
        // characters; unsigned, they pass through unchanged.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7f) {
            out += c;
            continue;
        }
        switch (c) {
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default: {
                constexpr char kHex[] = "0123456789abcdef";
                out += "\\x";
                // High half first: 0x1b gives '1', then 'b'.
                out += kHex[byte >> 4];
                out += kHex[byte & 0xf];
            }
        }
    }
    return out;
}

std::string logTimestamp(std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    // Rounds down even before the epoch, so the milliseconds never go negative: -0.25 s becomes -1
    // s and 750 ms.
    const auto whole = floor<seconds>(when);
    const auto milliseconds = duration_cast<std::chrono::milliseconds>(when - whole).count();
    const std::time_t time = system_clock::to_time_t(whole);
    std::tm local{};
    localtime_r(&time, &local);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", &local);
    char stamp[40];
    std::snprintf(stamp, sizeof stamp, "%s.%03d ", date, static_cast<int>(milliseconds));
    return stamp;
}

Log::Log() : m_stderrIsTerminal(::isatty(STDERR_FILENO) == 1) {}

// A count still pending would otherwise be lost.
Log::~Log() { flushRepeats(); }

void Log::write(std::string_view raw) {
    const std::string line = escapeControlCharacters(raw);
    // A line said every frame (a probe that keeps hitting) would fill the disk: the streams
    // take it once and then how often it came again.
    if (m_hasLast && line == m_last) {
        ++m_repeats;
    } else {
        // Goes before the new line so the count stands right below the line it belongs to.
        flushRepeats();
        m_last = line;
        m_hasLast = true;
        writeStreams(line);
    }
    for (const Sink& sink : m_sinks) sink(line);
}

void Log::flushRepeats() {
    if (m_repeats == 0) return;
    const std::uint64_t times = m_repeats;
    m_repeats = 0;
    writeStreams("\u2026 repeated " + std::to_string(times) + (times == 1 ? " time" : " times"));
}

void Log::beginRun(std::string_view header) {
    flushRepeats();
    m_hasLast = false;  // a new run's first line is never folded into the last run's
    writeFile(m_timestamps ? logTimestamp(std::chrono::system_clock::now()) : std::string(),
              "----------------------------------------------------------------");
    writeStreams(escapeControlCharacters(header));
}

void Log::writeStreams(std::string_view line) {
    // Taken once so the terminal and the file show the same time.
    const std::string stamp = m_timestamps ? logTimestamp(std::chrono::system_clock::now()) : std::string();
    if (m_stderr) std::cerr << (m_stderrIsTerminal ? stamp : std::string()) << line << '\n';
    writeFile(stamp, line);
}

void Log::writeFile(std::string_view stamp, std::string_view line) {
    if (!m_file.is_open()) return;
    // The extra byte is the newline.
    const std::uintmax_t bytes = stamp.size() + line.size() + 1;
    rotateIfFull(bytes);
    m_file << stamp << line << '\n' << std::flush;
    m_fileBytes += bytes;
}

void Log::rotateIfFull(std::uintmax_t comingBytes) {
    // An empty file is never rotated, so a line longer than the limit is still written whole. With
    // limit 100 and 90 bytes used, 10 more fit and 11 rotate.
    if (m_fileBytes == 0 || m_fileBytes + comingBytes <= m_fileLimit) return;
    m_file.close();
    std::filesystem::path older = m_filePath;
    older += ".1";
    std::error_code ec;
    std::filesystem::rename(m_filePath, older, ec);  // replaces the older one
    // Moved aside or not, the file starts over: the log never grows without end.
    m_file.open(m_filePath, std::ios::trunc);
    m_fileBytes = 0;
}

bool Log::openFile(const std::filesystem::path& file) {
    m_filePath = file;
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    // A file that does not exist yet reports an error here and counts as empty.
    m_fileBytes = ec ? 0 : size;
    m_file.open(file, std::ios::app);
    // With nothing coming, only a file already past the limit is moved aside; one exactly at it
    // waits for the next line.
    if (m_file.is_open()) rotateIfFull(0);
    return m_file.is_open();
}

}  // namespace host
