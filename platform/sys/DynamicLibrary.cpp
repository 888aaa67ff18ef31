#include "sys/DynamicLibrary.h"

#ifdef _WIN32
#include <windows.h>

#include "sys/WindowsText.h"
#else
#include <dlfcn.h>
#endif

namespace sys {

namespace {

#ifdef _WIN32

using windows::Narrow;
using windows::Widen;

std::wstring FullPath(const std::wstring& path) {
    const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0) return path;
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    full.resize(length < size ? length : 0);
    return full.empty() ? path : full;
}

std::wstring ModuleFile(HMODULE module) {
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(module, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) return {};
        if (length < name.size()) {
            name.resize(length);
            return name;
        }
        name.resize(name.size() * 2);
    }
}

// Two names of one file: the same spelling, or the same file on the same volume (a
// short name, another case, another way to write the folder).
bool SameFile(const std::wstring& a, const std::wstring& b) {
    if (CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL) return true;
    auto identity = [](const std::wstring& path, BY_HANDLE_FILE_INFORMATION& info) {
        HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        const bool known = GetFileInformationByHandle(file, &info) != 0;
        CloseHandle(file);
        return known;
    };
    BY_HANDLE_FILE_INFORMATION first{}, second{};
    return identity(a, first) && identity(b, second) && first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh && first.nFileIndexLow == second.nFileIndexLow;
}

[[noreturn]] void Fail(const std::string& path, const std::string& reason) {
    throw LibraryLoadError("cannot load library \"" + path + "\": " + reason);
}

// A bare file name is looked for only in the program's own folder and the system's,
// never in the current folder or along PATH, where anyone may leave a library of that
// name. A path is made absolute and loaded from exactly there, with the library's own
// dependencies looked for beside it (client libraries ship with theirs); what Windows
// loaded must then be that very file, not one it substituted by name.
HMODULE Load(const std::string& path) {
    const std::wstring wide = Widen(path);
    if (path.find_first_of("/\\:") == std::string::npos) {
        HMODULE module = LoadLibraryExW(wide.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
        if (!module) Fail(path, windows::LastErrorText());
        return module;
    }
    const std::wstring full = FullPath(wide);
    HMODULE module =
        LoadLibraryExW(full.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    if (!module) Fail(path, windows::LastErrorText());
    const std::wstring loaded = ModuleFile(module);
    if (!SameFile(loaded, full)) {
        FreeLibrary(module);
        Fail(path, "Windows loaded \"" + Narrow(loaded) + "\" in its place");
    }
    return module;
}

#else

void* Load(const std::string& path) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* text = dlerror();
        throw LibraryLoadError("cannot load library \"" + path + "\": " + (text ? text : "unknown loader error"));
    }
    return handle;
}

#endif

}  // namespace

DynamicLibrary::DynamicLibrary(const std::string& path) : path_(path), handle_(Load(path)) {}

DynamicLibrary::~DynamicLibrary() {
    if (!handle_) return;
#ifdef _WIN32
    FreeLibrary(static_cast<HMODULE>(handle_));
#else
    dlclose(handle_);
#endif
}

void* DynamicLibrary::FindSymbol(const char* name) const {
#ifdef _WIN32
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
#else
    return dlsym(handle_, name);
#endif
}

void* DynamicLibrary::RequireSymbol(const char* name) const {
    void* symbol = FindSymbol(name);
    if (!symbol) throw LibraryLoadError("library \"" + path_ + "\" has no entry point " + name);
    return symbol;
}

}  // namespace sys
