#pragma once
// A real HTTP/1.1 server on 127.0.0.1 for tests: it serves what a test puts under a path,
// on a thread of its own, so that the game's frame loop can fetch from it as from any
// server. Besides ordinary answers it can stall, stop half-way or send far too much.

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace host::testing {

struct HttpResponse {
    int status = 200;
    std::string contentType = "text/plain";
    std::string body;
    /// Sends headers (and the first `bytesBeforeStall` bytes of the body) and then nothing more,
    /// holding the connection open until the server stops.
    bool stall = false;
    std::size_t bytesBeforeStall = 0;
    /// False: no Content-Length; the body ends when the connection closes.
    bool announceLength = true;
    /// Sends this many bytes of filler instead of `body` (0: the body).
    std::size_t fillerBytes = 0;
    /// A "Location" header (with a 3xx status).
    std::string location;
};

class LoopbackHttpServer {
public:
    /// Listens on an ephemeral port of 127.0.0.1.
    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    /// What `path` ("/feed.xml") answers from now on. Unknown paths answer 404.
    void serve(const std::string& path, HttpResponse response);
    void serveText(const std::string& path, std::string body, std::string contentType = "text/plain");

    [[nodiscard]] int port() const { return m_port; }
    /// "http://127.0.0.1:<port>" followed by `path`.
    [[nodiscard]] std::string url(const std::string& path) const;
    /// How many requests asked for `path` so far (a query string does not count as part of it).
    [[nodiscard]] int requestCount(const std::string& path) const;

    /// Stops listening and closes every connection (a server that has gone away).
    void stop();

private:
    void run();
    void handle(int client);

    int m_listen = -1;
    int m_wake[2] = {-1, -1};
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::map<std::string, HttpResponse> m_routes;
    std::map<std::string, int> m_counts;
    std::vector<int> m_held;  // stalled connections, closed on stop
    bool m_stopping = false;
    std::thread m_thread;
};

}  // namespace host::testing
