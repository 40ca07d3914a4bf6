/*
 * Reads local files into memory and decodes pictures to RGBA on one background thread. push()
 * queues a job under the mutex; run() takes the oldest one and works on it with the lock released,
 * so a long decode does not hold up push(). Results are written into the job itself, and setting
 * `finished` last publishes them to a thread that loads it with acquire order. A job cancelled
 * before its turn is marked finished without being run.
 */
#include "host/web/detail/web_worker.h"

#include <stb/stb_image.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <exception>
#include <optional>
#include <system_error>

namespace host::detail {
namespace {

constexpr std::size_t kReadChunkBytes = 64u << 10;

void readFile(WebJob& job) {
    std::string& body = job.body;
    for (;;) {
        // One byte past the limit is enough to tell a file that is too large.
        const std::size_t before = body.size();
        // With maxBytes 100 the first read asks for 101 bytes. A file of 100 bytes then gives 100,
        // and the next read asks for one byte and meets the end; a file of 101 bytes goes over the
        // limit. The subtraction cannot wrap, as the loop goes on only while the body is within
        // maxBytes.
        body.resize(before + std::min(kReadChunkBytes - 1, job.maxBytes - before) + 1);
        const ssize_t got = ::read(job.file.get(), body.data() + before, body.size() - before);
        // Saved at once, because the resize below may change errno.
        const int error = errno;
        body.resize(before + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
        // A signal broke off the read before it got anything; the body is back at its old size, so
        // the same read is tried again.
        if (got < 0 && error == EINTR) continue;
        if (got < 0) {
            body.clear();
            job.error = "could not read " + job.address + ": " + std::generic_category().message(error);
            return;
        }
        if (got == 0) return;
        if (body.size() > job.maxBytes) {
            body.clear();
            job.tooLarge = true;
            return;
        }
    }
}

struct DeclaredSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The size a PNG's header declares. stb_image turns down the header of a huge picture with a
// reason that does not say so ("unknown image type"), and thumbnails are PNG.
std::optional<DeclaredSize> pngDeclaredSize(const std::string& body) {
    static constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
    // The first 24 bytes hold the signature (8), the chunk length (4), the type "IHDR" (4), the
    // width at 16 and the height at 20.
    if (body.size() < 24 || body.compare(0, 8, kSignature, 8) != 0 || body.compare(12, 4, "IHDR") != 0)
        return std::nullopt;
    const auto bigEndian = [&body](std::size_t at) {
        std::uint32_t value = 0;
        // The bytes 00 00 04 00 give 1024. The cast keeps a byte of 0x80 or more from being
        // sign-extended over the higher bits.
        for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(body[at + i]);
        return value;
    };
    return DeclaredSize{bigEndian(16), bigEndian(20)};
}

std::string undecodable() {
    const char* reason = stbi_failure_reason();
    return std::string("could not be decoded: ") + (reason ? reason : "unknown format");
}

// The reason the picture cannot be kept, or empty with the pixels in `job`.
std::string decodePicture(WebJob& job) {
    // stb_image takes the length as an int, so a longer body would not survive the cast below.
    if (job.body.size() > static_cast<std::size_t>(INT_MAX)) return "too large to decode";
    const auto* bytes = reinterpret_cast<const stbi_uc*>(job.body.data());
    const int length = static_cast<int>(job.body.size());
    // A negative limit counts as 0, which also keeps the unsigned copy below from becoming huge.
    const int maxSide = std::max(0, job.maxPictureSide);
    const auto tooLarge = [maxSide](long long width, long long height) {
        return "too large: " + std::to_string(width) + " x " + std::to_string(height) + " pixels, more than " +
               std::to_string(maxSide) + " on a side";
    };
    // The header alone first: a few bytes can declare a picture of gigabytes.
    const auto side = static_cast<std::uint32_t>(maxSide);
    const std::optional<DeclaredSize> png = pngDeclaredSize(job.body);
    // Compared unsigned, so a declared side beyond the range of int is still found too large.
    if (png && (png->width > side || png->height > side)) return tooLarge(png->width, png->height);
    int width = 0;
    int height = 0;
    int channels = 0;
    if (!stbi_info_from_memory(bytes, length, &width, &height, &channels)) return undecodable();
    if (width > maxSide || height > maxSide) return tooLarge(width, height);
    // The 4 asks for RGBA whatever the file holds; `channels` receives the file's own count and
    // does not describe the buffer.
    stbi_uc* pixels = stbi_load_from_memory(bytes, length, &width, &height, &channels, 4);
    if (!pixels) return undecodable();
    // What is kept is capped even if a format's header and data disagree.
    if (width > maxSide || height > maxSide) {
        stbi_image_free(pixels);
        return tooLarge(width, height);
    }
    // Widened before multiplying: 30000 x 30000 x 4 is 3.6 billion, more than an int holds.
    job.rgba.assign(pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    stbi_image_free(pixels);
    job.width = width;
    job.height = height;
    return {};
}

}  // namespace

void runWebJob(WebJob& job) {
    try {
        if (job.file.isOpen()) {
            readFile(job);
            // Closes the descriptor as soon as the bytes are in memory, not when the last owner
            // lets go of the job.
            job.file = FileHandle();
            if (!job.error.empty() || job.tooLarge) return;
        }
        // Looks at the flag again, since the request may have been dropped during the read and
        // decoding would be wasted.
        if (!job.decode || job.cancelled.load(std::memory_order_relaxed)) return;
        const std::string problem = decodePicture(job);
        if (!problem.empty()) job.error = "image from " + job.address + " " + problem;
    } catch (const std::exception& e) {
        // Out of memory, most likely; the request fails and the game goes on.
        job.body.clear();
        job.rgba.clear();
        job.error = "could not read " + job.address + ": " + e.what();
    }
}

WebWorker::~WebWorker() {
    {
        // The flag changes under the mutex, so the worker cannot miss it between testing its
        // condition and falling asleep. The join then waits for the job in hand.
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_queue.clear();
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

bool WebWorker::push(std::shared_ptr<WebJob> job) {
    {
        const std::lock_guard lock(m_mutex);
        // The thread starts under the lock, so its run() waits until the first job is queued. If
        // the start fails, nothing is queued and a later push() tries again.
        if (!m_thread.joinable()) {
            try {
                m_thread = std::thread([this] { run(); });
            } catch (const std::system_error&) {
                return false;
            }
        }
        m_queue.push_back(std::move(job));
    }
    m_wake.notify_one();
    return true;
}

void WebWorker::run() {
    for (;;) {
        std::shared_ptr<WebJob> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            // Tested before the queue is touched, so stopping wins over jobs still waiting.
            if (m_stopping) return;
            job = std::move(m_queue.front());
            m_queue.pop_front();
        }
        if (!job->cancelled.load(std::memory_order_relaxed)) runWebJob(*job);
        // Must come after the last write to the job: the release store is what makes the results
        // visible to the thread that reads them.
        job->finished.store(true, std::memory_order_release);
    }
}

}  // namespace host::detail
