#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "sys/DynamicLibrary.h"

// How the drivers load their client libraries: at run time, each path once for the
// program's life (a library's handles must outlive every connection made through it).
namespace drivers {

// The error that `cause` raised while loading library `name` for a server kind's client.
sys::LibraryLoadError ClientLoadError(const char* kind, const std::string& name, const sys::LibraryLoadError& cause);

// The library `name` opened and its entry points resolved by `resolve`. A library that
// cannot be loaded or lacks an entry point raises sys::LibraryLoadError: "<kind> client
// library "<name>" could not be loaded: " and the loader's own reason.
template <typename Resolve>
auto OpenClientLibrary(const std::string& name, const char* kind, Resolve resolve) {
    try {
        return resolve(std::make_unique<sys::DynamicLibrary>(name));
    } catch (const sys::LibraryLoadError& e) {
        throw ClientLoadError(kind, name, e);
    }
}

// The Api loaded from `name` by `open` the first time it is asked for; the same one after.
// The libraries are never unloaded, not even at exit: a connection held by another
// static object, or a thread the library started, may still run its code while the
// program's statics are destroyed; and what a library keeps for the whole process stays
// reachable, so a leak checker does not count it against the program.
template <typename Api, typename Open>
const Api& LoadOnce(const std::string& name, Open open) {
    static std::mutex mutex;
    static auto* loaded = new std::map<std::string, std::unique_ptr<Api>>;
    std::lock_guard<std::mutex> lock(mutex);
    auto found = loaded->find(name);
    if (found != loaded->end()) return *found->second;
    std::unique_ptr<Api> api = open();
    return *loaded->emplace(name, std::move(api)).first->second;
}

}  // namespace drivers
