/*
 * Turns a connection's server kind into SQL text and engine names by reading that kind's
 * description: identifier quoting, row-limited SELECTs, string-literal escaping and the engines'
 * names for the kind. Each public function looks up ServerKindOf itself, so a kind outside the
 * named ones gets the empty description and with it empty quotes, empty engine names or an empty
 * SELECT.
 */
#include "QdDatabaseTypes.h"

#include "QdServerKind.h"

namespace {

std::string Quoted(TQdDatabaseType kind, const std::string& name) {
    const TQdServerKind& rules = ServerKindOf(kind);
    const TQdQuotes& quotes = rules.dialect.identifiers;
    // Where the dialect has no delimiters the result is empty text, not the bare name.
    return quotes ? QuotedName(rules, *quotes, name) : std::string();
}

// The row-limited SELECT of `what` ("*" or a quoted column).
std::string LimitedSelect(TQdDatabaseType kind, const std::string& schema, const std::string& table,
                          const std::string& what, int32_t rowCount) {
    const TQdServerKind::Dialect& dialect = ServerKindOf(kind).dialect;
    const std::string n = std::to_string(rowCount);
    // For SQL Server, schema "dbo", table "T" and 5 rows, the dialect names the schema and limits
    // with TOP, giving "SELECT TOP 5 * FROM [dbo].[T]".
    const std::string from = " FROM " +
                             (dialect.limitedSelectNamesSchema ? Quoted(kind, schema) + "." : std::string()) +
                             Quoted(kind, table);
    switch (dialect.rowLimit) {
        case TQdRowLimit::Top: return "SELECT TOP " + n + " " + what + from;
        case TQdRowLimit::RowNum: return "SELECT " + what + from + " WHERE ROWNUM <= " + n;
        case TQdRowLimit::Limit: return "SELECT " + what + from + " LIMIT " + n;
        case TQdRowLimit::First: return "SELECT FIRST " + n + " " + what + from;
        case TQdRowLimit::None: break;
    }
    // A kind with no row-limit form gets no SELECT at all rather than an unlimited one.
    return {};
}

}  // namespace

std::string QuoteIdentifier(TQdDatabaseType kind, const std::string& name) { return Quoted(kind, name); }

std::string GetLimitedSelect(TQdDatabaseType kind, const std::string& schema, const std::string& table,
                             int32_t rowCount) {
    return LimitedSelect(kind, schema, table, "*", rowCount);
}

std::string GetLimitedFieldSelect(TQdDatabaseType kind, const std::string& schema, const std::string& table,
                                  const std::string& column, int32_t rowCount) {
    return LimitedSelect(kind, schema, table, Quoted(kind, column), rowCount);
}

std::string GetLimitedFieldsSelect(TQdDatabaseType kind, const std::string& schema, const std::string& table,
                                   const std::vector<std::string>& columns, int32_t rowCount) {
    std::string list;
    for (const std::string& column : columns) {
        // The separator goes before every column but the first; an empty list leaves the selected
        // text empty.
        if (!list.empty()) list += ", ";
        list += Quoted(kind, column);
    }
    return LimitedSelect(kind, schema, table, list, rowCount);
}

std::string GetSqlDbConnectorType(TQdDatabaseType kind) {
    return std::string(ServerKindOf(kind).engines.sqlDbConnectorType);
}

std::string GetZeosProtocol(TQdDatabaseType kind) { return std::string(ServerKindOf(kind).engines.zeosProtocol); }

std::string GetOracleDescriptor(const std::string& host, const std::string& serviceName, int port) {
    return "(DESCRIPTION = (ADDRESS_LIST = (ADDRESS = (PROTOCOL = TCP)(HOST = " + host +
           ")(PORT = " + std::to_string(port) +
           "))) (CONNECT_DATA = (SERVER = DEDICATED)(SERVICE_NAME = " + serviceName + ")))";
}

std::string EscapeSqlString(TQdDatabaseType kind, const std::string& value) {
    const bool backslashes = ServerKindOf(kind).dialect.backslashEscapes;
    std::string result;
    result.reserve(value.size());
    for (char c : value) {
        result += c;
        // Each quote, and each backslash where backslashes escape, is doubled in place: on MySQL
        // a'b\c becomes a''b\\c.
        if (c == '\'' || (c == '\\' && backslashes)) result += c;
    }
    return result;
}

std::string QuoteSqlLiteral(TQdDatabaseType kind, const std::string& value) {
    return std::string(ServerKindOf(kind).dialect.textLiteralPrefix) + "'" + EscapeSqlString(kind, value) + "'";
}
