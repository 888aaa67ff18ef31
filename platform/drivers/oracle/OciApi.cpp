/*
 * Loads the Oracle client library at run time and fills an OciApi with its entry points.
 * LoadOciApi picks the library name and hands LoadOnce a loader that calls OpenClientLibrary with
 * the label "Oracle" and ResolveAll. ResolveAll resolves each function by its exported name, then
 * moves the library into the table so the library lives as long as the pointers taken from it.
 */
#include "OciApi.h"

#include "drivers/ClientLibrary.h"

namespace drivers::oracle {

namespace {

std::unique_ptr<OciApi> ResolveAll(std::unique_ptr<sys::DynamicLibrary> library) {
    auto api = std::make_unique<OciApi>();
    // The reference is taken before the library is moved into api->library at the end; resolving
    // through `library` after that move would use an empty pointer.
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
    // Moving last ties the library's lifetime to the function pointers resolved from it.
    api->library = std::move(library);
    return api;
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
    // An empty path selects the platform default, and the chosen name, not the raw path, is what
    // both LoadOnce and the loader receive.
    const std::string name = path.empty() ? DefaultOciLibraryName() : path;
    return LoadOnce<OciApi>(name, [&] { return OpenClientLibrary(name, "Oracle", ResolveAll); });
}

}  // namespace drivers::oracle
