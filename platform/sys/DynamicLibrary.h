#pragma once
#include <memory>
#include <stdexcept>
#include <string>

namespace sys {

// Raised when a client library cannot be loaded or lacks an entry point; the message
// names the library and what was asked of it.
class LibraryLoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A shared library loaded at run time and unloaded with this object.
class DynamicLibrary {
public:
    // Loads the library at `path`, UTF-8. A bare file name is searched for where the system
    // keeps its libraries (on Windows also the program's folder, never the current folder
    // or PATH); a path loads that very file. Raises LibraryLoadError carrying the loader's
    // own message.
    explicit DynamicLibrary(const std::string& path);
    ~DynamicLibrary();
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    const std::string& Path() const { return path_; }

    // The address of `name`, or nullptr when the library has none.
    void* FindSymbol(const char* name) const;

    // The address of `name`; raises LibraryLoadError naming library and symbol if missing.
    void* RequireSymbol(const char* name) const;

    template <typename Fn>
    void Resolve(Fn*& target, const char* name) const {
        target = reinterpret_cast<Fn*>(RequireSymbol(name));
    }
    template <typename Fn>
    void ResolveOptional(Fn*& target, const char* name) const {
        target = reinterpret_cast<Fn*>(FindSymbol(name));
    }

private:
    std::string path_;
    void* handle_ = nullptr;
};

}  // namespace sys
