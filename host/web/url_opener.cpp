/*
 * Checks web addresses and passes them to the desktop's opener as a child process, or only records
 * them. Both openers trim first and check afterwards, so they accept and refuse the same
 * addresses. The system opener keeps the ids of its children and collects those that have ended at
 * the next open() or on destruction.
 */
#include "host/web/url_opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>

#include "host/util/log.h"
#include "host/web/web_fetch.h"

extern char** environ;

namespace host {

bool isOpenableWebAddress(const std::string& url) {
    std::string lower(url.substr(0, 8));
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    const bool scheme = lower.rfind("https://", 0) == 0 || lower.rfind("http://", 0) == 0;
    const bool clean = std::none_of(url.begin(), url.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
    return scheme && clean && url.size() > 8;
}

namespace {

class SystemUrlOpener final : public UrlOpener {
public:
    ~SystemUrlOpener() override { reapFinished(); }

    bool open(const std::string& given) override {
        reapFinished();
        const std::string url = trimWebAddress(given);
        if (!isOpenableWebAddress(url)) {
            log("Refused to open \"" + url + "\": only http and https addresses are opened");
            return false;
        }
        // An argument vector, never a shell: the address cannot become a command.
        char program[] = "xdg-open";
        // The argument vector wants writable text, hence the copy.
        std::string arg = url;
        char* argv[] = {program, arg.data(), nullptr};
        pid_t pid = 0;
        // Gives an error number directly instead of setting errno. Success means that the opener
        // was started, not that a page was shown.
        if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) {
            log("Could not start xdg-open for \"" + url + "\"");
            return false;
        }
        m_children.push_back(pid);
        return true;
    }

private:
    // xdg-open hands over to the browser and exits; reap it later without blocking a frame.
    void reapFinished() {
        // With WNOHANG, 0 means the child is still running, so its id is kept. Its own id (ended)
        // or -1 (nothing to wait for) drops the entry.
        std::erase_if(m_children, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
    }

    std::vector<pid_t> m_children;
};

}  // namespace

std::unique_ptr<UrlOpener> makeSystemUrlOpener() { return std::make_unique<SystemUrlOpener>(); }

bool RecordingUrlOpener::open(const std::string& given) {
    const std::string url = trimWebAddress(given);
    if (!isOpenableWebAddress(url)) {
        log("Refused to open \"" + url + "\": only http and https addresses are opened");
        return false;
    }
    m_opened.push_back(url);
    return true;
}

}  // namespace host
