#include "sys/DynamicLibrary.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace sys {

namespace {
std::string LastLoaderError() {
#ifdef _WIN32
    DWORD code = GetLastError();
    char* text = nullptr;
    FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, code, 0, reinterpret_cast<LPSTR>(&text), 0, nullptr);
    std::string message = text ? text : ("error " + std::to_string(code));
    if (text) LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
    return message;
#else
    const char* text = dlerror();
    return text ? text : "unknown loader error";
#endif
}
}  // namespace

DynamicLibrary::DynamicLibrary(const std::string& path) : path_(path) {
#ifdef _WIN32
    handle_ = LoadLibraryA(path.c_str());
#else
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
#endif
    if (!handle_) throw LibraryLoadError("cannot load library \"" + path + "\": " + LastLoaderError());
}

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
