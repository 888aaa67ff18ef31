/*
 * Wraps the file operations the program needs behind UTF-8 path strings, using Windows
 * wide-character calls or POSIX calls as chosen at compile time. Errors either come back as a
 * harmless value (false, the input path, an empty string, a silent no-op) or are raised as
 * std::runtime_error naming the path with the system's error text. No state is kept between calls.
 */
#include "sys/FileSystem.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>

#include "sys/WindowsText.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace sys {

namespace fs = std::filesystem;

bool FileExists(const std::string& path) {
    std::error_code ec;
    // The error_code overload keeps a missing or unreadable path from throwing, so any error
    // counts as no file; an empty path is turned away before u8path sees it.
    return !path.empty() && fs::is_regular_file(fs::u8path(path), ec);
}

std::string TempDirectory() {
#ifdef _WIN32
    // The user's own folder as Windows names it (TMP, TEMP, the profile), in full even
    // where the user's name lies outside the ANSI code page.
    wchar_t buffer[MAX_PATH + 2];
    // GetTempPathW returns the length without its terminator when the path fits, or the size it
    // would need when it does not; only the first case, at most MAX_PATH + 1, is accepted.
    const DWORD length = GetTempPathW(MAX_PATH + 2, buffer);
    std::string dir = length > 0 && length <= MAX_PATH + 1 ? windows::Narrow(std::wstring(buffer, length)) : "";
#else
    std::error_code ec;
    std::string dir = fs::temp_directory_path(ec).string();
    if (ec) dir.clear();
#endif
    // Any failure falls back to the current folder, so callers always get a usable prefix such as
    // "./".
    if (dir.empty()) dir = ".";
    const char last = dir.back();
    if (last != '/' && last != '\\') dir += static_cast<char>(fs::path::preferred_separator);
    return dir;
}

std::string ExecutablePath() {
#ifdef _WIN32
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        // A result equal to the buffer size means the name was cut short, so the buffer doubles
        // (260, 520, 1040…) and the call repeats; a failure returning 0 ends the loop with an
        // empty string.
        if (length < name.size()) {
            name.resize(length);
            return windows::Narrow(name);
        }
        name.resize(name.size() * 2);
    }
#else
    std::error_code ec;
    // When the link cannot be read, the error code leaves an empty path.
    return fs::read_symlink("/proc/self/exe", ec).string();
#endif
}

std::string AbsolutePath(const std::string& path) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(fs::u8path(path), ec);
    if (ec) return path;
    // lexically_normal drops "." and ".." without touching the disk, so "a/./b/../c" from /home/u
    // becomes "/home/u/a/c"; the char8_t text is copied byte for byte into std::string.
    const std::u8string text = absolute.lexically_normal().u8string();
    return std::string(text.begin(), text.end());
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(fs::u8path(path), std::ios::binary);
    if (!in) throw std::runtime_error("cannot open file \"" + path + "\": " + std::strerror(errno));
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad()) throw std::runtime_error("cannot read file \"" + path + "\"");
    return content.str();
}

namespace {
std::string SiblingName(const std::string& path) {
    std::random_device rd;
    // The sibling sits in the target's own folder so the later rename stays within one file
    // system; for example "cfg" becomes "cfg.tmp42".
    return path + ".tmp" + std::to_string(rd() % 1000000u);
}

#ifdef _WIN32
[[noreturn]] void FailWindows(const std::string& what, const std::string& path) {
    throw std::runtime_error(what + " \"" + path + "\": " + windows::LastErrorText());
}

// Keeps the error of the call that failed while the sibling is removed.
[[noreturn]] void FailAndRemove(const std::string& what, const std::string& path, const std::wstring& sibling) {
    // Read before DeleteFileW, which may overwrite the thread's last error.
    const DWORD code = GetLastError();
    DeleteFileW(sibling.c_str());
    throw std::runtime_error(what + " \"" + path + "\": " + windows::ErrorText(code));
}
#else
[[noreturn]] void Fail(const std::string& what, const std::string& path) {
    throw std::runtime_error(what + " \"" + path + "\": " + std::strerror(errno));
}
#endif
}  // namespace

void WriteFileAtomically(const std::string& path, const std::string& content, bool ownerOnly) {
    const std::string temp = SiblingName(path);
#ifdef _WIN32
    // The user's temporary folder, where this file lives, is private to the user there;
    // the file takes that folder's permissions.
    (void)ownerOnly;
    const std::wstring wideTemp = windows::Widen(temp);
    // CREATE_NEW on a fresh name: nothing planted at the sibling's path is ever followed.
    HANDLE file = CreateFileW(wideTemp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) FailWindows("cannot create file", temp);
    const char* data = content.data();
    size_t left = content.size();
    while (left > 0) {
        // WriteFile takes a DWORD count, so the content goes in pieces of at most 1 GiB: 3.5 GiB
        // goes as 1, 1, 1 and 0.5 GiB. A short write only moves data forward by what was written.
        const DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
        DWORD written = 0;
        if (!WriteFile(file, data, chunk, &written, nullptr)) {
            // CloseHandle may change the last error, so the write's code is saved and restored for
            // FailAndRemove to report.
            const DWORD code = GetLastError();
            CloseHandle(file);
            SetLastError(code);
            FailAndRemove("cannot write file", temp, wideTemp);
        }
        data += written;
        left -= written;
    }
    // Flushing before the rename puts the content on disk before the name points at it.
    if (!FlushFileBuffers(file)) {
        const DWORD code = GetLastError();
        CloseHandle(file);
        SetLastError(code);
        FailAndRemove("cannot write file", temp, wideTemp);
    }
    CloseHandle(file);
    // Renaming over `path` replaces a link planted there rather than writing through it.
    if (!MoveFileExW(wideTemp.c_str(), windows::Widen(path).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        FailAndRemove("cannot replace file", path, wideTemp);
#else
    // O_EXCL on a fresh name: nothing planted at the sibling's path is ever followed.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, ownerOnly ? 0600 : 0644);
    if (fd < 0) Fail("cannot create file", temp);
    const char* data = content.data();
    size_t left = content.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            // A write interrupted by a signal is retried.
            if (errno == EINTR) continue;
            const int saved = errno;
            ::close(fd);
            ::unlink(temp.c_str());
            errno = saved;
            Fail("cannot write file", temp);
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
    // fsync comes before the rename for the same reason; a failed close is reported too, and the
    // sibling is removed while errno is kept for the message.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        const int saved = errno;
        ::unlink(temp.c_str());
        errno = saved;
        Fail("cannot write file", temp);
    }
    // rename() replaces a link at `path` itself rather than writing through it.
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int saved = errno;
        ::unlink(temp.c_str());
        errno = saved;
        Fail("cannot replace file", path);
    }
#endif
}

void CreateNewFile(const std::string& path) {
#ifdef _WIN32
    const HANDLE file =
        CreateFileW(fs::u8path(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        throw std::runtime_error("cannot create file \"" + path + "\": " +
                                 (error == ERROR_FILE_EXISTS ? "it exists already" : windows::ErrorText(error)));
    }
    CloseHandle(file);
#else
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) Fail("cannot create file", path);
    ::close(fd);
#endif
}

void RemoveFile(const std::string& path) {
    std::error_code ec;
    fs::remove(fs::u8path(path), ec);
}

}  // namespace sys
