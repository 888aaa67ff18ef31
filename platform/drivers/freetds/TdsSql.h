#pragma once
#include <string>
#include <vector>

#include "data/Variant.h"

// The SQL text the SQL Server driver writes itself, kept apart from the calls that send it.
namespace drivers::freetds {

// The server address dbopen takes: "host:port", or the host alone for port 0 and for a
// named instance ("host\instance", whose port the server's browser gives).
std::string ServerAddress(const std::string& host, int port);

// A database name given plain or already bracketed ("[Sales]]2024]" is "Sales]2024").
std::string UnquoteDatabaseName(const std::string& name);

// "[" name "]" with every "]" doubled.
std::string QuoteName(const std::string& name);

// "USE [name]" for a database name in either form above.
std::string UseDatabaseSql(const std::string& database);

// The session options every connection sets: values of every size (TEXTSIZE) and the
// ANSI behaviour that makes the server refuse a value it would otherwise cut short.
const char* SessionSetupSql();

// Savepoint statements; raise DriverError unless `name` is a plain identifier.
std::string SavepointSql(const std::string& name);
std::string RollbackToSavepointSql(const std::string& name);

// One "@P<n>" parameter marker in a statement (outside literals, quoted names and comments).
struct MarkerSpan {
    size_t offset = 0;
    size_t length = 0;
    int index = 0;  // n - 1
};
std::vector<MarkerSpan> FindParameterMarkers(const std::string& sql);

// The statement with the markers of `replaced` parameters written as `literals[index]`.
// DB-Library cannot send an empty text or byte string as a parameter (it sends NULL), so
// those two constants take the marker's place instead.
std::string ReplaceMarkers(const std::string& sql, const std::vector<MarkerSpan>& markers,
                           const std::vector<const char*>& literals);

// The parameter type a value is declared with when the server could not describe the
// statement's parameters ("bigint", "nvarchar(max)", "decimal(38,2)", ...).
std::string NaturalParameterType(const TVariant& value);

// The declaration of a parameter the server described as `suggested`: text and binary
// types widen to nvarchar(max) and varbinary(max), because the server silently cuts a
// parameter to its declared length and would so let a too long value through shortened.
std::string WidenedParameterType(const std::string& suggested);

// The DB-Library type a NULL parameter declared as `declaredType` is sent as: one the
// server converts to the declared type by itself.
int NullParameterType(const std::string& declaredType);

// "@P1 int, @P2 nvarchar(max)" for sp_executesql.
std::string ParameterDeclarations(const std::vector<std::string>& types);

}  // namespace drivers::freetds
