/*
 * Declares, without any Oracle header, the OCI types, constants and function-pointer signatures
 * the driver calls, and the OciApi table holding one pointer per function plus the library that
 * owns them. The constants and signatures are written out by value, so they must match what the
 * loaded client library expects; nothing checks them at build time. Handles are opaque structs
 * passed only by pointer, and every declared function returns a sword status to compare with the
 * return codes below.
 */
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "sys/DynamicLibrary.h"

// The part of the Oracle Call Interface this driver uses, declared here from Oracle's OCI
// documentation (no Oracle header is needed to build), and loaded at run time so the
// program starts without an Oracle client.
namespace drivers::oracle {

namespace oci {

using sword = int32_t;
using sb1 = int8_t;
using ub1 = uint8_t;
using sb2 = int16_t;
using ub2 = uint16_t;
using sb4 = int32_t;
using ub4 = uint32_t;
using ub8 = uint64_t;
using OraText = unsigned char;

// Opaque handles and descriptors.
struct OCIEnv;
// Declared and never defined, so the compiler refuses to copy or dereference them; they only
// travel as pointers through the calls below.
struct OCIError;
struct OCIServer;
struct OCISvcCtx;
struct OCISession;
struct OCIStmt;
struct OCIDefine;
struct OCIBind;
struct OCIParam;
struct OCILobLocator;
struct OCIDateTime;
struct OCISnapshot;

// Return codes.
constexpr sword OCI_SUCCESS = 0;
constexpr sword OCI_SUCCESS_WITH_INFO = 1;
// MakeOracleError turns OCI_INVALID_HANDLE, and OCI_NEED_DATA or OCI_STILL_EXECUTING when no
// record explains them, into messages of their own; any other status without records is reported
// by its number.
constexpr sword OCI_NEED_DATA = 99;
constexpr sword OCI_NO_DATA = 100;
constexpr sword OCI_ERROR = -1;
constexpr sword OCI_INVALID_HANDLE = -2;
constexpr sword OCI_STILL_EXECUTING = -3123;

// Modes.
constexpr ub4 OCI_DEFAULT = 0x00;
// OCI_THREADED and OCI_COMMIT_ON_SUCCESS are mode flags. OCI_NTV_SYNTAX is the language argument
// of OCIStmtPrepare2 and OCI_CRED_* the credentials argument of OCISessionBegin, so several share
// the value 1 without clashing.
constexpr ub4 OCI_THREADED = 0x01;
constexpr ub4 OCI_COMMIT_ON_SUCCESS = 0x20;
constexpr ub4 OCI_NTV_SYNTAX = 1;
constexpr ub4 OCI_CRED_RDBMS = 1;
constexpr ub4 OCI_CRED_EXT = 2;
// Typed ub2 to match the orientation argument of OCIStmtFetch2.
constexpr ub2 OCI_FETCH_NEXT = 0x02;
// The ub1 mode for OCILobFileOpen; the piece values below are ub1 as well, matching the ub1 piece
// argument of OCILobRead2.
constexpr ub1 OCI_FILE_READONLY = 1;
constexpr ub1 OCI_FIRST_PIECE = 1;
constexpr ub1 OCI_NEXT_PIECE = 2;

// Handle and descriptor types.
constexpr ub4 OCI_HTYPE_ENV = 1;
constexpr ub4 OCI_HTYPE_ERROR = 2;
constexpr ub4 OCI_HTYPE_SVCCTX = 3;
constexpr ub4 OCI_HTYPE_STMT = 4;
constexpr ub4 OCI_HTYPE_SERVER = 8;
constexpr ub4 OCI_HTYPE_SESSION = 9;
constexpr ub4 OCI_DTYPE_LOB = 50;
constexpr ub4 OCI_DTYPE_PARAM = 53;
constexpr ub4 OCI_DTYPE_FILE = 56;
constexpr ub4 OCI_DTYPE_TIMESTAMP = 68;

// Attributes.
constexpr ub4 OCI_ATTR_DATA_SIZE = 1;
constexpr ub4 OCI_ATTR_DATA_TYPE = 2;
constexpr ub4 OCI_ATTR_NAME = 4;
constexpr ub4 OCI_ATTR_PRECISION = 5;
constexpr ub4 OCI_ATTR_SCALE = 6;
constexpr ub4 OCI_ATTR_IS_NULL = 7;
constexpr ub4 OCI_ATTR_SERVER = 6;
constexpr ub4 OCI_ATTR_SESSION = 7;
constexpr ub4 OCI_ATTR_ROW_COUNT = 9;
constexpr ub4 OCI_ATTR_PREFETCH_ROWS = 11;
constexpr ub4 OCI_ATTR_PARAM_COUNT = 18;
constexpr ub4 OCI_ATTR_USERNAME = 22;
constexpr ub4 OCI_ATTR_PASSWORD = 23;
constexpr ub4 OCI_ATTR_STMT_TYPE = 24;
constexpr ub4 OCI_ATTR_CHARSET_FORM = 32;
constexpr ub4 OCI_ATTR_COL_PROPERTIES = 104;
constexpr ub4 OCI_ATTR_CHAR_SIZE = 286;
// A bit within the ub8 value of OCI_ATTR_COL_PROPERTIES, tested with a mask, hence typed ub8
// rather than ub4.
constexpr ub8 OCI_ATTR_COL_PROPERTY_IS_IDENTITY = 0x1;

// The OCI_ATTR_STMT_TYPE value that marks a query.
constexpr ub2 OCI_STMT_SELECT = 1;

// Character set ids and forms.
constexpr ub2 AL32UTF8 = 873;
constexpr ub1 SQLCS_IMPLICIT = 1;
constexpr ub1 SQLCS_NCHAR = 2;

// External data types used for defines and binds.
constexpr ub2 SQLT_CHR = 1;
constexpr ub2 SQLT_INT = 3;
constexpr ub2 SQLT_LNG = 8;
constexpr ub2 SQLT_BDOUBLE = 22;
constexpr ub2 SQLT_BIN = 23;
constexpr ub2 SQLT_LBI = 24;
constexpr ub2 SQLT_LVC = 94;
constexpr ub2 SQLT_LVB = 95;
constexpr ub2 SQLT_CLOB = 112;
constexpr ub2 SQLT_BLOB = 113;
constexpr ub2 SQLT_BFILEE = 114;
constexpr ub2 SQLT_TIMESTAMP = 187;

using OCIEnvNlsCreateFn = sword (*)(OCIEnv** envp, ub4 mode, void* ctxp, void* (*malocfp)(void*, size_t),
                                    void* (*ralocfp)(void*, void*, size_t), void (*mfreefp)(void*, void*),
                                    size_t xtramemSize, void** usrmempp, ub2 charset, ub2 ncharset);
using OCIHandleAllocFn = sword (*)(const void* parent, void** handle, ub4 type, size_t xtramemSize, void** usrmempp);
using OCIHandleFreeFn = sword (*)(void* handle, ub4 type);
using OCIDescriptorAllocFn = sword (*)(const void* parent, void** descriptor, ub4 type, size_t xtramemSize,
                                       void** usrmempp);
using OCIDescriptorFreeFn = sword (*)(void* descriptor, ub4 type);
using OCIErrorGetFn = sword (*)(void* handle, ub4 recordNo, OraText* sqlState, sb4* errorCode, OraText* buffer,
                                ub4 bufferSize, ub4 type);
using OCIAttrSetFn = sword (*)(void* target, ub4 targetType, void* value, ub4 size, ub4 attribute, OCIError* err);
using OCIAttrGetFn = sword (*)(const void* target, ub4 targetType, void* value, ub4* size, ub4 attribute,
                               OCIError* err);
using OCIServerAttachFn = sword (*)(OCIServer* server, OCIError* err, const OraText* dblink, sb4 dblinkLength,
                                    ub4 mode);
using OCIServerDetachFn = sword (*)(OCIServer* server, OCIError* err, ub4 mode);
using OCISessionBeginFn = sword (*)(OCISvcCtx* svc, OCIError* err, OCISession* session, ub4 credentials, ub4 mode);
using OCISessionEndFn = sword (*)(OCISvcCtx* svc, OCIError* err, OCISession* session, ub4 mode);
using OCIStmtPrepare2Fn = sword (*)(OCISvcCtx* svc, OCIStmt** stmt, OCIError* err, const OraText* text, ub4 textLength,
                                    const OraText* key, ub4 keyLength, ub4 language, ub4 mode);
using OCIStmtReleaseFn = sword (*)(OCIStmt* stmt, OCIError* err, const OraText* key, ub4 keyLength, ub4 mode);
using OCIStmtExecuteFn = sword (*)(OCISvcCtx* svc, OCIStmt* stmt, OCIError* err, ub4 iterations, ub4 rowOffset,
                                   const OCISnapshot* snapIn, OCISnapshot* snapOut, ub4 mode);
using OCIStmtFetch2Fn = sword (*)(OCIStmt* stmt, OCIError* err, ub4 rows, ub2 orientation, sb4 offset, ub4 mode);
using OCIParamGetFn = sword (*)(const void* handle, ub4 handleType, OCIError* err, void** param, ub4 position);
using OCIDefineByPosFn = sword (*)(OCIStmt* stmt, OCIDefine** define, OCIError* err, ub4 position, void* value,
                                   sb4 valueSize, ub2 type, void* indicator, ub2* returnLength, ub2* returnCode,
                                   ub4 mode);
using OCIBindByNameFn = sword (*)(OCIStmt* stmt, OCIBind** bind, OCIError* err, const OraText* placeholder,
                                  sb4 placeholderLength, void* value, sb4 valueSize, ub2 type, void* indicator,
                                  ub2* actualLength, ub2* returnCode, ub4 maxArrayLength, ub4* currentElements,
                                  ub4 mode);
using OCITransCommitFn = sword (*)(OCISvcCtx* svc, OCIError* err, ub4 flags);
using OCITransRollbackFn = sword (*)(OCISvcCtx* svc, OCIError* err, ub4 flags);
using OCILobRead2Fn = sword (*)(OCISvcCtx* svc, OCIError* err, OCILobLocator* lob, ub8* byteAmount, ub8* charAmount,
                                ub8 offset, void* buffer, ub8 bufferLength, ub1 segment, void* context,
                                sb4 (*callback)(void*, const void*, ub8, ub1, void**, ub8*), ub2 charsetId,
                                ub1 charsetForm);
using OCILobFileOpenFn = sword (*)(OCISvcCtx* svc, OCIError* err, OCILobLocator* file, ub1 mode);
using OCILobFileCloseFn = sword (*)(OCISvcCtx* svc, OCIError* err, OCILobLocator* file);
using OCIDateTimeConstructFn = sword (*)(void* handle, OCIError* err, OCIDateTime* datetime, sb2 year, ub1 month,
                                         ub1 day, ub1 hour, ub1 minute, ub1 second, ub4 fraction, OraText* timeZone,
                                         size_t timeZoneLength);

}  // namespace oci

// Holds one pointer per OCI function the driver uses, each filled by ResolveAll under the
// function's exported name. LoadOciApi hands the table out as a const reference.
struct OciApi {
    // Owns the loaded library; every function pointer below points into it and is valid only while
    // it stays loaded.
    std::unique_ptr<sys::DynamicLibrary> library;

    oci::OCIEnvNlsCreateFn OCIEnvNlsCreate;
    oci::OCIHandleAllocFn OCIHandleAlloc;
    oci::OCIHandleFreeFn OCIHandleFree;
    oci::OCIDescriptorAllocFn OCIDescriptorAlloc;
    oci::OCIDescriptorFreeFn OCIDescriptorFree;
    oci::OCIErrorGetFn OCIErrorGet;
    oci::OCIAttrSetFn OCIAttrSet;
    oci::OCIAttrGetFn OCIAttrGet;
    oci::OCIServerAttachFn OCIServerAttach;
    oci::OCIServerDetachFn OCIServerDetach;
    oci::OCISessionBeginFn OCISessionBegin;
    oci::OCISessionEndFn OCISessionEnd;
    oci::OCIStmtPrepare2Fn OCIStmtPrepare2;
    oci::OCIStmtReleaseFn OCIStmtRelease;
    oci::OCIStmtExecuteFn OCIStmtExecute;
    oci::OCIStmtFetch2Fn OCIStmtFetch2;
    oci::OCIParamGetFn OCIParamGet;
    oci::OCIDefineByPosFn OCIDefineByPos;
    oci::OCIBindByNameFn OCIBindByName;
    oci::OCITransCommitFn OCITransCommit;
    oci::OCITransRollbackFn OCITransRollback;
    oci::OCILobRead2Fn OCILobRead2;
    oci::OCILobFileOpenFn OCILobFileOpen;
    oci::OCILobFileCloseFn OCILobFileClose;
    oci::OCIDateTimeConstructFn OCIDateTimeConstruct;
};

// "libclntsh.so" on Linux, "oci.dll" on Windows.
const char* DefaultOciLibraryName();

// The entry points of the OCI library at `path` (empty: the default name), loaded once
// per process and kept until it ends. Raises sys::LibraryLoadError naming Oracle and the
// library.
const OciApi& LoadOciApi(const std::string& path);

}  // namespace drivers::oracle
