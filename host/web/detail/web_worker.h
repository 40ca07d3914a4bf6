#pragma once
// The slow local part of a web fetch, done off the frame: reading a local file and decoding
// a picture. The main thread hands a job over and looks once a frame whether it finished.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/web/detail/local_file.h"

namespace host::detail {

struct WebJob {
    // Set before the hand-over; the worker only reads them.
    /// For error texts.
    std::string address;
    /// A local file to read first; closed when `body` already holds the input.
    FileHandle file;
    std::size_t maxBytes = 0;
    /// A picture: decode the body into RGBA pixels.
    bool decode = false;
    int maxPictureSide = 0;

    // The answer, written by the worker; the main thread reads it once `finished` holds.
    std::string body;
    /// The file holds more than maxBytes.
    bool tooLarge = false;
    /// A complete error text, or empty.
    std::string error;
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;

    /// Set by the main thread when nobody wants the answer any more: skipped if not started.
    std::atomic<bool> cancelled{false};
    std::atomic<bool> finished{false};
};

/// Does the job's work on the calling thread: read, then decode. Never throws.
void runWebJob(WebJob& job);

/// One thread running jobs in the order they were handed over. Started with the first job.
class WebWorker {
public:
    WebWorker() = default;
    /// Drops the jobs not started yet and waits only for the one in hand.
    ~WebWorker();
    WebWorker(const WebWorker&) = delete;
    WebWorker& operator=(const WebWorker&) = delete;

    /// False when the thread could not be started; the job will then never run.
    [[nodiscard]] bool push(std::shared_ptr<WebJob> job);

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<WebJob>> m_queue;
    bool m_stopping = false;
    std::thread m_thread;
};

}  // namespace host::detail
