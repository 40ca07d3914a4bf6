#pragma once
// Web fetches on the main thread: transfers move on a little every frame (update() never
// waits on the network), and a routine waits on a request with
// `co_await until([r] { return r->isDone(); })`.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "host/ui/texture.h"

namespace host {

/// Limits that every transfer runs under, so a slow or hostile server cannot hold a request
/// open or fill memory.
struct WebLimits {
    double connectTimeoutSeconds = 10.0;
    /// The whole transfer, redirects included.
    double totalTimeoutSeconds = 30.0;
    /// A response body larger than this is cut off with an error.
    std::size_t maxBytes = 4u << 20;
    int maxRedirects = 5;
};

/// Where an address came from decides which schemes it may use.
class WebSource {
public:
    /// Configuration and scene data: https, http or file (the shipped default feed).
    static WebSource configured() { return WebSource(true, {}); }
    /// Read from a document fetched from `documentAddress`: an absolute address must be https
    /// or http; a relative one resolves against the document's address (so it keeps the
    /// document's scheme, and a remote document can never name a local file).
    static WebSource readFrom(std::string documentAddress) { return WebSource(false, std::move(documentAddress)); }

    [[nodiscard]] bool isConfigured() const { return m_configured; }
    [[nodiscard]] const std::string& documentAddress() const { return m_document; }

private:
    WebSource(bool configured, std::string document) : m_configured(configured), m_document(std::move(document)) {}
    bool m_configured;
    std::string m_document;
};

class WebRequest {
public:
    enum class Kind { Text, Image };

    [[nodiscard]] Kind kind() const { return m_kind; }
    /// The address fetched, after resolving a relative one.
    [[nodiscard]] const std::string& address() const { return m_address; }
    /// Finished: with a result, or with an error.
    [[nodiscard]] bool isDone() const { return m_done; }
    /// Empty unless the request failed: refused address, network error, timeout, HTTP status
    /// of 400 or more, too large, or (images) undecodable.
    [[nodiscard]] const std::string& error() const { return m_error; }
    /// 0 to 1 while running (bytes received over the announced size, when announced);
    /// exactly 1 only once the request finished without error; below 1 after a failure.
    [[nodiscard]] double progress() const { return m_progress; }
    /// HTTP status of the last response (0 for file addresses and failed connections).
    [[nodiscard]] int status() const { return m_status; }
    /// The response body.
    [[nodiscard]] const std::string& text() const { return m_body; }
    /// Image requests: the decoded picture (RGBA pixels in memory), once done without error.
    [[nodiscard]] const Texture& texture() const { return m_texture; }

private:
    friend class WebFetch;
    Kind m_kind = Kind::Text;
    std::string m_address;
    bool m_done = false;
    std::string m_error;
    double m_progress = 0.0;
    int m_status = 0;
    std::string m_body;
    Texture m_texture;
};

class WebFetch {
public:
    explicit WebFetch(WebLimits limits = {});
    ~WebFetch();
    WebFetch(const WebFetch&) = delete;
    WebFetch& operator=(const WebFetch&) = delete;

    /// Starts a fetch. A refused address gives a request that is already done, with its
    /// error. A request that nobody holds any more is cancelled at the next update.
    std::shared_ptr<WebRequest> fetchText(const std::string& address, const WebSource& source = WebSource::configured());
    std::shared_ptr<WebRequest> fetchImage(const std::string& address, const WebSource& source = WebSource::configured());

    /// Frame step: moves every transfer on without waiting and finishes the ones that ended.
    void update();

    void setLimits(const WebLimits& limits) { m_limits = limits; }
    [[nodiscard]] const WebLimits& limits() const { return m_limits; }
    /// Transfers still running.
    [[nodiscard]] std::size_t activeCount() const;

private:
    struct Transfer;
    std::shared_ptr<WebRequest> start(WebRequest::Kind kind, const std::string& address, const WebSource& source);
    void finish(Transfer& transfer, int curlResult);

    WebLimits m_limits;
    void* m_multi = nullptr;  // CURLM*
    std::vector<std::unique_ptr<Transfer>> m_transfers;
};

/// `address` resolved against `base` as a browser would ("thumbs/a.png" next to
/// "https://h/feeds/f.xml" is "https://h/feeds/thumbs/a.png"; "/x" keeps the host); an
/// absolute address comes back unchanged.
[[nodiscard]] std::string resolveWebAddress(const std::string& base, const std::string& address);

/// Without the spaces and line breaks around it, as a browser takes an address (a feed's
/// texts often have them).
[[nodiscard]] std::string trimWebAddress(const std::string& address);

/// The scheme in lower case ("https"), or empty when the address has none.
[[nodiscard]] std::string webScheme(const std::string& address);

}  // namespace host
