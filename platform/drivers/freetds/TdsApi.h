#pragma once
#include <sybdb.h>

#include <memory>
#include <string>

#include "sys/DynamicLibrary.h"

// FreeTDS DB-Library is loaded at run time, never linked: the program starts without it
// and the user may point it at another copy. Its header is used for the types only.
namespace drivers::freetds {

struct TdsApi {
    std::unique_ptr<sys::DynamicLibrary> library;

    decltype(&::dbinit) dbinit;
    decltype(&::dberrhandle) dberrhandle;
    decltype(&::dbmsghandle) dbmsghandle;
    decltype(&::dbsetlogintime) dbsetlogintime;

    decltype(&::dblogin) dblogin;
    decltype(&::dbloginfree) dbloginfree;
    decltype(&::dbsetlname) dbsetlname;
    decltype(&::dbsetlversion) dbsetlversion;
    decltype(&::tdsdbopen) tdsdbopen;
    decltype(&::dbclose) dbclose;
    decltype(&::dbdead) dbdead;

    decltype(&::dbcmd) dbcmd;
    decltype(&::dbsqlsend) dbsqlsend;
    decltype(&::dbsqlok) dbsqlok;
    decltype(&::dbresults) dbresults;
    decltype(&::dbcancel) dbcancel;
    decltype(&::dbcount) dbcount;
    decltype(&::dbiscount) dbiscount;

    decltype(&::dbnumcols) dbnumcols;
    decltype(&::dbcolname) dbcolname;
    decltype(&::dbcoltype) dbcoltype;
    decltype(&::dbcoltypeinfo) dbcoltypeinfo;
    decltype(&::dbtablecolinfo) dbtablecolinfo;
    decltype(&::dbnextrow) dbnextrow;
    decltype(&::dbdata) dbdata;
    decltype(&::dbdatlen) dbdatlen;
    decltype(&::dbconvert) dbconvert;

    decltype(&::dbrpcinit) dbrpcinit;
    decltype(&::dbrpcparam) dbrpcparam;
    decltype(&::dbrpcsend) dbrpcsend;
};

// "libsybdb.so.5" on Linux, "sybdb.dll" on Windows.
const char* DefaultTdsLibraryName();

// The entry points of the DB-Library at `path` (empty: the default name), initialised
// once (dbinit and the message handlers) and kept until the process ends, so handles
// made from it never outlive their code. Raises sys::LibraryLoadError naming SQL Server
// and the library.
const TdsApi& LoadTdsApi(const std::string& path);

}  // namespace drivers::freetds
