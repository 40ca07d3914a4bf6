/*
 * Fetches texts and pictures from http, https and file addresses; the caller gets a request at
 * once and looks at it later. start() resolves and checks the address, then sets up a curl
 * transfer for a remote one or a worker job for a local one. The work advances through update(),
 * which drops abandoned requests, collects finished jobs, steps curl and hands new jobs to the
 * worker. A downloaded picture moves from the transfers to the jobs to be decoded. Requests are
 * shared with the caller, so a use count of one means that nobody else holds them.
 */
#include "host/web/web_fetch.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <mutex>
#include <optional>

#include "host/data/content_path.h"
#include "host/web/detail/local_file.h"
#include "host/web/detail/web_worker.h"

namespace host {
namespace {

// Progress below 1 until the request has finished well, so "exactly 1" always means complete.
constexpr double kRunningProgressCap = 0.999;

// For addresses set by configuration, which may name local files; those found in a document go
// through isRemoteScheme() instead.
bool isAllowedConfiguredScheme(const std::string& scheme) {
    return scheme == "https" || scheme == "http" || scheme == "file";
}

bool isRemoteScheme(const std::string& scheme) { return scheme == "https" || scheme == "http"; }

// curl refuses an address with a space, and install folders and careless feeds have them;
// a browser sends it as %20.
std::string withEncodedSpaces(const std::string& address) {
    std::string out;
    // Only spaces change. A '%' is left alone, so an address that is already escaped is not
    // escaped twice.
    for (char c : address) out += c == ' ' ? std::string("%20") : std::string(1, c);
    return out;
}

bool isControl(unsigned char c) { return c < 0x20 || c == 0x7f; }

bool hasControlCharacters(const std::string& text) { return std::any_of(text.begin(), text.end(), isControl); }

// For an error text that ends up in one log line.
std::string printable(std::string text) {
    std::replace_if(text.begin(), text.end(), [](unsigned char c) { return isControl(c); }, '?');
    return text;
}

// At least 1, because curl reads a timeout of 0 as "use the default" or "no limit": 0.0004 seconds
// rounds to 0 and becomes 1.
long milliseconds(double seconds) { return std::max(1L, std::lround(seconds * 1000.0)); }

void initCurlOnce() {
    // The global set-up belongs to the whole process, so several WebFetch objects share one call,
    // made before the first handle exists.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string tooLargeError(const std::string& address, std::size_t maxBytes) {
    return "response from " + address + " too large: more than " + std::to_string(maxBytes) + " bytes";
}

// ---- addresses ----

struct AddressParts {
    std::string scheme;     // "https", without ':'
    std::string authority;  // "host:port", without "//"
    bool hasAuthority = false;
    std::string path;
    std::string query;  // with '?', or empty
};

AddressParts splitAddress(const std::string& address) {
    AddressParts parts;
    std::string rest = address;
    if (const std::size_t hash = rest.find('#'); hash != std::string::npos) rest.erase(hash);
    parts.scheme = webScheme(rest);
    if (!parts.scheme.empty()) rest.erase(0, parts.scheme.size() + 1);
    if (rest.rfind("//", 0) == 0) {
        parts.hasAuthority = true;
        // The search starts after the "//"; an authority with nothing behind it leaves the path
        // empty.
        const std::size_t end = rest.find_first_of("/?", 2);
        parts.authority = rest.substr(2, end == std::string::npos ? std::string::npos : end - 2);
        rest.erase(0, end == std::string::npos ? rest.size() : end);
    }
    const std::size_t q = rest.find('?');
    parts.path = rest.substr(0, q);
    if (q != std::string::npos) parts.query = rest.substr(q);
    return parts;
}

// "." and ".." segments of an absolute path; ".." never climbs above the root.
std::string removeDotSegments(const std::string& path) {
    // "/a/b/../c" pushes a and b, drops b, pushes c and gives "/a/c".
    std::vector<std::string> segments;
    std::size_t start = 1;  // path starts with '/'
    bool trailingSlash = false;
    // `start` may equal the size: "/a/" then yields an empty last segment, which puts the final
    // '/' back.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string segment = path.substr(start, end - start);
        const bool last = end == path.size();
        if (segment == "..") {
            if (!segments.empty()) segments.pop_back();
            // A path that ends in a dot segment names a folder, so "/a/b/.." gives "/a/" and not
            // "/a".
            trailingSlash = last;
        } else if (segment == ".") {
            trailingSlash = last;
        } else {
            segments.push_back(segment);
            trailingSlash = false;
        }
        start = end + 1;
    }
    std::string out;
    for (const std::string& segment : segments) out += "/" + segment;
    if (trailingSlash || out.empty()) out += "/";
    return out;
}

std::string joinAddress(const AddressParts& parts, const std::string& pathAndRest) {
    return parts.scheme + ":" + (parts.hasAuthority ? "//" + parts.authority : "") + pathAndRest;
}

// The path of `relative` with dot segments removed, followed by its query and fragment.
std::string normalisedTail(const std::string& path, const std::string& relative) {
    // npos is the largest value, so the minimum is whichever mark comes first, or npos when there
    // is neither.
    const std::size_t cut = std::min(relative.find('?'), relative.find('#'));
    return removeDotSegments(path) + (cut == std::string::npos ? "" : relative.substr(cut));
}

}  // namespace

std::string webScheme(const std::string& address) {
    const std::size_t colon = address.find(':');
    if (colon == std::string::npos || colon == 0) return {};
    if (!std::isalpha(static_cast<unsigned char>(address[0]))) return {};
    std::string scheme;
    for (std::size_t i = 0; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(address[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return {};
        scheme += static_cast<char>(std::tolower(c));
    }
    return scheme;
}

std::string trimWebAddress(const std::string& address) {
    // Takes the control characters below the space as well, line breaks and tabs among them.
    const auto isSpace = [](unsigned char c) { return c <= 0x20; };
    auto begin = std::find_if_not(address.begin(), address.end(), isSpace);
    // The backward search stops at `begin`, so a text of blanks alone gives an empty string.
    auto end = std::find_if_not(address.rbegin(), std::make_reverse_iterator(begin), isSpace).base();
    return std::string(begin, end);
}

std::string resolveWebAddress(const std::string& base, const std::string& address) {
    // An address with a scheme of its own is complete and does not need the base.
    if (!webScheme(address).empty()) return address;
    const AddressParts b = splitAddress(base);
    if (b.scheme.empty()) return address;
    const std::string withoutFragment = base.substr(0, base.find('#'));
    // An empty reference means the document itself, query included.
    if (address.empty()) return withoutFragment;
    if (address[0] == '#') return withoutFragment + address;
    // "//cdn/x" brings its own host and takes only the scheme from the base.
    if (address.rfind("//", 0) == 0) return b.scheme + ":" + address;
    // A lone query replaces that of the base and keeps its path; after a bare host the path
    // becomes "/".
    if (address[0] == '?') return joinAddress(b, (b.path.empty() && b.hasAuthority ? "/" : b.path) + address);

    // Dot segments count in the path only, so the query and fragment are held back and added again
    // by normalisedTail().
    const std::string relativePath = address.substr(0, std::min(address.find('?'), address.find('#')));
    std::string merged;
    if (address[0] == '/') {
        merged = relativePath;
    } else if (b.path.empty()) {
        merged = "/" + relativePath;
    } else {
        // Drops the last segment of the base: "/a/b.json" with "../c.png" merges to "/a/../c.png"
        // and ends as "/c.png". Without any '/', npos + 1 wraps to 0 and nothing of the base path
        // is kept.
        merged = b.path.substr(0, b.path.rfind('/') + 1) + relativePath;
        // removeDotSegments() starts at index 1 and relies on a leading '/'.
        if (merged[0] != '/') merged.insert(0, "/");
    }
    return joinAddress(b, normalisedTail(merged, address));
}

// ---- requests ----

struct WebFetch::Transfer {
    // Has no owner that frees it: whoever takes a transfer off the list must first remove the
    // handle from the multi handle and clean it up.
    CURL* easy = nullptr;
    std::shared_ptr<WebRequest> request;
    std::size_t maxBytes = 0;
    std::string body;
    bool tooLarge = false;
    // curl writes here through a plain pointer, so a transfer must stay where it is in memory
    // while its handle lives. The list holds pointers, and may grow without moving it.
    char errorText[CURL_ERROR_SIZE] = {};

    // Called by curl for each piece of the body. It counts the bytes received, so the limit holds
    // even if the server announces no length or a wrong one.
    static std::size_t write(char* data, std::size_t size, std::size_t count, void* self) {
        auto& t = *static_cast<Transfer*>(self);
        const std::size_t bytes = size * count;
        if (t.body.size() + bytes > t.maxBytes) {
            t.tooLarge = true;
            return 0;  // any other count than `bytes` ends the transfer
        }
        t.body.append(data, bytes);
        return bytes;
    }
};

struct WebFetch::Work {
    std::shared_ptr<WebRequest> request;
    std::shared_ptr<detail::WebJob> job;
    bool handedOver = false;
};

WebFetch::WebFetch(WebLimits limits) : m_limits(limits) {
    initCurlOnce();
    // A null result is not fatal: startTransfer() reports it for each remote request, and local
    // files still work.
    m_multi = curl_multi_init();
}

WebFetch::~WebFetch() {
    // The worker first: it lets go of every job, and the jobs' files close with them.
    m_worker.reset();
    m_work.clear();
    // Each easy handle has to leave the multi handle before either is cleaned up.
    for (const auto& t : m_transfers) {
        curl_multi_remove_handle(static_cast<CURLM*>(m_multi), t->easy);
        curl_easy_cleanup(t->easy);
    }
    m_transfers.clear();
    if (m_multi) curl_multi_cleanup(static_cast<CURLM*>(m_multi));
}

std::shared_ptr<WebRequest> WebFetch::fetchText(const std::string& address, const WebSource& source) {
    return start(WebRequest::Kind::Text, address, source);
}

std::shared_ptr<WebRequest> WebFetch::fetchImage(const std::string& address, const WebSource& source) {
    return start(WebRequest::Kind::Image, address, source);
}

std::size_t WebFetch::activeCount() const { return m_transfers.size() + m_work.size(); }

// Does not return null: a refused or failed start gives a request that is already done and carries
// the error text.
std::shared_ptr<WebRequest> WebFetch::start(WebRequest::Kind kind, const std::string& address, const WebSource& source) {
    auto request = std::make_shared<WebRequest>();
    request->m_kind = kind;
    const auto fail = [&](std::string error) {
        request->m_done = true;
        request->m_error = std::move(error);
        return request;
    };

    const std::string given = trimWebAddress(address);
    const bool relative = webScheme(given).empty();
    const std::string document = trimWebAddress(source.documentAddress());
    std::optional<std::filesystem::path> path;
    // Only a relative name inside a local document comes this way. A configured address, or one
    // with a scheme, is handled as an address below.
    if (!source.isConfigured() && relative && webScheme(document) == "file") {
        // Resolved as a path, not as an address: "../" must not climb out of the local
        // document's folder, where a web address would just stop at the root.
        std::string why = "the document is not a local file";
        if (const std::optional<std::filesystem::path> at = detail::localFilePath(document))
            path = pathInside(at->parent_path(), detail::relativeFilePath(given), &why);
        if (!path) return fail("address not allowed: \"" + printable(given) + "\" (" + why + ")");
        request->m_address = detail::localFileAddress(*path);
    } else {
        request->m_address = withEncodedSpaces(source.isConfigured() ? given : resolveWebAddress(document, given));
    }
    const std::string scheme = webScheme(request->m_address);
    // A document may only name remote addresses, or the files next to a local document.
    const bool allowed = source.isConfigured() ? isAllowedConfiguredScheme(scheme) : isRemoteScheme(scheme) || path;
    if (scheme == "file" && !path) path = detail::localFilePath(request->m_address);
    // The ends were trimmed above, so a control character found here sits inside the address.
    if (!allowed || (scheme == "file" && !path) || hasControlCharacters(request->m_address))
        return fail("address not allowed: \"" + printable(given) + "\"");

    // Both return an empty text once the request is under way, or the reason it could not start.
    std::string problem = scheme == "file" ? startLocal(request, *path) : startTransfer(request);
    if (!problem.empty()) return fail(std::move(problem));
    return request;
}

std::string WebFetch::startLocal(const std::shared_ptr<WebRequest>& request, const std::filesystem::path& path) {
    // Opening and looking at the file cannot block; the reading waits for the worker.
    detail::OpenedFile opened = detail::openRegularFile(path);
    if (!opened.problem.empty()) return request->m_address + " " + opened.problem;
    // Refuses early by the size at opening. The file may still grow, so the worker counts again
    // against the same limit while reading.
    if (opened.size > m_limits.maxBytes) return tooLargeError(request->m_address, m_limits.maxBytes);
    auto job = std::make_shared<detail::WebJob>();
    job->address = request->m_address;
    job->file = std::move(opened.file);
    job->maxBytes = m_limits.maxBytes;
    job->decode = request->m_kind == WebRequest::Kind::Image;
    job->maxPictureSide = m_limits.maxPictureSide;
    // Only listed here; handOverWork() passes it to the worker during a later update().
    m_work.push_back(std::make_unique<Work>(Work{request, std::move(job)}));
    return {};
}

std::string WebFetch::startTransfer(const std::shared_ptr<WebRequest>& request) {
    if (!m_multi) return "web fetch unavailable: could not start the transfer engine";
    auto transfer = std::make_unique<Transfer>();
    transfer->request = request;
    transfer->maxBytes = m_limits.maxBytes;
    transfer->easy = curl_easy_init();
    if (!transfer->easy) return "web fetch unavailable: could not start a transfer";
    CURL* easy = transfer->easy;
    // curl keeps its own copy of this text, unlike the error buffer and the write target below,
    // which it uses in place.
    curl_easy_setopt(easy, CURLOPT_URL, request->m_address.c_str());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorText);
    // Keeps curl from using signals, which would act on the whole process and not just on this
    // transfer.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // curl enforces the same allow-list, so nothing it parses differently can slip past; a
    // redirect can never leave the web.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    // A negative limit becomes 0, no redirects, because curl takes -1 as no limit at all.
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(std::max(0, m_limits.maxRedirects)));
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, milliseconds(m_limits.connectTimeoutSeconds));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, milliseconds(m_limits.totalTimeoutSeconds));
    // Refuses at once when the announced length is already too much.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(m_limits.maxBytes));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::write);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Reefguard");
    // On failure the handle is freed here, as the transfer never reaches the list that the other
    // clean-up walks through.
    if (curl_multi_add_handle(static_cast<CURLM*>(m_multi), easy) != CURLM_OK) {
        curl_easy_cleanup(easy);
        return "web fetch unavailable: could not queue the transfer";
    }
    m_transfers.push_back(std::move(transfer));
    return {};
}

void WebFetch::update() {
    auto* multi = static_cast<CURLM*>(m_multi);
    // Only this class still holds the request: nobody will look at the answer.
    std::erase_if(m_transfers, [multi](const std::unique_ptr<Transfer>& t) {
        if (t->request.use_count() > 1) return false;
        curl_multi_remove_handle(multi, t->easy);
        curl_easy_cleanup(t->easy);
        return true;
    });
    // Jobs are handed over last, so a picture whose download ends in this update goes to the
    // worker at once and not a frame later.
    collectWork();
    if (!m_transfers.empty()) stepTransfers();
    handOverWork();
}

void WebFetch::stepTransfers() {
    auto* multi = static_cast<CURLM*>(m_multi);
    int running = 0;
    // Does what can be done now and returns without waiting for the network.
    curl_multi_perform(multi, &running);

    // Copy the messages first: removing a handle invalidates what info_read returned.
    std::vector<std::pair<CURL*, CURLcode>> ended;
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left))
        if (message->msg == CURLMSG_DONE) ended.emplace_back(message->easy_handle, message->data.result);
    for (const auto& message : ended) {
        CURL* const easy = message.first;
        const CURLcode result = message.second;
        auto it = std::find_if(m_transfers.begin(), m_transfers.end(), [easy](const auto& t) { return t->easy == easy; });
        if (it == m_transfers.end()) continue;
        // Must run before the handle is cleaned up, since it asks the handle for the response
        // code.
        finish(**it, result);
        curl_multi_remove_handle(multi, easy);
        curl_easy_cleanup(easy);
        // Shifts the later entries, so each ended transfer is looked up afresh.
        m_transfers.erase(it);
    }

    for (const auto& t : m_transfers) {
        // Stays at -1 when the server gave no length; the progress is then left as it was.
        curl_off_t announced = -1;
        curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
        if (announced > 0)
            t->request->m_progress = std::min(static_cast<double>(t->body.size()) / static_cast<double>(announced), kRunningProgressCap);
    }
}

// Turns an ended transfer into an answer. An error or a text completes the request here; a picture
// goes on to the worker and stays not done until collectWork() sees its job finished.
void WebFetch::finish(Transfer& transfer, int curlResult) {
    WebRequest& request = *transfer.request;
    long status = 0;
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
    request.m_status = static_cast<int>(status);
    request.m_progress = std::min(request.m_progress, kRunningProgressCap);
    const auto failWith = [&request](std::string error) {
        request.m_error = std::move(error);
        request.m_done = true;
    };

    const auto result = static_cast<CURLcode>(curlResult);
    // Tested before the general errors: stopping in write() makes curl report a write error, which
    // would hide the real reason.
    if (transfer.tooLarge || result == CURLE_FILESIZE_EXCEEDED)
        return failWith(tooLargeError(request.m_address, transfer.maxBytes));
    // The buffer holds the more detailed text when curl filled it in; otherwise the general text
    // for the code is used.
    if (result != CURLE_OK) return failWith(transfer.errorText[0] ? transfer.errorText : curl_easy_strerror(result));
    // An HTTP error is still a success for curl here, so the status is checked separately. The
    // server's body is kept beside the error.
    if (status >= 400) {
        request.m_body = std::move(transfer.body);
        return failWith("HTTP " + std::to_string(status) + " from " + request.m_address);
    }

    if (request.m_kind == WebRequest::Kind::Image) {
        // No file and no byte limit are set: the body is already here and within the limit, so the
        // worker goes straight to decoding.
        auto job = std::make_shared<detail::WebJob>();
        job->address = request.m_address;
        job->body = std::move(transfer.body);
        job->decode = true;
        job->maxPictureSide = m_limits.maxPictureSide;
        m_work.push_back(std::make_unique<Work>(Work{transfer.request, std::move(job)}));
        return;
    }
    request.m_body = std::move(transfer.body);
    request.m_progress = 1.0;
    request.m_done = true;
}

// Moves answers from finished jobs into their requests. This happens on the thread that calls
// update(), so the worker never touches a request.
void WebFetch::collectWork() {
    std::erase_if(m_work, [](const std::unique_ptr<Work>& work) {
        detail::WebJob& job = *work->job;
        // The count is one when only this entry is left. The worker may still hold the job, which
        // stays alive through its own shared pointer after the entry is gone.
        if (work->request.use_count() == 1) {
            // Nobody waits for it: the worker skips it, or lets it go when it is done.
            job.cancelled.store(true, std::memory_order_relaxed);
            return true;
        }
        // The acquire load pairs with the worker's release store; the job's results may be read
        // only after it has given true.
        if (!work->handedOver || !job.finished.load(std::memory_order_acquire)) return false;

        WebRequest& request = *work->request;
        request.m_done = true;
        if (job.tooLarge) {
            request.m_error = tooLargeError(request.m_address, job.maxBytes);
            return true;
        }
        // Moved before the error check, so a picture that failed to decode still gives its raw
        // bytes. After a read error the body is empty.
        request.m_body = std::move(job.body);
        if (!job.error.empty()) {
            request.m_error = std::move(job.error);
            return true;
        }
        if (request.m_kind == WebRequest::Kind::Image) {
            // Here, not on the worker: each picture in memory takes a name from a counter.
            request.m_texture = Texture::fromPixels(request.m_address, job.width, job.height, std::move(job.rgba));
            if (!request.m_texture.valid()) {
                request.m_error = "image from " + request.m_address + " could not be decoded: empty picture";
                return true;
            }
        }
        // Reached only without an error, so a failed request does not show a progress of 1.
        request.m_progress = 1.0;
        return true;
    });
}

void WebFetch::handOverWork() {
    std::erase_if(m_work, [this](const std::unique_ptr<Work>& work) {
        if (work->handedOver) return false;
        // The worker is created with the first job, so fetching remote texts alone starts no
        // thread.
        if (!m_worker) m_worker = std::make_unique<detail::WebWorker>();
        // The job is shared, not moved, because collectWork() must still find its result through
        // this entry.
        work->handedOver = m_worker->push(work->job);
        if (work->handedOver) return false;
        // Without a thread the job would never finish, so the request is completed with an error
        // here and the entry dropped.
        work->request->m_done = true;
        work->request->m_error = "web fetch unavailable: could not start the worker thread";
        return true;
    });
}

}  // namespace host
