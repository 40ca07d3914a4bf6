/*
 * Answers HTTP requests on the loopback interface from one background thread, with responses that
 * a test registers by path. The thread waits in poll for a connection or a wake-up byte and
 * handles one client at a time, closing the connection after the reply unless the response is
 * meant to stall. Routes, request counts and the stop flag are shared with the test's threads
 * under m_mutex. stop() wakes and joins the thread before it closes the sockets that thread uses.
 */
#include "host/testing/loopback_http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <utility>

namespace host::testing {
namespace {

// Limit for the whole request head, not for each read.
constexpr int kRequestWaitMs = 3000;

const char* reasonPhrase(int status) {
    switch (status) {
        case 200: return "OK";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 303: return "See Other";
        case 307: return "Temporary Redirect";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        default: return "Status";
    }
}

bool sendAll(int socket, const char* data, std::size_t size) {
    while (size > 0) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed
        // connection into an error return instead of a SIGPIPE that would end the process.
        const ssize_t sent = ::send(socket, data, size, MSG_NOSIGNAL);
        if (sent <= 0) return false;  // the client went away (a cut-off download)
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

// The request head up to the blank line; empty when the client sends none in time.
std::string readHead(int client) {
    std::string head;
    // A fixed deadline, so a client sending a byte now and then cannot extend the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRequestWaitMs);
    char buffer[4096];
    // The whole text is searched each time because the blank line may be split across two reads.
    // At the size limit the head is returned as it stands, without a blank line.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return {};
        pollfd p{client, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return {};
        const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
        if (got <= 0) return {};
        head.append(buffer, static_cast<std::size_t>(got));
    }
    return head;
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer() {
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port; getsockname below reads back which one, so
    // parallel test runs do not collide.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listen, 16) != 0 || ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::pipe2(m_wake, O_CLOEXEC) != 0) {
        std::perror("LoopbackHttpServer: could not listen on 127.0.0.1");
        return;
    }
    m_port = ntohs(address.sin_port);
    // Started last, once the listening socket and the pipe that run() polls are ready. After a
    // failed setup no thread exists, which stop() allows for.
    m_thread = std::thread([this] { run(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    // Joins the thread first, so nothing polls the pipe when it is closed.
    stop();
    for (int& fd : m_wake)
        if (fd >= 0) ::close(std::exchange(fd, -1));
}

void LoopbackHttpServer::serve(const std::string& path, HttpResponse response) {
    std::lock_guard lock(m_mutex);
    // Replaces an earlier response for the same key. A key may include a query, which handle()
    // then prefers to the bare path.
    m_routes[path] = std::move(response);
}

void LoopbackHttpServer::serveText(const std::string& path, std::string body, std::string contentType) {
    HttpResponse response;
    response.body = std::move(body);
    response.contentType = std::move(contentType);
    serve(path, std::move(response));
}

std::string LoopbackHttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

// Counts are kept without the query, so a request for "/a?x=1" is found under "/a". Requests
// answered with 404 count too.
int LoopbackHttpServer::requestCount(const std::string& path) const {
    std::lock_guard lock(m_mutex);
    auto it = m_counts.find(path);
    return it == m_counts.end() ? 0 : it->second;
}

void LoopbackHttpServer::stop() {
    {
        std::lock_guard lock(m_mutex);
        // Makes a second call harmless, such as the destructor's after a test has called stop()
        // itself.
        if (m_stopping) return;
        m_stopping = true;
    }
    if (m_wake[1] >= 0) {
        const char byte = 1;
        // Poll waits without a time limit, so this byte is what gets the thread out of it.
        [[maybe_unused]] const ssize_t written = ::write(m_wake[1], &byte, 1);
    }
    // The thread adds to m_held and uses m_listen without the lock; both may be touched here only
    // after the join.
    if (m_thread.joinable()) m_thread.join();
    for (int fd : m_held) ::close(fd);
    m_held.clear();
    if (m_listen >= 0) ::close(std::exchange(m_listen, -1));
}

void LoopbackHttpServer::run() {
    for (;;) {
        pollfd fds[2] = {{m_listen, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        // An interrupted poll comes back negative and is simply tried again.
        if (::poll(fds, 2, -1) < 0) continue;
        // Checked before the listening socket, so a stop wins over a waiting connection. The byte
        // can stay unread because the loop ends here.
        if (fds[1].revents != 0) return;
        if ((fds[0].revents & POLLIN) == 0) continue;
        const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        handle(client);
    }
}

void LoopbackHttpServer::handle(int client) {
    // A client that stops reading must not hang the server (and with it the test's stop()).
    const timeval sendTimeout{5, 0};
    ::setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof sendTimeout);
    const std::string head = readHead(client);
    // "GET /path?query HTTP/1.1"
    const std::size_t targetStart = head.find(' ');
    const std::size_t targetEnd = targetStart == std::string::npos ? std::string::npos : head.find(' ', targetStart + 1);
    // Also reached with the empty head of a timeout. The client gets no reply and the request is
    // not counted.
    if (targetEnd == std::string::npos) {
        ::close(client);
        return;
    }
    // For "GET /a?x=1 HTTP/1.1" the target is "/a?x=1" and the path "/a".
    const std::string target = head.substr(targetStart + 1, targetEnd - targetStart - 1);
    const std::string path = target.substr(0, target.find('?'));

    HttpResponse response;
    {
        std::lock_guard lock(m_mutex);
        ++m_counts[path];
        auto it = m_routes.find(target);
        if (it == m_routes.end()) it = m_routes.find(path);
        if (it != m_routes.end()) {
            // Copied under the lock and sent after it is released, so a slow client does not block
            // serve() or requestCount().
            response = it->second;
        } else {
            response.status = 404;
            response.body = "not found: " + path;
        }
    }

    // Filler replaces the body when both are set.
    const std::size_t length = response.fillerBytes > 0 ? response.fillerBytes : response.body.size();
    std::string headers = "HTTP/1.1 " + std::to_string(response.status) + " " + reasonPhrase(response.status) + "\r\n";
    headers += "Content-Type: " + response.contentType + "\r\n";
    // Without this header the client learns where the body ends only from the connection closing.
    if (response.announceLength) headers += "Content-Length: " + std::to_string(length) + "\r\n";
    if (!response.location.empty()) headers += "Location: " + response.location + "\r\n";
    headers += "Connection: close\r\n\r\n";
    bool open = sendAll(client, headers.data(), headers.size());

    if (response.stall) {
        // The headers still announce the full length: with a 10-byte body and a stall after 4, the
        // client is promised 10, gets 4 and waits until stop() closes the socket.
        const std::size_t part = std::min(response.bytesBeforeStall, response.body.size());
        if (open) sendAll(client, response.body.data(), part);
        // Held open, not served: the accept loop goes on answering other requests.
        m_held.push_back(client);
        return;
    }
    if (response.fillerBytes > 0) {
        // One block is sent repeatedly, so a large download needs little memory: 150000 bytes go
        // out as 65536, 65536 and 18928. A failed send ends the loop.
        const std::string chunk(64 * 1024, 'x');
        for (std::size_t left = response.fillerBytes; open && left > 0;) {
            const std::size_t n = std::min(left, chunk.size());
            open = sendAll(client, chunk.data(), n);
            left -= n;
        }
    } else if (open) {
        sendAll(client, response.body.data(), response.body.size());
    }
    ::shutdown(client, SHUT_WR);
    ::close(client);
}

}  // namespace host::testing
