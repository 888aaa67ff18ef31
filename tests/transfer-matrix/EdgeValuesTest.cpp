// Values at the edges of what each kind stores, over every ordered pair of SQLite,
// PostgreSQL, MariaDB and Firebird. The source table holds one row per value the kind
// stores; it is cloned and copied, once row by row and once in one transaction, and
// each row either arrives exactly as the source holds it, read back from the
// destination, or is listed as failed when the table says the destination cannot hold
// it. Every other row arrives either way: no value may arrive changed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "ImportRun.h"
#include "QdDatabaseCloner.h"
#include "QdDatabaseTypes.h"
#include "QdQuery.h"
#include "QdTableInfo.h"
#include "TransferFixture.h"
#include "TransferPairs.h"
#include "data/Field.h"

namespace {

using testing::AllOf;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::SizeIs;
using transfertest::KindDatabase;
using transfertest::TransferPair;

const char kEdgeTable[] = "EdgeValues";

// Text of every Unicode plane that holds characters: ASCII and the rest of the BMP,
// then planes 1, 2, 3, 14, 15 and 16 (the last two private use, to the last character).
const char kEveryPlane[] = "A\xC3\xA9\xEF\xBF\xBD \xF0\x9F\x98\x80 \xF0\xA0\x80\x80 \xF0\xB0\x80\x80 "
                           "\xF3\xA0\x81\x81 \xF3\xB0\x80\x80 \xF4\x8F\xBF\xBD";

struct EdgeValue {
    const char* column;
    // The column's type on each kind that stores the value; null where it does not.
    const char* sqlite;
    const char* postgresql;
    const char* mariadb;
    const char* firebird;
    // The value as an SQL literal; "x:<hex>" stands for the kind's blob literal.
    std::string literal;
    // The value as the source column's field type gives it, as text.
    std::string expected;
    // The destinations that cannot hold the value ("S"QLite, "P"ostgreSQL, "M"ariaDB,
    // "F"irebird): there its row is listed as failed and is not in the destination.
    const char* refusedBy = "";
    // Whether the row's line gives the reason: a value refused before it is sent names
    // its column and itself; a value the server refuses is listed by its line alone.
    bool reasonGiven = true;
    // Firebird's own form of the literal where it has one: its parser refuses doubles
    // near the ends of their range, which it stores.
    const char* firebirdLiteral = nullptr;
};

// Cloned types hold what the source column holds where the destination has such a
// type: an unsigned 64-bit column becomes NUMERIC(20) (SQLite: text, which keeps every
// digit; Firebird's 18 digits cannot, so there it is an integer column that refuses the
// value). Firebird's scaled 64-bit integers reach 15 integer digits, one more than the
// cloned DECIMAL(18,4) of PostgreSQL and MariaDB holds.
const EdgeValue kEdgeValues[] = {
    {"Planes", "TEXT", "TEXT", "TEXT", "VARCHAR(40)", std::string("'") + kEveryPlane + "'", kEveryPlane},
    {"NulByte", "BLOB", "BYTEA", "BLOB", "BLOB SUB_TYPE BINARY", "x:00", std::string(1, '\0')},
    {"NulEdges", "BLOB", "BYTEA", "BLOB", "BLOB SUB_TYPE BINARY", "x:0041420043FF00", std::string("\0AB\0C\xFF\0", 7)},
    {"BigUnsigned", nullptr, nullptr, "BIGINT UNSIGNED", nullptr, "18446744073709551615", "18446744073709551615", "F"},
    {"Bits64", nullptr, nullptr, "BIT(64)", nullptr,
     "b'1000000000000000000000000000000000000000000000000000000000000001'", "9223372036854775809", "SPF"},
    {"ZeroDate", nullptr, nullptr, "DATE", nullptr, "'0000-00-00'", "0000-00-00", "SPF"},
    {"ZeroStamp", nullptr, nullptr, "DATETIME", nullptr, "'0000-00-00 00:00:00'", "0000-00-00 00:00:00", "SPF"},
    {"Infinite", nullptr, "TIMESTAMP", nullptr, nullptr, "'infinity'", "infinity", "SMF"},
    {"MinusInfinite", nullptr, "DATE", nullptr, nullptr, "'-infinity'", "-infinity", "SMF"},
    {"BeforeYearOne", nullptr, "DATE", nullptr, nullptr, "'0044-03-15 BC'", "0044-03-15 BC", "SMF"},
    {"EndOfDay", nullptr, "TIME", nullptr, nullptr, "'24:00:00'", "24:00:00", "SMF"},
    {"LongTime", nullptr, nullptr, "TIME", nullptr, "'-838:59:59'", "-838:59:59", "SPF"},
    {"LargestDouble", "DOUBLE", "DOUBLE PRECISION", "DOUBLE", "DOUBLE PRECISION", "-1.7976931348623157e308",
     "-1.7976931348623157e+308", "", true, "-(2 - POWER(2e0, -52)) * POWER(2e0, 1023)"},
    {"SmallestDouble", "DOUBLE", "DOUBLE PRECISION", "DOUBLE", "DOUBLE PRECISION", "2.2250738585072014e-308",
     "2.2250738585072014e-308", "", true, "POWER(2e0, -1022)"},
    {"NotANumber", nullptr, "DOUBLE PRECISION", nullptr, nullptr, "'NaN'", "nan", "SM", false},
    {"InfiniteDouble", nullptr, "DOUBLE PRECISION", nullptr, nullptr, "'-Infinity'", "-inf", "M", false},
    {"FirstDate", "DATE", "DATE", "DATE", "DATE", "'0001-01-01'", "0001-01-01"},
    {"LastStamp", "DATETIME", "TIMESTAMP(4)", "DATETIME(4)", "TIMESTAMP", "'9999-12-31 23:59:59.9999'",
     "9999-12-31 23:59:59.9999"},
    {"Microseconds", "DATETIME", "TIMESTAMP(6)", "DATETIME(6)", nullptr, "'2024-02-29 13:45:07.123456'",
     "2024-02-29 13:45:07.123456", "F"},
    {"ScaledInt64", nullptr, nullptr, nullptr, "NUMERIC(18,4)", "'922337203685477.5807'", "922337203685477.5807", "PM",
     false},
    {"TextInInteger", "INTEGER", nullptr, nullptr, nullptr, "'abc'", "abc", "PMF"},
    {"RealInInteger", "INTEGER", nullptr, nullptr, nullptr, "1.5", "1.5", "PMF"},
};

const char* TypeOn(TQdDatabaseType kind, const EdgeValue& value) {
    switch (kind) {
        case dtSQLite: return value.sqlite;
        case dtPostgreSql: return value.postgresql;
        case dtMySql: return value.mariadb;
        default: return value.firebird;
    }
}

std::string LiteralOn(TQdDatabaseType kind, const EdgeValue& value) {
    if (kind == dtFirebirdd && value.firebirdLiteral) return value.firebirdLiteral;
    const std::string& literal = value.literal;
    if (literal.rfind("x:", 0) != 0) return literal;
    const std::string hex = literal.substr(2);
    return kind == dtPostgreSql ? "decode('" + hex + "', 'hex')" : "X'" + hex + "'";
}

std::string RowId(const EdgeValue& value) { return std::to_string(&value - kEdgeValues + 1); }

// The values the kind stores, one row each (row n + 1 for kEdgeValues[n]), NULL in the
// other columns.
std::vector<const EdgeValue*> CreateEdgeTable(const KindDatabase& database) {
    const TQdDatabaseType kind = database.Kind();
    const auto q = [kind](const std::string& name) { return QuoteIdentifier(kind, name); };
    std::vector<const EdgeValue*> held;
    std::string create = "CREATE TABLE " + q(kEdgeTable) + " (" + q("Id") + " INTEGER NOT NULL PRIMARY KEY";
    std::vector<std::string> statements;
    for (const EdgeValue& value : kEdgeValues) {
        const char* type = TypeOn(kind, value);
        if (!type) continue;
        create += ", " + q(value.column) + " " + type;
        statements.push_back("INSERT INTO " + q(kEdgeTable) + " (" + q("Id") + ", " + q(value.column) + ") VALUES (" +
                             RowId(value) + ", " + LiteralOn(kind, value) + ")");
        held.push_back(&value);
    }
    statements.insert(statements.begin(), create + ")");
    // Zero dates are stored only where the session allows them.
    if (kind == dtMySql) statements.insert(statements.begin(), "SET SESSION sql_mode = ''");
    database.Run(statements);
    return held;
}

// The value of the edge value's row on `destination` as the source column's field type
// gives it, "NULL" or what could not be read so; nullopt when the row is not there.
std::optional<std::string> ReadBack(TQdDbConnectionInfo& destination, const EdgeValue& value, TFieldType sourceType) {
    const TQdDatabaseType kind = destination.DbType();
    TQdQuery read(destination);
    read.Open("SELECT " + QuoteIdentifier(kind, value.column) + " FROM " + QuoteIdentifier(kind, kEdgeTable) +
              " WHERE " + QuoteIdentifier(kind, "Id") + " = " + RowId(value));
    if (read.Eof()) return std::nullopt;
    const TField& field = read.Fields(0);
    if (field.IsNull()) return "NULL";
    try {
        return ConvertForField(field.Value(), sourceType, value.column).ToString();
    } catch (const std::exception& error) {
        return field.Value().ToString() + " (" + error.what() + ")";
    }
}

char Letter(TQdDatabaseType kind) {
    switch (kind) {
        case dtSQLite: return 'S';
        case dtPostgreSql: return 'P';
        case dtMySql: return 'M';
        default: return 'F';
    }
}

std::vector<std::string> LinesOfRow(const std::vector<std::string>& lines, const EdgeValue& value) {
    std::vector<std::string> found;
    for (const std::string& line : lines)
        if (line.find("VALUES ('" + RowId(value) + "',") != std::string::npos) found.push_back(line);
    return found;
}

class EdgeValues : public ::testing::TestWithParam<TransferPair> {};

TEST_P(EdgeValues, EachArrivesExactlyOrItsRowFails) {
    const TransferPair& pair = GetParam();
    const KindDatabase sourceDatabase(pair.source, "edge_from");
    const std::vector<const EdgeValue*> held = CreateEdgeTable(sourceDatabase);
    const auto source = sourceDatabase.Describe(pair.engine);
    source->Open();
    TQdTableInfos sourceTables(nullptr, source.get());
    const TQdTableInfo& table = sourceTables.AddTable(source->Schema(), kEdgeTable, false);
    TQdQuery probe(*source);
    probe.Open(GetLimitedSelect(pair.source, source->Schema(), kEdgeTable, 1));

    for (const bool eachRow : {true, false}) {
        SCOPED_TRACE(eachRow ? "row by row" : "in one transaction");
        const KindDatabase destinationDatabase(pair.destination, "edge_to");
        const auto destination = destinationDatabase.Describe(pair.engine);
        destination->Open();
        TQdDatabaseCloner(*destination, "").CloneTable(table, true, true);

        importtest::ImportRun run(*source, kEdgeTable, *destination, kEdgeTable);
        run.Map("Id", "Id");
        for (const EdgeValue* value : held) run.Map(value->column, value->column);
        run.Importer().Execute(eachRow);

        size_t refusedRows = 0;
        for (const EdgeValue* value : held) {
            SCOPED_TRACE(value->column);
            const bool refused = std::strchr(value->refusedBy, Letter(pair.destination)) != nullptr;
            const std::vector<std::string> failed = LinesOfRow(run.ErrorRows(), *value);
            const std::optional<std::string> arrived =
                ReadBack(*destination, *value, probe.FieldByName(value->column).DataType());
            if (!refused) {
                EXPECT_THAT(failed, IsEmpty());
                EXPECT_THAT(LinesOfRow(run.ImportedRows(), *value), SizeIs(1));
                EXPECT_EQ(arrived, value->expected);
                continue;
            }
            ++refusedRows;
            EXPECT_EQ(arrived, std::nullopt);
            ASSERT_THAT(failed, SizeIs(1));
            if (value->reasonGiven) {
                EXPECT_THAT(failed[0], AllOf(HasSubstr(std::string(" -- Invalid value for field \"") + value->column),
                                             HasSubstr(value->expected)));
            }
        }
        EXPECT_EQ(run.ErrorRows().size(), refusedRows);
        EXPECT_EQ(run.ImportedRows().size(), held.size() - refusedRows);
    }
}

INSTANTIATE_TEST_SUITE_P(Pairs, EdgeValues, ::testing::ValuesIn(transfertest::kPairs),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
