/*
 * Fans each diagnostic line out to the outputs that are switched on, one after another in the
 * caller's thread.
 */
#include "host/app/log.h"

#include <iostream>

#include "host/app/runtime.h"

namespace host {

void log(std::string_view line) {
    if (Runtime* runtime = Runtime::current()) {
        runtime->logger().write(line);
    } else {
        std::cerr << line << '\n';
    }
}

void Log::write(std::string_view line) {
    if (m_stderr) std::cerr << line << '\n';
    // Flushed line by line, so the file is current if the run dies.
    if (m_file.is_open()) m_file << line << '\n' << std::flush;
    for (const Sink& sink : m_sinks) sink(line);
}

bool Log::openFile(const std::filesystem::path& file) {
    m_file.open(file, std::ios::app);
    return m_file.is_open();
}

}  // namespace host
