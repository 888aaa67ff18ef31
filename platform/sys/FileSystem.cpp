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
#include <io.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace sys {

namespace fs = std::filesystem;

bool FileExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(fs::u8path(path), ec);
}

std::string TempDirectory() {
    std::error_code ec;
    std::string dir = fs::temp_directory_path(ec).string();
    if (ec || dir.empty()) dir = ".";
    const char last = dir.back();
    if (last != '/' && last != '\\') dir += static_cast<char>(fs::path::preferred_separator);
    return dir;
}

std::string ExecutablePath() {
#ifdef _WIN32
    char buffer[MAX_PATH * 4];
    DWORD n = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
    return std::string(buffer, n);
#else
    std::error_code ec;
    return fs::read_symlink("/proc/self/exe", ec).string();
#endif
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
    return path + ".tmp" + std::to_string(rd() % 1000000u);
}

[[noreturn]] void Fail(const std::string& what, const std::string& path) {
    throw std::runtime_error(what + " \"" + path + "\": " + std::strerror(errno));
}
}  // namespace

void WriteFileAtomically(const std::string& path, const std::string& content, bool ownerOnly) {
    const std::string temp = SiblingName(path);
#ifdef _WIN32
    {
        std::ofstream out(fs::u8path(temp), std::ios::binary | std::ios::trunc);
        if (!out) Fail("cannot create file", temp);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        out.close();
        if (!out) { RemoveFile(temp); Fail("cannot write file", temp); }
    }
    (void)ownerOnly;  // the user's temporary directory is private to the user there
    if (!MoveFileExA(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        RemoveFile(temp);
        throw std::runtime_error("cannot replace file \"" + path + "\"");
    }
#else
    // O_EXCL on a fresh name: nothing planted at the sibling's path is ever followed.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                          ownerOnly ? 0600 : 0644);
    if (fd < 0) Fail("cannot create file", temp);
    const char* data = content.data();
    size_t left = content.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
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
    const HANDLE file = CreateFileW(fs::u8path(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        throw std::runtime_error("cannot create file \"" + path + "\": " +
                                 (error == ERROR_FILE_EXISTS ? "it exists already" : "error " + std::to_string(error)));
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
