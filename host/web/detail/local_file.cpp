/*
 * Turns file: addresses into local paths and back, and opens a path only when it leads to a
 * regular file. The query and fragment are cut off before the escapes are decoded, so an escaped
 * '?' or '#' stays part of the file name. Opening gives either a descriptor with its size or a
 * problem text, and the handle closes the descriptor on each early return.
 */
#include "host/web/detail/local_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cctype>
#include <string_view>
#include <system_error>

namespace host::detail {
namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A '%' without two hex digits after it stays as it is, as browsers take it.
std::string percentDecoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text: "%4" at the end is copied as it stands, while
        // "%20" gives 2 * 16 + 0 = 32, a space.
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            // Decoded output is not scanned again, so "%2520" becomes "%20" and not a space.
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string_view withoutQueryOrFragment(std::string_view reference) {
    return reference.substr(0, reference.find_first_of("?#"));
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string kindProblem(mode_t mode) {
    if (S_ISDIR(mode)) return "is a folder, not a file";
    if (S_ISFIFO(mode)) return "is a pipe, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a file";
    if (S_ISSOCK(mode)) return "is a socket, not a file";
    return "is not a regular file";
}

OpenedFile refused(std::string problem) {
    OpenedFile out;
    out.problem = std::move(problem);
    return out;
}

OpenedFile refusedByErrno() {
    // Read before the texts are built, since allocating may change errno.
    const int error = errno;
    return refused("could not be opened: " + std::generic_category().message(error));
}

}  // namespace

std::optional<std::filesystem::path> localFilePath(const std::string& address) {
    std::string_view rest = address;
    if (rest.size() < 5 || !equalsIgnoringCase(rest.substr(0, 5), "file:")) return std::nullopt;
    rest = withoutQueryOrFragment(rest.substr(5));
    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        const std::size_t slash = rest.find('/');
        if (slash == std::string_view::npos) return std::nullopt;
        const std::string_view host = rest.substr(0, slash);
        if (!host.empty() && !equalsIgnoringCase(host, "localhost")) return std::nullopt;
        rest.remove_prefix(slash);
    }
    if (rest.empty() || rest.front() != '/') return std::nullopt;
    const std::string path = percentDecoded(rest);
    // Checked after decoding, because "%00" turns into a NUL only there, and the system calls
    // would take the path as ending at it.
    if (path.find('\0') != std::string::npos) return std::nullopt;
    // Works on the text alone: "/a/../b" becomes "/b" without a look at the disk, so symbolic
    // links are not resolved.
    return std::filesystem::path(path).lexically_normal();
}

std::string localFileAddress(const std::filesystem::path& path) {
    std::string out = "file://";
    for (char c : path.string()) {
        // A bare '%' could be decoded on the way back, and '?' or '#' would cut the path short.
        switch (c) {
            case '%': out += "%25"; break;
            case ' ': out += "%20"; break;
            case '?': out += "%3F"; break;
            case '#': out += "%23"; break;
            default: out += c;
        }
    }
    return out;
}

std::string relativeFilePath(const std::string& reference) { return percentDecoded(withoutQueryOrFragment(reference)); }

FileHandle::~FileHandle() {
    if (m_fd >= 0) ::close(m_fd);
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = other.m_fd;
        // The source gives up the descriptor, so that it is closed once only.
        other.m_fd = -1;
    }
    return *this;
}

OpenedFile openRegularFile(const std::filesystem::path& path) {
    // Looking before opening keeps devices closed: opening some has effects of its own.
    struct stat named {};
    if (::stat(path.c_str(), &named) != 0) return refusedByErrno();
    if (!S_ISREG(named.st_mode)) return refused(kindProblem(named.st_mode));

    // Non-blocking, so a pipe swapped in after the look cannot hold the open.
    FileHandle file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!file.isOpen()) return refusedByErrno();
    struct stat opened {};
    // Asks the descriptor, not the name, so the kind and size belong to what was really opened
    // even if the path was replaced since the first look.
    if (::fstat(file.get(), &opened) != 0) return refusedByErrno();
    if (!S_ISREG(opened.st_mode)) return refused(kindProblem(opened.st_mode));

    OpenedFile out;
    out.file = std::move(file);
    out.size = static_cast<std::uintmax_t>(opened.st_size);
    return out;
}

}  // namespace host::detail
