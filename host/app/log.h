#pragma once
// The game's diagnostic lines: standard error, a log file and, in tests, a capture.

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

/// Writes one line to every sink of the current runtime's log (standard error when no
/// runtime exists). The text is the line exactly; a newline is added.
void log(std::string_view line);

class Log {
public:
    using Sink = std::function<void(std::string_view)>;

    void write(std::string_view line);
    /// Standard error is a sink unless turned off (tests keep it quiet by default).
    void setEchoToStderr(bool on) { m_stderr = on; }
    /// Appends every line to `file`; returns false when it cannot be opened.
    bool openFile(const std::filesystem::path& file);
    void addSink(Sink sink) { m_sinks.push_back(std::move(sink)); }

private:
    bool m_stderr = true;
    std::ofstream m_file;
    std::vector<Sink> m_sinks;
};

}  // namespace host
