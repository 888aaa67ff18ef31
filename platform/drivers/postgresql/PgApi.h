#pragma once
#include <libpq-fe.h>

#include <memory>
#include <string>

#include "sys/DynamicLibrary.h"

// libpq is loaded at run time, never linked: the program starts without it and the user
// may point it at another copy. Its header is used for the types only.
namespace drivers::postgresql {

struct PgApi {
    std::unique_ptr<sys::DynamicLibrary> library;

    decltype(&::PQconnectdbParams) PQconnectdbParams;
    decltype(&::PQconndefaults) PQconndefaults;
    decltype(&::PQconninfoFree) PQconninfoFree;
    decltype(&::PQstatus) PQstatus;
    decltype(&::PQerrorMessage) PQerrorMessage;
    decltype(&::PQfinish) PQfinish;
    decltype(&::PQsetNoticeProcessor) PQsetNoticeProcessor;
    decltype(&::PQtransactionStatus) PQtransactionStatus;

    decltype(&::PQexec) PQexec;
    decltype(&::PQexecParams) PQexecParams;
    decltype(&::PQsendQuery) PQsendQuery;
    decltype(&::PQgetResult) PQgetResult;
    decltype(&::PQputCopyData) PQputCopyData;
    decltype(&::PQputCopyEnd) PQputCopyEnd;
    decltype(&::PQgetCopyData) PQgetCopyData;
    decltype(&::PQprepare) PQprepare;
    decltype(&::PQdescribePrepared) PQdescribePrepared;
    decltype(&::PQexecPrepared) PQexecPrepared;
    decltype(&::PQnparams) PQnparams;
    decltype(&::PQparamtype) PQparamtype;

    decltype(&::PQresultStatus) PQresultStatus;
    decltype(&::PQresultErrorMessage) PQresultErrorMessage;
    decltype(&::PQresultErrorField) PQresultErrorField;
    decltype(&::PQclear) PQclear;
    decltype(&::PQcmdStatus) PQcmdStatus;
    decltype(&::PQcmdTuples) PQcmdTuples;
    decltype(&::PQntuples) PQntuples;
    decltype(&::PQnfields) PQnfields;
    decltype(&::PQfname) PQfname;
    decltype(&::PQftype) PQftype;
    decltype(&::PQfmod) PQfmod;
    decltype(&::PQftable) PQftable;
    decltype(&::PQftablecol) PQftablecol;
    decltype(&::PQgetvalue) PQgetvalue;
    decltype(&::PQgetlength) PQgetlength;
    decltype(&::PQgetisnull) PQgetisnull;
    decltype(&::PQunescapeBytea) PQunescapeBytea;
    decltype(&::PQfreemem) PQfreemem;

    // Pipeline mode (libpq 14 and later); null with an older library, which then gets
    // one round trip per statement.
    decltype(&::PQenterPipelineMode) PQenterPipelineMode = nullptr;
    decltype(&::PQexitPipelineMode) PQexitPipelineMode = nullptr;
    decltype(&::PQpipelineSync) PQpipelineSync = nullptr;
    decltype(&::PQsendQueryParams) PQsendQueryParams = nullptr;
    decltype(&::PQsendQueryPrepared) PQsendQueryPrepared = nullptr;

    // Single-row mode (libpq 9.2 and later); without it rows arrive with their whole result.
    decltype(&::PQsetSingleRowMode) PQsetSingleRowMode = nullptr;

    bool HasPipelines() const {
        return PQenterPipelineMode && PQexitPipelineMode && PQpipelineSync && PQsendQueryParams && PQsendQueryPrepared;
    }
};

// "libpq.so.5" on Linux, "libpq.dll" on Windows.
const char* DefaultPgLibraryName();

// The entry points of the libpq at `path` (empty: the default name). Each library is
// loaded once per process and kept until the process ends, so handles made from it
// never outlive their code. Raises sys::LibraryLoadError naming PostgreSQL and the library.
const PgApi& LoadPgApi(const std::string& path);

}  // namespace drivers::postgresql
