/*
 * Per-kind test databases and the shared transfer table. KindDatabase holds either a SQLite file
 * or a server database named by a prefix, and Describe and Run go to whichever it holds.
 * CreateTransferTable builds the table from kColumns with each kind's own column type and inserts
 * four rows: extremes, opposite extremes, Id only, and empty texts with an empty blob. It then
 * grows row 1's Notes by ten appends. TransferColumns gives the names in the order the insert
 * uses.
 */
#include "TransferFixture.h"

#include "QdDatabaseTypes.h"
#include "ServerCases.h"

namespace transfertest {

namespace {

std::string Repeated(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

struct ColumnTypes {
    const char* name;
    const char* sqlite;
    const char* postgresql;
    const char* mariadb;
    const char* firebird;
};

// Each kind's own type for the same values: MariaDB's TEXT stops at 65,535 bytes and
// its DATETIME and TIME drop fractions unless asked for them.
const ColumnTypes kColumns[] = {
    {"Id", "INTEGER", "INTEGER", "INTEGER", "INTEGER"},
    {"Whole", "INTEGER", "INTEGER", "INTEGER", "INTEGER"},
    {"Big", "BIGINT", "BIGINT", "BIGINT", "BIGINT"},
    {"Money", "DECIMAL(15,2)", "NUMERIC(15,2)", "DECIMAL(15,2)", "DECIMAL(15,2)"},
    {"Fine", "DECIMAL(38,10)", "NUMERIC(38,10)", "DECIMAL(38,10)", "DECIMAL(18,10)"},
    {"Ratio", "DOUBLE", "DOUBLE PRECISION", "DOUBLE", "DOUBLE PRECISION"},
    {"Name", "VARCHAR(40)", "VARCHAR(40)", "VARCHAR(40)", "VARCHAR(40)"},
    {"Notes", "TEXT", "TEXT", "MEDIUMTEXT", "BLOB SUB_TYPE TEXT"},
    {"Data", "BLOB", "BYTEA", "LONGBLOB", "BLOB SUB_TYPE BINARY"},
    {"Born", "DATE", "DATE", "DATE", "DATE"},
    {"Alarm", "TIME", "TIME", "TIME", "TIME"},
    {"Stamp", "DATETIME", "TIMESTAMP(6)", "DATETIME(6)", "TIMESTAMP"},
    {"Active", "BOOLEAN", "BOOLEAN", "BOOLEAN", "BOOLEAN"},
};

// Any kind other than the three named falls through to the Firebird type.
const char* TypeOn(TQdDatabaseType kind, const ColumnTypes& column) {
    switch (kind) {
        case dtSQLite: return column.sqlite;
        case dtPostgreSql: return column.postgresql;
        case dtMySql: return column.mariadb;
        default: return column.firebird;
    }
}

// PostgreSQL decodes hex text into bytea; the other kinds take X'...'. Empty hex gives an empty
// blob, not NULL.
std::string BlobLiteral(TQdDatabaseType kind, const std::string& hex) {
    return kind == dtPostgreSql ? "decode('" + hex + "', 'hex')" : "X'" + hex + "'";
}

std::string BooleanLiteral(TQdDatabaseType kind, bool value) {
    if (kind == dtSQLite) return value ? "1" : "0";
    return value ? "TRUE" : "FALSE";
}

// MariaDB's default mode reads || as OR, so it needs CONCAT. The text is pasted between single
// quotes unescaped and must hold none.
std::string Appended(TQdDatabaseType kind, const std::string& column, const std::string& text) {
    return kind == dtMySql ? "CONCAT(" + column + ", '" + text + "')" : column + " || '" + text + "'";
}

}  // namespace

// The SQLite file is created in place; any other kind gets a new server database named from the
// prefix.
KindDatabase::KindDatabase(TQdDatabaseType kind, const std::string& prefix) : kind_(kind) {
    if (kind == dtSQLite)
        file_.emplace();
    else
        database_ = clonertest::NewDatabase(kind, prefix);
}

std::unique_ptr<TQdDbConnectionInfo> KindDatabase::Describe(TQdDatabaseEngineType engine) const {
    if (file_) return file_->Describe(engine);
    return testsupport::DescribeServer(kind_, clonertest::ServerOf(kind_), database_, engine);
}

void KindDatabase::Run(const std::vector<std::string>& statements) const {
    if (file_)
        file_->Run(statements);
    else
        testsupport::RunOnServer(kind_, clonertest::ServerOf(kind_), database_, statements);
}

const std::vector<std::string>& TransferColumns() {
    // Built once from kColumns, so the insert's column list follows the same order as the CREATE
    // TABLE.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const ColumnTypes& column : kColumns) list.push_back(column.name);
        return list;
    }();
    return names;
}

// The wide Fine value has 28 integer digits. The DECIMAL(38,10) columns hold it, while Firebird's
// DECIMAL(18,10) holds only the narrow 12345678.0123456789.
void CreateTransferTable(const KindDatabase& database, bool wideDecimals) {
    const TQdDatabaseType kind = database.Kind();
    const auto q = [kind](const std::string& name) { return QuoteIdentifier(kind, name); };
    const std::string table = q(kTransferTable);

    std::string create = "CREATE TABLE " + table + " (";
    // Only the first column, Id, is made the primary key. Every column is followed by ", ".
    for (const ColumnTypes& column : kColumns)
        create +=
            q(column.name) + " " + TypeOn(kind, column) + (&column == kColumns ? " NOT NULL PRIMARY KEY" : "") + ", ";
    // Turns the trailing ", " into the closing parenthesis: "... BOOLEAN, " becomes "...
    // BOOLEAN)".
    create.replace(create.size() - 2, 2, ")");

    std::string columns;
    for (const std::string& name : TransferColumns()) columns += (columns.empty() ? "" : ", ") + q(name);
    const std::string insert = "INSERT INTO " + table + " (" + columns + ") VALUES ";
    // Seven bytes repeated ten times, a 70-byte blob holding zero, 0xFF and 0x80 bytes.
    const std::string blob = Repeated("00FF00417F8000", 10);
    // The minimum integers are written as -max - 1 so no positive literal exceeds the column's
    // range. Row 1's Notes starts as '' rather than NULL so the later appends have text to extend.
    std::vector<std::string> statements = {
        create,
        insert + "(1, 2147483647, 9223372036854775807, 9999999999999.99, " +
            (wideDecimals ? "1234567890123456789012345678.0123456789" : "12345678.0123456789") +
            ", 1.2345678901234567e300, '" + kWorldText + "', '', " + BlobLiteral(kind, blob) +
            ", '2024-02-29', '23:59:59', '2024-02-29 13:45:07.1234', " + BooleanLiteral(kind, true) + ")",
        insert +
            "(2, -2147483647 - 1, -9223372036854775807 - 1, -9999999999999.99, -0.0000000001, -2.5e-300, "
            "'a', NULL, " +
            BlobLiteral(kind, "00") + ", '1899-12-30', '00:00:00', '1899-12-30 00:00:00.0001', " +
            BooleanLiteral(kind, false) + ")",
        "INSERT INTO " + table + " (" + q("Id") + ") VALUES (3)",
        "INSERT INTO " + table + " (" + q("Id") + ", " + q("Name") + ", " + q("Notes") + ", " + q("Data") +
            ") VALUES (4, '', '', " + BlobLiteral(kind, "") + ")",
    };
    // 70,000 characters of one to four bytes each, in pieces short enough for any
    // kind's string literal.
    const std::string piece = Repeated("\xC5\xBDlu\xC5\xA5\xE6\xBC\xA2\xE5\xAD\x97\xF0\x9F\x98\x80 ok", 700);
    // Each of the ten updates appends 7,000 characters to row 1's Notes, so the column ends at the
    // 70,000 above.
    for (int i = 0; i < 10; ++i)
        statements.push_back("UPDATE " + table + " SET " + q("Notes") + " = " + Appended(kind, q("Notes"), piece) +
                             " WHERE " + q("Id") + " = 1");
    // Statements run in list order: the CREATE first, then the inserts, then the updates that need
    // row 1.
    database.Run(statements);
}

}  // namespace transfertest
