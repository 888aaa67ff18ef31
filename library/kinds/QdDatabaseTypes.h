#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The server kind of a connection. The ordinal is stored in saved connection lines and
// is the kind's index in the connection dialog, so values never change. A value read
// from a line may lie outside the named ones; every function below gives empty text
// for it.
enum TQdDatabaseType : int {
    dtMsSql = 0,
    dtOracle = 1,
    dtMySql = 2,
    dtSQLite = 3,
    dtFirebirdd = 4,
    dtPostgreSql = 5,
    dtWebService = 6,
};

// The access engine a connection goes through. The web-service kind ignores it.
enum TQdDatabaseEngineType : int {
    deNone = -1,  // nothing is opened; queries have no dataset
    deSqlDB = 0,
    deZeos = 1,
    deBuffer = 2,  // an in-memory dataset with no server behind it
};

// The name between the kind's identifier delimiters ([], "" or ``), with the closing
// delimiter doubled inside so that the server reads back exactly that name.
std::string QuoteIdentifier(TQdDatabaseType kind, const std::string& name);

// SELECT of all columns, of one column or of the listed columns, limited to `rowCount` rows in the kind's
// dialect. MySQL, SQLite and Firebird name the table without the schema; the other
// kinds always write schema "." table, even for an empty schema.
std::string GetLimitedSelect(TQdDatabaseType kind, const std::string& schema, const std::string& table,
                             int32_t rowCount);
std::string GetLimitedFieldSelect(TQdDatabaseType kind, const std::string& schema, const std::string& table,
                                  const std::string& column, int32_t rowCount);
std::string GetLimitedFieldsSelect(TQdDatabaseType kind, const std::string& schema, const std::string& table,
                                   const std::vector<std::string>& columns, int32_t rowCount);

// Names by which the two access engines know the kind; empty for the web service.
std::string GetSqlDbConnectorType(TQdDatabaseType kind);
std::string GetZeosProtocol(TQdDatabaseType kind);

// An Oracle connect descriptor for a TCP service; the values are inserted as given.
std::string GetOracleDescriptor(const std::string& host, const std::string& serviceName, int port);

// `value` made safe to stand inside a single-quoted SQL string literal of the kind:
// single quotes doubled, and for MySQL/MariaDB, where a backslash escapes, backslashes too.
std::string EscapeSqlString(TQdDatabaseType kind, const std::string& value);
// The same value with the surrounding single quotes, after the kind's literal prefix
// (SQL Server's N, so names outside the code page arrive whole).
std::string QuoteSqlLiteral(TQdDatabaseType kind, const std::string& value);
