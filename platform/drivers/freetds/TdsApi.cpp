/*
 * Loads FreeTDS DB-Library at run time. ResolveAll looks up by name every entry point the driver
 * calls. LoadTdsApi picks the file and, once per name through LoadOnce, opens and resolves it,
 * runs dbinit and installs the handlers that route DB-Library's callbacks to the connections'
 * message sinks.
 */
#include "TdsApi.h"

#include "TdsMessages.h"
#include "drivers/ClientLibrary.h"

namespace drivers::freetds {

namespace {

std::unique_ptr<TdsApi> ResolveAll(std::unique_ptr<sys::DynamicLibrary> library) {
    auto api = std::make_unique<TdsApi>();
    // Lookups go through this reference, and the library is moved into the table only after the
    // last one, so the table owns the code its pointers point into.
    const sys::DynamicLibrary& lib = *library;
    lib.Resolve(api->dbinit, "dbinit");
    lib.Resolve(api->dberrhandle, "dberrhandle");
    lib.Resolve(api->dbmsghandle, "dbmsghandle");
    lib.Resolve(api->dbsetlogintime, "dbsetlogintime");
    lib.Resolve(api->dblogin, "dblogin");
    lib.Resolve(api->dbloginfree, "dbloginfree");
    lib.Resolve(api->dbsetlname, "dbsetlname");
    lib.Resolve(api->dbsetlversion, "dbsetlversion");
    lib.Resolve(api->tdsdbopen, "tdsdbopen");
    lib.Resolve(api->dbclose, "dbclose");
    lib.Resolve(api->dbdead, "dbdead");
    lib.Resolve(api->dbcmd, "dbcmd");
    lib.Resolve(api->dbsqlsend, "dbsqlsend");
    lib.Resolve(api->dbsqlok, "dbsqlok");
    lib.Resolve(api->dbresults, "dbresults");
    lib.Resolve(api->dbcancel, "dbcancel");
    lib.Resolve(api->dbcount, "dbcount");
    lib.Resolve(api->dbiscount, "dbiscount");
    lib.Resolve(api->dbnumcols, "dbnumcols");
    lib.Resolve(api->dbcolname, "dbcolname");
    lib.Resolve(api->dbcoltype, "dbcoltype");
    lib.Resolve(api->dbcoltypeinfo, "dbcoltypeinfo");
    lib.Resolve(api->dbtablecolinfo, "dbtablecolinfo");
    lib.Resolve(api->dbnextrow, "dbnextrow");
    lib.Resolve(api->dbdata, "dbdata");
    lib.Resolve(api->dbdatlen, "dbdatlen");
    lib.Resolve(api->dbconvert, "dbconvert");
    lib.Resolve(api->dbrpcinit, "dbrpcinit");
    lib.Resolve(api->dbrpcparam, "dbrpcparam");
    lib.Resolve(api->dbrpcsend, "dbrpcsend");
    api->library = std::move(library);
    return api;
}

}  // namespace

const char* DefaultTdsLibraryName() {
#ifdef _WIN32
    return "sybdb.dll";
#else
    return "libsybdb.so.5";
#endif
}

const TdsApi& LoadTdsApi(const std::string& path) {
    // An empty path falls back to the platform's default file name, which is also the name the
    // loaded table is kept under.
    const std::string name = path.empty() ? DefaultTdsLibraryName() : path;
    return LoadOnce<TdsApi>(name, [&] {
        std::unique_ptr<TdsApi> api = OpenClientLibrary(name, "SQL Server", ResolveAll);
        // A failed dbinit is reported as a load failure, before any handler is installed.
        if (api->dbinit() == FAIL)
            throw sys::LibraryLoadError("SQL Server client library \"" + name + "\" could not be initialised");
        api->dberrhandle(&TdsErrorHandler);
        api->dbmsghandle(&TdsMessageHandler);
        return api;
    });
}

}  // namespace drivers::freetds
