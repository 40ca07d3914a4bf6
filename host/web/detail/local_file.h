#pragma once
// Local files named by file: addresses: where an address points on the disk, and opening it
// without ever blocking on something that is not a plain file (a pipe waits for a writer, a
// device may never end).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace host::detail {

/// The local path of a `file:` address ("file:///a/b%20c.png" is "/a/b c.png"; query and
/// fragment are dropped), or none when the address is not a local file address: another
/// scheme, another host, no absolute path, a NUL.
[[nodiscard]] std::optional<std::filesystem::path> localFilePath(const std::string& address);

/// The `file:` address of an absolute local path; localFilePath() gives the path back.
[[nodiscard]] std::string localFileAddress(const std::filesystem::path& path);

/// A relative reference as a document names it, read as a path: escapes decoded, query and
/// fragment dropped ("thumbs/a%20b.png?x=1" is "thumbs/a b.png").
[[nodiscard]] std::string relativeFilePath(const std::string& reference);

/// An open file descriptor, closed with this object.
class FileHandle {
public:
    FileHandle() = default;
    explicit FileHandle(int fd) : m_fd(fd) {}
    ~FileHandle();
    FileHandle(FileHandle&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    [[nodiscard]] int get() const { return m_fd; }
    [[nodiscard]] bool isOpen() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

struct OpenedFile {
    /// Closed when the file was refused.
    FileHandle file;
    /// Bytes, when open.
    std::uintmax_t size = 0;
    /// Why it was refused ("is a pipe, not a file"), without the address; empty when open.
    std::string problem;
};

/// Opens a regular file for reading. A folder, a pipe, a socket or a device is refused at
/// once: the open never blocks, and what it opened is checked before anything is read.
[[nodiscard]] OpenedFile openRegularFile(const std::filesystem::path& path);

}  // namespace host::detail
