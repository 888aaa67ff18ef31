/*
 * Builds SQL text for each database kind, covering identifier quoting, a row-limited select of a
 * whole table or one column, and string-literal escaping. It also maps a kind to its SQLdb
 * connector name and its Zeos protocol, and builds an Oracle connect descriptor. Kinds differ in
 * their identifier delimiters, in how rows are limited (TOP, ROWNUM, LIMIT, FIRST) and in whether
 * the schema appears in the table name.
 */
#include "QdDatabaseTypes.h"

namespace {

struct Delimiters {
    char open;
    char close;
};

// This assumes the kinds are numbered contiguously from dtMsSql to dtWebService.
bool IsKnownKind(TQdDatabaseType kind) { return kind >= dtMsSql && kind <= dtWebService; }

// Every kind not listed here uses brackets, including dtMsSql, dtSQLite and dtWebService.
Delimiters IdentifierDelimiters(TQdDatabaseType kind)
{
    switch (kind) {
    case dtOracle:
    case dtFirebirdd:
    case dtPostgreSql:
        return {'"', '"'};
    case dtMySql:
        return {'`', '`'};
    default:
        return {'[', ']'};
    }
}

}  // namespace

std::string QuoteIdentifier(TQdDatabaseType kind, const std::string& name)
{
    // An unknown kind yields an empty string, not a quoted name.
    if (!IsKnownKind(kind))
        return {};
    const Delimiters d = IdentifierDelimiters(kind);
    std::string result(1, d.open);
    for (char c : name) {
        result += c;
        // A closing delimiter inside the name is doubled. For MySQL, a`b becomes `a``b`, and for
        // SQL Server a]b becomes [a]]b].
        if (c == d.close)
            result += d.close;
    }
    result += d.close;
    return result;
}

std::string GetLimitedSelect(TQdDatabaseType kind, const std::string& schema, const std::string& table,
                             int32_t rowCount)
{
    // rowCount goes into the text as its decimal digits, unchecked.
    const std::string n = std::to_string(rowCount);
    auto q = [kind](const std::string& x) { return QuoteIdentifier(kind, x); };
    switch (kind) {
    case dtMsSql:
    case dtWebService:
        // A web-service kind gets the same TOP syntax as SQL Server. For example, schema "dbo",
        // table "t" and 10 give SELECT TOP 10 * FROM [dbo].[t].
        return "SELECT TOP " + n + " * FROM " + q(schema) + "." + q(table);
    case dtOracle:
        return "SELECT * FROM " + q(schema) + "." + q(table) + " WHERE ROWNUM <= " + n;
    case dtMySql:
    case dtSQLite:
        // MySQL and SQLite ignore the schema argument; only the table name is quoted.
        return "SELECT * FROM " + q(table) + " LIMIT " + n;
    case dtFirebirdd:
        // Firebird also omits the schema. FIRST comes before the selected columns.
        return "SELECT FIRST " + n + " * FROM " + q(table);
    case dtPostgreSql:
        return "SELECT * FROM " + q(schema) + "." + q(table) + " LIMIT " + n;
    }
    // Reached only for a value outside the listed kinds.
    return {};
}

std::string GetLimitedFieldSelect(TQdDatabaseType kind, const std::string& schema, const std::string& table,
                                  const std::string& column, int32_t rowCount)
{
    const std::string n = std::to_string(rowCount);
    auto q = [kind](const std::string& x) { return QuoteIdentifier(kind, x); };
    switch (kind) {
    case dtMsSql:
    case dtWebService:
        // This mirrors GetLimitedSelect, with the single quoted column in place of *.
        return "SELECT TOP " + n + " " + q(column) + " FROM " + q(schema) + "." + q(table);
    case dtOracle:
        return "SELECT " + q(column) + " FROM " + q(schema) + "." + q(table) + " WHERE ROWNUM <= " + n;
    case dtMySql:
    case dtSQLite:
        return "SELECT " + q(column) + " FROM " + q(table) + " LIMIT " + n;
    case dtFirebirdd:
        return "SELECT FIRST " + n + " " + q(column) + " FROM " + q(table);
    case dtPostgreSql:
        return "SELECT " + q(column) + " FROM " + q(schema) + "." + q(table) + " LIMIT " + n;
    }
    return {};
}

std::string GetSqlDbConnectorType(TQdDatabaseType kind)
{
    switch (kind) {
    case dtMsSql: return "MSSQLServer";
    case dtOracle: return "Oracle";
    case dtMySql: return "MySQL 5.6";
    case dtSQLite: return "SQLite3";
    case dtFirebirdd: return "Firebird";
    case dtPostgreSql: return "PostgreSQL";
    // The web-service kind has no SQLdb connector, so it gets an empty name, as does an unknown
    // kind.
    case dtWebService: return {};
    }
    return {};
}

std::string GetZeosProtocol(TQdDatabaseType kind)
{
    switch (kind) {
    case dtMsSql: return "mssql";
    case dtOracle: return "oracle";
    case dtMySql: return "mysql";
    case dtSQLite: return "sqlite-3";
    case dtFirebirdd: return "firebirdd-2.5";
    case dtPostgreSql: return "postgresql-9";
    // The web-service kind and unknown kinds have no Zeos protocol.
    case dtWebService: return {};
    }
    return {};
}

std::string GetOracleDescriptor(const std::string& host, const std::string& serviceName, int port)
{
    // Host and service name are inserted as given, with nothing quoted or escaped.
    return "(DESCRIPTION = (ADDRESS_LIST = (ADDRESS = (PROTOCOL = TCP)(HOST = " + host +
           ")(PORT = " + std::to_string(port) + "))) (CONNECT_DATA = (SERVER = DEDICATED)(SERVICE_NAME = " +
           serviceName + ")))";
}

std::string EscapeSqlString(TQdDatabaseType kind, const std::string& value)
{
    std::string result;
    result.reserve(value.size());
    for (char c : value) {
        result += c;
        // A single quote is always doubled. A backslash is doubled only for MySQL, so O'B\x
        // becomes O''B\\x there and O''B\x elsewhere.
        if (c == '\'' || (c == '\\' && kind == dtMySql))
            result += c;
    }
    return result;
}

// This only adds the surrounding quotes around EscapeSqlString's output.
std::string QuoteSqlLiteral(TQdDatabaseType kind, const std::string& value)
{
    return "'" + EscapeSqlString(kind, value) + "'";
}
