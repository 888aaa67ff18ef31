/*
 * Keeps files holding one user's secrets where no other user can own or change them.
 * WritePrivateFile vets or creates the parent folder through EnsurePrivateFolder, then writes with
 * WriteFileAtomically and owner-only permissions. ReadOwnFile opens without following links and
 * checks the opened file's owner and mode through NotOwnReason. On Windows these checks are
 * skipped.
 */
#include "sys/PrivateFiles.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "sys/FileSystem.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace sys {

namespace {

// A trailing separator would make lstat look through a link at the folder's place.
std::string WithoutTrailingSeparators(std::string path) {
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
    // "/" keeps its slash because of the size guard, "a/b//" becomes "a/b", and an empty path
    // becomes ".".
    return path.empty() ? "." : path;
}

#ifndef _WIN32
[[noreturn]] void Fail(const std::string& what, const std::string& path, int error) {
    throw std::runtime_error(what + " \"" + path + "\": " + std::strerror(error));
}

// Why a file or folder is not the user's own; empty when it is.
std::string NotOwnReason(const struct stat& status) {
    if (status.st_uid != ::geteuid()) return "it belongs to another user";
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) return "other users may write to it";
    return {};
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    // Closes on every way out of ReadOwnFile, including the runtime_error thrown by Fail.
    ~FileDescriptor() { ::close(fd_); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};
#endif

void EnsurePrivateFolder(const std::string& folder) {
    const std::string path = WithoutTrailingSeparators(folder);
#ifdef _WIN32
    std::error_code error;
    std::filesystem::create_directory(std::filesystem::u8path(path), error);
    if (error) throw std::runtime_error("cannot create folder \"" + path + "\": " + error.message());
#else
    // An entry already there is not an error here; it is examined below, with lstat so that a link
    // at the folder's name is seen as a link and not as its target.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) Fail("cannot create folder", path, errno);
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) Fail("cannot examine folder", path, errno);
    std::string reason;
    if (S_ISLNK(status.st_mode))
        reason = "it is a link";
    else if (!S_ISDIR(status.st_mode))
        reason = "it is not a folder";
    else
        reason = NotOwnReason(status);
    if (!reason.empty()) throw std::runtime_error("the folder \"" + path + "\" is not the user's own: " + reason);
#endif
}

}  // namespace

std::string PrivateTempDirectory(const std::string& name) {
#ifdef _WIN32
    (void)name;
    return TempDirectory();
#else
    // With TempDirectory "/tmp/", name "app" and user id 1000, this gives "/tmp/app-1000/".
    return TempDirectory() + name + "-" + std::to_string(::geteuid()) + "/";
#endif
}

void WritePrivateFile(const std::string& path, const std::string& content) {
    // A bare file name has an empty parent, which WithoutTrailingSeparators turns into ".".
    const std::filesystem::path folder = std::filesystem::u8path(path).parent_path();
    const std::u8string folderText = folder.u8string();
    EnsurePrivateFolder(std::string(folderText.begin(), folderText.end()));
    WriteFileAtomically(path, content, true);
}

std::optional<std::string> ReadOwnFile(const std::string& path) {
#ifdef _WIN32
    if (!FileExists(path)) return std::nullopt;
    return ReadFile(path);
#else
    // Not through a link, and without waiting on a pipe someone left at the path.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        // No file, a non-folder on the way, or a link refused by O_NOFOLLOW all count as no file
        // of the user's.
        if (error == ENOENT || error == ENOTDIR || error == ELOOP) return std::nullopt;
        struct stat status {};
        // Permission denied on a file that belongs to someone else means "not the user's", not a
        // failure.
        if (error == EACCES && ::lstat(path.c_str(), &status) == 0 && status.st_uid != ::geteuid()) return std::nullopt;
        Fail("cannot open file", path, error);
    }
    const FileDescriptor file(fd);
    struct stat status {};
    // fstat looks at the very file that was opened, so a name swapped after the open cannot pass
    // the check.
    if (::fstat(file.get(), &status) != 0) Fail("cannot examine file", path, errno);
    if (!S_ISREG(status.st_mode) || !NotOwnReason(status).empty()) return std::nullopt;
    std::string content;
    char buffer[8192];
    for (;;) {
        const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
        if (got == 0) return content;
        if (got < 0) {
            if (errno == EINTR) continue;
            Fail("cannot read file", path, errno);
        }
        content.append(buffer, static_cast<size_t>(got));
    }
#endif
}

}  // namespace sys
