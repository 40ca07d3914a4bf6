#pragma once
// Web fetches on the main thread: transfers move on a little every frame (update() never
// waits on the network), and a routine waits on a request with
// `co_await until(request)`. Local files are read, and pictures decoded, on a worker thread
// of the fetch, so no frame waits on a disk or a decoder either.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/ui/texture.h"

namespace host {

namespace detail {
class WebWorker;
}  // namespace detail

/// Limits that every transfer runs under, so a slow or hostile server cannot hold a request
/// open or fill memory.
struct WebLimits {
    double connectTimeoutSeconds = 10.0;
    /// The whole transfer, redirects included.
    double totalTimeoutSeconds = 30.0;
    /// A response body larger than this is cut off with an error.
    std::size_t maxBytes = 4u << 20;
    int maxRedirects = 5;
    /// A picture wider or taller than this is refused before it is decoded: thumbnails are
    /// drawn far smaller, and a tiny file can declare a huge picture.
    int maxPictureSide = 1024;
};

/// Where an address came from decides which schemes it may use.
class WebSource {
public:
    /// Configuration and scene data: https, http or file (the shipped default feed).
    static WebSource configured() { return WebSource(true, {}); }
    /// Read from a document fetched from `documentAddress`: an absolute address must be https
    /// or http; a relative one resolves against the document's address (so it keeps the
    /// document's scheme, and a remote document can never name a local file). A local
    /// document's relative names stay inside its folder: ".." out of it, or a root, is refused.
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
    /// of 400 or more, too large, a local file that is not a regular file, or (images)
    /// undecodable or larger than WebLimits::maxPictureSide.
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

/// Used from the main thread only. Its worker thread reads local files and decodes pictures
/// into jobs of its own and never touches a request.
class WebFetch {
public:
    explicit WebFetch(WebLimits limits = {});
    /// Waits only for the file or picture the worker has in hand; unfinished requests stay
    /// unfinished.
    ~WebFetch();
    WebFetch(const WebFetch&) = delete;
    WebFetch& operator=(const WebFetch&) = delete;

    /// Starts a fetch. A refused address (or a local file that is missing, too large or not a
    /// regular file) gives a request that is already done, with its error. A request that
    /// nobody holds any more is cancelled at the next update.
    std::shared_ptr<WebRequest> fetchText(const std::string& address, const WebSource& source = WebSource::configured());
    std::shared_ptr<WebRequest> fetchImage(const std::string& address, const WebSource& source = WebSource::configured());

    /// Frame step: moves every transfer on without waiting and finishes the requests whose
    /// transfer, file read or decoding ended. Work for the worker is handed over at the end of
    /// the step, so a request that needs the worker is never done in the step that asked.
    void update();

    void setLimits(const WebLimits& limits) { m_limits = limits; }
    [[nodiscard]] const WebLimits& limits() const { return m_limits; }
    /// Requests still running: transfers, and files or pictures being read or decoded.
    [[nodiscard]] std::size_t activeCount() const;

private:
    struct Transfer;
    struct Work;
    std::shared_ptr<WebRequest> start(WebRequest::Kind kind, const std::string& address, const WebSource& source);
    // Each gives the reason the request could not start, or empty.
    std::string startLocal(const std::shared_ptr<WebRequest>& request, const std::filesystem::path& path);
    std::string startTransfer(const std::shared_ptr<WebRequest>& request);
    void stepTransfers();
    void finish(Transfer& transfer, int curlResult);
    void collectWork();
    void handOverWork();

    WebLimits m_limits;
    void* m_multi = nullptr;  // CURLM*
    std::vector<std::unique_ptr<Transfer>> m_transfers;
    // Waiting for the worker, or for the next update to hand it over.
    std::vector<std::unique_ptr<Work>> m_work;
    std::unique_ptr<detail::WebWorker> m_worker;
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
