#include "OciApi.h"

#include <map>
#include <mutex>

namespace drivers::oracle {

namespace {

std::unique_ptr<OciApi> ResolveAll(std::unique_ptr<sys::DynamicLibrary> library) {
    auto api = std::make_unique<OciApi>();
    const sys::DynamicLibrary& lib = *library;
    lib.Resolve(api->OCIEnvNlsCreate, "OCIEnvNlsCreate");
    lib.Resolve(api->OCIHandleAlloc, "OCIHandleAlloc");
    lib.Resolve(api->OCIHandleFree, "OCIHandleFree");
    lib.Resolve(api->OCIDescriptorAlloc, "OCIDescriptorAlloc");
    lib.Resolve(api->OCIDescriptorFree, "OCIDescriptorFree");
    lib.Resolve(api->OCIErrorGet, "OCIErrorGet");
    lib.Resolve(api->OCIAttrSet, "OCIAttrSet");
    lib.Resolve(api->OCIAttrGet, "OCIAttrGet");
    lib.Resolve(api->OCIServerAttach, "OCIServerAttach");
    lib.Resolve(api->OCIServerDetach, "OCIServerDetach");
    lib.Resolve(api->OCISessionBegin, "OCISessionBegin");
    lib.Resolve(api->OCISessionEnd, "OCISessionEnd");
    lib.Resolve(api->OCIStmtPrepare2, "OCIStmtPrepare2");
    lib.Resolve(api->OCIStmtRelease, "OCIStmtRelease");
    lib.Resolve(api->OCIStmtExecute, "OCIStmtExecute");
    lib.Resolve(api->OCIStmtFetch2, "OCIStmtFetch2");
    lib.Resolve(api->OCIParamGet, "OCIParamGet");
    lib.Resolve(api->OCIDefineByPos, "OCIDefineByPos");
    lib.Resolve(api->OCIBindByName, "OCIBindByName");
    lib.Resolve(api->OCITransCommit, "OCITransCommit");
    lib.Resolve(api->OCITransRollback, "OCITransRollback");
    lib.Resolve(api->OCILobRead2, "OCILobRead2");
    lib.Resolve(api->OCILobFileOpen, "OCILobFileOpen");
    lib.Resolve(api->OCILobFileClose, "OCILobFileClose");
    lib.Resolve(api->OCIDateTimeConstruct, "OCIDateTimeConstruct");
    api->library = std::move(library);
    return api;
}

// The loader's own text without the generic prefix DynamicLibrary puts before it.
std::string LoaderDetail(const std::string& message, const std::string& path) {
    const std::string prefix = "cannot load library \"" + path + "\": ";
    return message.rfind(prefix, 0) == 0 ? message.substr(prefix.size()) : message;
}

}  // namespace

const char* DefaultOciLibraryName() {
#ifdef _WIN32
    return "oci.dll";
#else
    return "libclntsh.so";
#endif
}

const OciApi& LoadOciApi(const std::string& path) {
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<OciApi>> loaded;

    const std::string name = path.empty() ? DefaultOciLibraryName() : path;
    std::lock_guard<std::mutex> lock(mutex);
    auto found = loaded.find(name);
    if (found != loaded.end()) return *found->second;
    try {
        auto api = ResolveAll(std::make_unique<sys::DynamicLibrary>(name));
        return *loaded.emplace(name, std::move(api)).first->second;
    } catch (const sys::LibraryLoadError& e) {
        throw sys::LibraryLoadError("Oracle client library \"" + name +
                                    "\" could not be loaded: " + LoaderDetail(e.what(), name));
    }
}

}  // namespace drivers::oracle
