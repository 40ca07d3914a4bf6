#pragma once
// Opening a web address for the player (the store page, the studio's pages).

#include <memory>
#include <string>
#include <vector>

namespace host {

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    /// Opens `url` in the player's browser. Only http and https addresses are opened (the
    /// spaces and line breaks around one are dropped); anything else is refused with a log
    /// line. Returns whether it was handed on.
    virtual bool open(const std::string& url) = 0;
};

/// True for "http://..." and "https://..." addresses without control characters.
[[nodiscard]] bool isOpenableWebAddress(const std::string& url);

/// Starts the desktop's opener (xdg-open) with the address as its only argument; no shell.
[[nodiscard]] std::unique_ptr<UrlOpener> makeSystemUrlOpener();

/// Remembers the addresses instead of opening them (tests, headless runs).
class RecordingUrlOpener final : public UrlOpener {
public:
    bool open(const std::string& url) override;
    [[nodiscard]] const std::vector<std::string>& opened() const { return m_opened; }

private:
    std::vector<std::string> m_opened;
};

}  // namespace host
