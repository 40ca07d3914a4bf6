#include "host/util/log.h"

#include <iostream>
#include <utility>

namespace host {
namespace {
Log* g_current = nullptr;
}

Log* Log::current() { return g_current; }

Log* Log::setCurrent(Log* log) { return std::exchange(g_current, log); }

void log(std::string_view line) {
    if (Log* current = Log::current()) {
        current->write(line);
    } else {
        std::cerr << escapeControlCharacters(line) << '\n';
    }
}

std::string escapeControlCharacters(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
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
                out += kHex[byte >> 4];
                out += kHex[byte & 0xf];
            }
        }
    }
    return out;
}

Log::~Log() { flushRepeats(); }

void Log::write(std::string_view raw) {
    const std::string line = escapeControlCharacters(raw);
    // A line said every frame (a probe that keeps hitting) would fill the disk: the streams
    // take it once and then how often it came again.
    if (m_hasLast && line == m_last) {
        ++m_repeats;
    } else {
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

void Log::writeStreams(std::string_view line) {
    if (m_stderr) std::cerr << line << '\n';
    if (!m_file.is_open()) return;
    rotateIfFull(line.size() + 1);
    m_file << line << '\n' << std::flush;
    m_fileBytes += line.size() + 1;
}

void Log::rotateIfFull(std::uintmax_t comingBytes) {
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
    m_fileBytes = ec ? 0 : size;
    m_file.open(file, std::ios::app);
    if (m_file.is_open()) rotateIfFull(0);
    return m_file.is_open();
}

}  // namespace host
