#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "ImportRun.h"
#include "QdDbType.h"
#include "QdQuery.h"
#include "ServerDescriptions.h"
#include "SqliteTestDatabase.h"
#include "TestServers.h"
#include "data/Field.h"

namespace {

using importtest::ImportRun;
using importtest::ReadRows;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;
using testsupport::SqliteTestDatabase;

const testsupport::ServerSettings& ServerOf(TQdDatabaseType kind) {
    switch (kind) {
        case dtPostgreSql: return testsupport::PostgreSql();
        case dtMySql: return testsupport::MariaDb();
        default: return testsupport::Firebird();
    }
}

// One database per server kind for the whole run; every test uses tables of its own.
const std::string& DatabaseOf(TQdDatabaseType kind) {
    static std::map<TQdDatabaseType, std::string> databases;
    auto found = databases.find(kind);
    if (found == databases.end()) {
        std::string database = kind == dtPostgreSql ? testsupport::NewPostgreSqlDatabase("import")
                               : kind == dtMySql    ? testsupport::NewMariaDbDatabase("import")
                                                    : testsupport::NewFirebirdDatabase("import");
        found = databases.emplace(kind, database).first;
    }
    return found->second;
}

std::unique_ptr<TQdDbConnectionInfo> Describe(TQdDatabaseType kind, TQdDatabaseEngineType engine = deSqlDB) {
    return testsupport::DescribeServer(kind, ServerOf(kind), DatabaseOf(kind), engine);
}

void RunSql(TQdDatabaseType kind, const std::vector<std::string>& statements) {
    testsupport::RunOnServer(kind, ServerOf(kind), DatabaseOf(kind), statements);
}

size_t CommittedRows(TQdDatabaseType kind, const std::string& table) {
    return ReadRows(Describe(kind), "SELECT 1 FROM " + QuoteIdentifier(kind, table)).size();
}

struct ServerRun {
    const char* name;
    TQdDatabaseType kind;
    TQdDatabaseEngineType engine;
    bool applyEachRow;
};
void PrintTo(const ServerRun& run, std::ostream* out) { *out << run.name; }

// Firebird 3 names have at most 31 characters.
std::string TableOf(const ServerRun& run) {
    return std::string("people_") + (run.engine == deSqlDB ? "sqldb" : "zeos") + (run.applyEachRow ? "_each" : "_once");
}

const ServerRun kServerRuns[] = {
    {"PostgresSqlDbEachRow", dtPostgreSql, deSqlDB, true},
    {"PostgresSqlDbOneTransaction", dtPostgreSql, deSqlDB, false},
    {"PostgresZeosEachRow", dtPostgreSql, deZeos, true},
    {"PostgresZeosOneTransaction", dtPostgreSql, deZeos, false},
    {"MariaDbSqlDbEachRow", dtMySql, deSqlDB, true},
    {"MariaDbSqlDbOneTransaction", dtMySql, deSqlDB, false},
    {"MariaDbZeosEachRow", dtMySql, deZeos, true},
    {"MariaDbZeosOneTransaction", dtMySql, deZeos, false},
    {"FirebirdSqlDbEachRow", dtFirebirdd, deSqlDB, true},
    {"FirebirdSqlDbOneTransaction", dtFirebirdd, deSqlDB, false},
    {"FirebirdZeosEachRow", dtFirebirdd, deZeos, true},
    {"FirebirdZeosOneTransaction", dtFirebirdd, deZeos, false},
};

class ServerCopyRun : public ::testing::TestWithParam<ServerRun> {};

// From an SQLite file into a server table that refuses a duplicate key, a value longer
// than its column and a NULL for a column that requires a value: those rows are listed
// as failed, the others arrive, and the destination holds exactly the listed rows, while
// the run goes on (rows committed one by one) and afterwards.
TEST_P(ServerCopyRun, RecordsEveryRefusedRowAndCopiesTheOthers) {
    const TQdDatabaseType kind = GetParam().kind;
    const std::string table = TableOf(GetParam());
    const std::string quoted = QuoteIdentifier(kind, table);
    RunSql(kind, {"CREATE TABLE " + quoted + " (" + QuoteIdentifier(kind, "id") + " INTEGER NOT NULL PRIMARY KEY, " +
                  QuoteIdentifier(kind, "name") + " VARCHAR(5) NOT NULL)"});
    SqliteTestDatabase sourceFile;
    sourceFile.Run({"CREATE TABLE people (id INTEGER, name VARCHAR(20))",
                    "INSERT INTO people VALUES (1, 'ann'), (2, 'bob'), (1, 'dup'), (3, 'toolong'), (4, NULL),"
                    " (5, 'eve')"});
    const auto source = sourceFile.Describe();
    const auto destination = Describe(kind, GetParam().engine);

    ImportRun run(*source, "people", *destination, table);
    run.Map("id", "id").Map("name", "name");
    run.Importer().SetOnProgress([&](int32_t, int32_t) {
        EXPECT_EQ(CommittedRows(kind, table), GetParam().applyEachRow ? run.ImportedRows().size() : 0u);
    });
    run.Importer().Execute(GetParam().applyEachRow);

    const std::string insert = "INSERT INTO " + table + "(id,name) VALUES ";
    EXPECT_THAT(run.ImportedRows(),
                ElementsAre(insert + "('1','ann')", insert + "('2','bob')", insert + "('5','eve')"));
    EXPECT_THAT(run.ErrorRows(),
                ElementsAre(insert + "('1','dup')", insert + "('3','toolong')", insert + "('4',NULL)"));
    EXPECT_THAT(ReadRows(Describe(kind), "SELECT * FROM " + quoted + " ORDER BY 1"),
                ElementsAre("1|ann", "2|bob", "5|eve"));
}

INSTANTIATE_TEST_SUITE_P(Servers, ServerCopyRun, ::testing::ValuesIn(kServerRuns),
                         [](const auto& info) { return std::string(info.param.name); });

class ServerCopyBatches : public ::testing::TestWithParam<ServerRun> {};

// In one transaction the rows go to the server in batches: with more rows than a batch
// and refusals first, last, in a row and at a batch's edge, both lists keep the source's
// order and the destination holds exactly the rows listed as imported.
TEST_P(ServerCopyBatches, ListsKeepTheSourceOrderAcrossBatches) {
    const TQdDatabaseType kind = GetParam().kind;
    const std::string table = std::string("batches_") + (GetParam().engine == deSqlDB ? "sqldb" : "zeos");
    RunSql(kind, {"CREATE TABLE " + table + " (id INTEGER NOT NULL PRIMARY KEY, pos INTEGER)"});
    const std::vector<int> refused = {2, 3, 256, 257, 258, 513, 600};
    std::string refusedList;
    for (int position : refused) refusedList += (refusedList.empty() ? "" : ",") + std::to_string(position);
    SqliteTestDatabase sourceFile;
    sourceFile.Run({"CREATE TABLE src (id INTEGER, pos INTEGER)",
                    "INSERT INTO src WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 600)"
                    " SELECT CASE WHEN x IN (" +
                        refusedList + ") THEN 1 ELSE x END, x FROM n"});
    const auto source = sourceFile.Describe();
    const auto destination = Describe(kind, GetParam().engine);

    ImportRun run(*source, "src", *destination, table);
    run.Map("id", "id").Map("pos", "pos");
    run.Importer().Execute(false);

    std::vector<std::string> imported, failed;
    for (int position = 1; position <= 600; ++position) {
        const bool refusedRow = std::find(refused.begin(), refused.end(), position) != refused.end();
        const std::string id = std::to_string(refusedRow ? 1 : position);
        (refusedRow ? failed : imported)
            .push_back("INSERT INTO " + table + "(id,pos) VALUES ('" + id + "','" + std::to_string(position) + "')");
    }
    EXPECT_EQ(run.ImportedRows(), imported);
    EXPECT_EQ(run.ErrorRows(), failed);
    EXPECT_EQ(CommittedRows(kind, table), imported.size());
}

const ServerRun kBatchRuns[] = {
    {"PostgresSqlDb", dtPostgreSql, deSqlDB, false},
    {"PostgresZeos", dtPostgreSql, deZeos, false},
    {"MariaDbZeos", dtMySql, deZeos, false},
};
INSTANTIATE_TEST_SUITE_P(Servers, ServerCopyBatches, ::testing::ValuesIn(kBatchRuns),
                         [](const auto& info) { return std::string(info.param.name); });

// One copy of `source`'s table "src" run twice, committed row by row ([0]) and in one
// transaction ([1]), each into a table of its own with `columns` (name and type, the names
// quoted so that Firebird keeps their case), each mapped onto its namesake: the lists, their
// lines naming both tables "t" to compare them, and the rows each table holds.
struct CopiedBothWays {
    std::vector<std::string> imported[2];
    std::vector<std::string> failed[2];
    std::vector<std::string> contents[2];
};
CopiedBothWays CopyBothWays(const ServerRun& run, TQdDbConnectionInfo& source, const std::string& tablePrefix,
                            const std::vector<std::pair<std::string, std::string>>& columns) {
    CopiedBothWays copied;
    auto quoted = [&](const std::string& name) { return QuoteIdentifier(run.kind, name); };
    std::string columnsSql;
    for (const auto& [name, type] : columns) columnsSql += (columnsSql.empty() ? "" : ", ") + quoted(name) + " " + type;
    for (int once = 0; once < 2; ++once) {
        const std::string table = tablePrefix + (run.engine == deSqlDB ? "sqldb" : "zeos") + (once ? "_once" : "_each");
        RunSql(run.kind, {"CREATE TABLE " + quoted(table) + " (" + columnsSql + ")"});
        const auto destination = Describe(run.kind, run.engine);
        ImportRun copy(source, "src", *destination, table);
        for (const auto& column : columns) copy.Map(column.first, column.first);
        copy.Importer().Execute(!once);
        copied.imported[once] = copy.ImportedRows();
        copied.failed[once] = copy.ErrorRows();
        copied.contents[once] = ReadRows(Describe(run.kind), "SELECT * FROM " + quoted(table) + " ORDER BY 1");
        for (auto* lines : {&copied.imported[once], &copied.failed[once]})
            for (std::string& line : *lines) line.replace(0, ("INSERT INTO " + table).size(), "INSERT INTO t");
    }
    return copied;
}

class ServerCopyInBulk : public ::testing::TestWithParam<ServerRun> {};

// The rows of a run in one transaction go to the server in bulk; with about 1% of them
// refused, spread through the table and two side by side, its lists and its rows are
// exactly those of the same copy committed row by row. The values include what a bulk
// form must escape: tabs, line breaks, backslashes, NULLs and bytes of every kind.
TEST_P(ServerCopyInBulk, ListsAndRowsMatchTheRowByRowCopy) {
    const TQdDatabaseType kind = GetParam().kind;
    const std::string blobType = kind == dtPostgreSql ? "BYTEA" : "BLOB";
    SqliteTestDatabase sourceFile;
    sourceFile.Run({"CREATE TABLE src (id INTEGER, name VARCHAR(20), amount DECIMAL(10,2), born DATE, photo BLOB)",
                    "INSERT INTO src WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 3000)"
                    " SELECT CASE WHEN x % 400 = 17 OR x = 1201 THEN 1 ELSE x END,"
                    " CASE WHEN x % 200 = 50 THEN 'much too long' WHEN x % 500 = 99 OR x = 1202 THEN NULL"
                    " WHEN x % 7 = 0 THEN 'a' || char(9) || 'b\\' || char(10) || 'c' || char(13) ELSE 'n' || x END,"
                    " x * 1.25, date('2000-01-01', '+' || x || ' days'),"
                    " CASE x % 3 WHEN 0 THEN NULL WHEN 1 THEN x'005c0a09ff5c4e' ELSE CAST('b' || x AS BLOB) END"
                    " FROM n"});
    const auto source = sourceFile.Describe();

    const auto [imported, failed, contents] = CopyBothWays(GetParam(), *source, "bulk_",
                                                           {{"id", "INTEGER NOT NULL PRIMARY KEY"},
                                                            {"name", "VARCHAR(8) NOT NULL"},
                                                            {"amount", "DECIMAL(10,2)"},
                                                            {"born", "DATE"},
                                                            {"photo", blobType}});
    EXPECT_EQ(failed[0].size(), 31u);
    EXPECT_EQ(imported[1], imported[0]);
    EXPECT_EQ(failed[1], failed[0]);
    EXPECT_EQ(contents[1], contents[0]);
    EXPECT_EQ(contents[1].size(), imported[1].size());
}

const ServerRun kBulkRuns[] = {
    {"PostgresSqlDb", dtPostgreSql, deSqlDB, false}, {"PostgresZeos", dtPostgreSql, deZeos, false},
    {"MariaDbSqlDb", dtMySql, deSqlDB, false},       {"MariaDbZeos", dtMySql, deZeos, false},
    {"FirebirdSqlDb", dtFirebirdd, deSqlDB, false},  {"FirebirdZeos", dtFirebirdd, deZeos, false},
};
INSTANTIATE_TEST_SUITE_P(Servers, ServerCopyInBulk, ::testing::ValuesIn(kBulkRuns),
                         [](const auto& info) { return std::string(info.param.name); });

// Rows in one transaction are sent while the next ones are read. Rows refused before they
// reach the server (a code that is no number) and rows the server refuses (a duplicate
// key) just after a batch left, at its last row, side by side and last: both lists and the
// rows are exactly those of the same copy committed row by row.
class ServerCopyWhileSending : public ::testing::TestWithParam<ServerRun> {};

TEST_P(ServerCopyWhileSending, RefusalsKeepTheirPlaceInTheListsAcrossBatchesInFlight) {
    SqliteTestDatabase sourceFile;
    sourceFile.Run({"CREATE TABLE src (id INTEGER, pos INTEGER, code TEXT)",
                    "INSERT INTO src WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 1100)"
                    " SELECT CASE WHEN x IN (256, 513, 514, 1099) THEN 1 ELSE x END, x,"
                    " CASE WHEN x IN (257, 258, 700, 1100) THEN 'x' || x ELSE x * 3 END FROM n"});
    const auto source = sourceFile.Describe();

    const auto [imported, failed, contents] =
        CopyBothWays(GetParam(), *source, "sending_",
                     {{"id", "INTEGER NOT NULL PRIMARY KEY"}, {"pos", "INTEGER"}, {"code", "INTEGER"}});
    ASSERT_EQ(failed[0].size(), 8u);
    EXPECT_THAT(failed[0][1], StartsWith("INSERT INTO t(id,pos,code) VALUES ('257','257',"));
    EXPECT_THAT(failed[0][1], HasSubstr(" -- Invalid value for field"));
    EXPECT_EQ(imported[1], imported[0]);
    EXPECT_EQ(failed[1], failed[0]);
    EXPECT_EQ(contents[1], contents[0]);
    EXPECT_EQ(contents[1].size(), imported[1].size());
}

const ServerRun kWhileSendingRuns[] = {
    {"PostgresSqlDb", dtPostgreSql, deSqlDB, false},
    {"PostgresZeos", dtPostgreSql, deZeos, false},
    {"MariaDbSqlDb", dtMySql, deSqlDB, false},
    {"FirebirdZeos", dtFirebirdd, deZeos, false},
};
INSTANTIATE_TEST_SUITE_P(Servers, ServerCopyWhileSending, ::testing::ValuesIn(kWhileSendingRuns),
                         [](const auto& info) { return std::string(info.param.name); });

// Into MariaDB tables whose engine has no transactions (Aria, crash-safe or not), committed
// row by row or in one transaction: a refused row at the first row, refusals side by side
// (a duplicate key, a NULL for a column that requires a value) and at the last row are
// each listed alone, every other row arrives once and is listed as imported.
TEST(ServerCopyWithoutTransactions, EveryRowIsListedAsItEndsInTheTable) {
    SqliteTestDatabase sourceFile;
    sourceFile.Run({"CREATE TABLE src (id INTEGER, name VARCHAR(20))",
                    "INSERT INTO src WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 700)"
                    " SELECT CASE WHEN x IN (1, 300) THEN 0 ELSE x END,"
                    " CASE WHEN x IN (301, 700) THEN NULL ELSE 'n' || x END FROM n"});
    const auto source = sourceFile.Describe();
    struct Case {
        const char* engine;
        TQdDatabaseEngineType driverEngine;
        bool applyEachRow;
    };
    const Case cases[] = {
        {"Aria TRANSACTIONAL=1", deSqlDB, false}, {"Aria TRANSACTIONAL=1", deZeos, false},
        {"Aria TRANSACTIONAL=1", deSqlDB, true},  {"Aria TRANSACTIONAL=0", deSqlDB, false},
        {"Aria TRANSACTIONAL=0", deZeos, true},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::string(c.engine) + (c.driverEngine == deSqlDB ? " SqlDB" : " Zeos") +
                     (c.applyEachRow ? " each row" : " one transaction"));
        const std::string table = "plain_" + std::to_string(i);
        RunSql(dtMySql, {"CREATE TABLE " + table +
                             " (id INTEGER NOT NULL PRIMARY KEY, name VARCHAR(8) NOT NULL)"
                             " ENGINE=" +
                             c.engine,
                         "INSERT INTO " + table + " VALUES (0, 'held')"});
        const auto destination = Describe(dtMySql, c.driverEngine);
        ImportRun run(*source, "src", *destination, table);
        run.Map("id", "id").Map("name", "name");
        run.Importer().Execute(c.applyEachRow);

        const std::string insert = "INSERT INTO " + table + "(id,name) VALUES ";
        std::vector<std::string> imported, refused, contents{"0|held"};
        for (int x = 1; x <= 700; ++x) {
            const std::string id = x == 1 || x == 300 ? "0" : std::to_string(x);
            const std::string name = x == 301 || x == 700 ? "NULL" : "'n" + std::to_string(x) + "'";
            (id == "0" || name == "NULL" ? refused : imported).push_back(insert + "('" + id + "'," + name + ")");
            if (id != "0" && name != "NULL") contents.push_back(id + "|n" + std::to_string(x));
        }
        EXPECT_EQ(run.ImportedRows(), imported);
        EXPECT_EQ(run.ErrorRows(), refused);
        EXPECT_EQ(ReadRows(Describe(dtMySql), "SELECT * FROM " + table + " ORDER BY 1"), contents);
    }
}

// Source and destination on one connection, the source read forward on it while rows are
// sent: each batch goes while nothing else runs there, and every row arrives.
class ServerCopyOnOneConnection : public ::testing::TestWithParam<ServerRun> {};

TEST_P(ServerCopyOnOneConnection, CopiesBetweenTwoTablesOfOneConnection) {
    const TQdDatabaseType kind = GetParam().kind;
    const std::string suffix = GetParam().engine == deSqlDB ? "_sqldb" : "_zeos";
    const std::string source = QuoteIdentifier(kind, "one_src" + suffix);
    const std::string id = QuoteIdentifier(kind, "id");
    RunSql(kind, {"CREATE TABLE " + source + " (" + id + " INTEGER)",
                  "INSERT INTO " + source + " WITH RECURSIVE n(x) AS (SELECT 1" +
                      (kind == dtFirebirdd ? " FROM RDB$DATABASE" : "") +
                      " UNION ALL SELECT x + 1 FROM n WHERE x < 700) SELECT CASE WHEN x = 300 THEN 1 ELSE x END FROM n",
                  "CREATE TABLE " + QuoteIdentifier(kind, "one_dst" + suffix) + " (" + id +
                      " INTEGER NOT NULL PRIMARY KEY)"});
    const auto connection = Describe(kind, GetParam().engine);
    ImportRun run(*connection, "one_src" + suffix, *connection, "one_dst" + suffix);
    run.Map("id", "id");
    run.Importer().Execute(false);
    EXPECT_EQ(run.ImportedRows().size(), 699u);
    EXPECT_THAT(run.ErrorRows(), ElementsAre("INSERT INTO one_dst" + suffix + "(id) VALUES ('1')"));
    EXPECT_EQ(CommittedRows(kind, "one_dst" + suffix), 699u);
}

const ServerRun kOneConnectionRuns[] = {
    {"PostgresSqlDb", dtPostgreSql, deSqlDB, false},
    {"MariaDbZeos", dtMySql, deZeos, false},
    {"FirebirdSqlDb", dtFirebirdd, deSqlDB, false},
};
INSTANTIATE_TEST_SUITE_P(Servers, ServerCopyOnOneConnection, ::testing::ValuesIn(kOneConnectionRuns),
                         [](const auto& info) { return std::string(info.param.name); });

// Namesakes in other schemas (databases, on MariaDB) are never read in place of the
// chosen table.
TEST(ServerCopySource, ReadsTheTableOfTheChosenSchema) {
    RunSql(dtPostgreSql, {"CREATE SCHEMA north", "CREATE SCHEMA south", "CREATE TABLE public.stock (place VARCHAR(10))",
                          "INSERT INTO public.stock VALUES ('public')", "CREATE TABLE north.stock (place VARCHAR(10))",
                          "INSERT INTO north.stock VALUES ('north')", "CREATE TABLE south.stock (place VARCHAR(10))",
                          "INSERT INTO south.stock VALUES ('south')"});
    const std::string otherDatabase = testsupport::NewMariaDbDatabase("import_other");
    RunSql(dtMySql, {"CREATE TABLE stock (place VARCHAR(10))", "INSERT INTO stock VALUES ('connected')"});
    testsupport::RunOnServer(dtMySql, testsupport::MariaDb(), otherDatabase,
                             {"CREATE TABLE stock (place VARCHAR(10))", "INSERT INTO stock VALUES ('other')"});

    struct Case {
        TQdDatabaseType kind;
        std::string connectionSchema;
        std::string tableSchema;
        std::string expected;
    };
    const Case cases[] = {{dtPostgreSql, "", "south", "south"},
                          {dtPostgreSql, "north", "", "north"},
                          {dtPostgreSql, "north", "south", "south"},
                          {dtMySql, "", otherDatabase, "other"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        SqliteTestDatabase destinationFile;
        destinationFile.Run({"CREATE TABLE stock (place VARCHAR(10))"});
        const auto source = Describe(c.kind);
        source->SetSchema(c.connectionSchema);
        const auto destination = destinationFile.Describe();
        ImportRun run(*source, "stock", *destination, "stock");
        run.SourceTable().Schema = c.tableSchema;
        run.Map("place", "place");
        run.Importer().Execute(true);
        EXPECT_THAT(ReadRows(destinationFile.Describe(), "SELECT place FROM stock"), ElementsAre(c.expected));
    }
}

class ServerCopyLostConnection : public ::testing::TestWithParam<ServerRun> {};

// The id the server knows `connection` by, as its administrator would end it.
std::string ServerConnectionId(TQdDbConnectionInfo& connection) {
    TQdQuery query(connection);
    query.Open(connection.DbType() == dtPostgreSql ? "SELECT pg_backend_pid()" : "SELECT CONNECTION_ID()");
    std::string id = query.Fields(0).AsString();
    query.Close();
    connection.Commit();
    return id;
}

// A copy of 2,000 rows from an SQLite file into a new table of `columns` and `options`,
// whose connection the server ends when the copy has read 1,000 rows (from another
// connection, as an administrator or a failing network would): its lists, the failure
// it raised and the rows the destination then holds, written as the lists write them.
struct CutOffCopy {
    std::vector<std::string> imported;
    std::vector<std::string> failed;
    std::vector<std::string> committed;
    std::string failure;
};
CutOffCopy CopyCutOff(TQdDatabaseType kind, TQdDatabaseEngineType engine, bool applyEachRow, const std::string& table,
                      const std::string& options = {}) {
    RunSql(kind, {"CREATE TABLE " + table + " (id INTEGER NOT NULL PRIMARY KEY)" + options});
    SqliteTestDatabase sourceFile;
    sourceFile.Run({"CREATE TABLE src (id INTEGER)",
                    "INSERT INTO src WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 2000)"
                    " SELECT x FROM n"});
    const auto source = sourceFile.Describe();
    const auto destination = Describe(kind, engine);
    destination->Open();
    const std::string connectionId = ServerConnectionId(*destination);

    ImportRun run(*source, "src", *destination, table);
    run.Map("id", "id");
    run.Importer().SetOnProgress([&](int32_t position, int32_t) {
        if (position == 1000)
            RunSql(kind, {kind == dtPostgreSql ? "SELECT pg_terminate_backend(" + connectionId + ", 10000)"
                                               : "KILL CONNECTION " + connectionId});
    });
    CutOffCopy copy;
    try {
        run.Importer().Execute(applyEachRow);
    } catch (const std::exception& error) {
        copy.failure = error.what();
    }
    copy.imported = run.ImportedRows();
    copy.failed = run.ErrorRows();
    for (const std::string& id : ReadRows(Describe(kind), "SELECT id FROM " + table + " ORDER BY id"))
        copy.committed.push_back("INSERT INTO " + table + "(id) VALUES ('" + id + "')");
    return copy;
}

// Afterwards the lists hold exactly what the destination holds. Committing each row, the
// rows before the loss stay; in one transaction they went with it and are listed as not
// imported, after a line that gives the reason.
TEST_P(ServerCopyLostConnection, ListsHoldWhatTheDestinationHoldsAfterTheConnectionIsLost) {
    const TQdDatabaseType kind = GetParam().kind;
    const std::string table = "lost_" + std::string(GetParam().engine == deSqlDB ? "sqldb" : "zeos") +
                              (GetParam().applyEachRow ? "_each" : "_once");
    const auto [imported, failed, committed, failure] =
        CopyCutOff(kind, GetParam().engine, GetParam().applyEachRow, table);
    EXPECT_EQ(imported, committed);
    for (const std::string& row : failed) EXPECT_THAT(committed, testing::Not(testing::Contains(row)));
    if (GetParam().applyEachRow) {
        EXPECT_GE(committed.size(), 999u);
        EXPECT_FALSE(failed.empty());
    } else {
        EXPECT_THAT(committed, IsEmpty());
        EXPECT_THAT(failure, testing::Not(IsEmpty()));
        ASSERT_GE(failed.size(), 1000u);
        EXPECT_THAT(failed[0], StartsWith("ERROR APPLY/COMMIT: "));
        for (const char* id : {"1", "768", "1000"})
            EXPECT_THAT(failed, testing::Contains("INSERT INTO " + table + "(id) VALUES ('" + id + "')"));
    }
}

// Into a table without transactions the rows taken before the loss stay, however the copy
// commits: they are listed as imported, and only the row on its way when the connection
// ended may be in the table though listed as failed, as its outcome never came back. In
// one transaction the line giving the reason still comes first among the failed.
TEST(ServerCopyWithoutTransactions, RowsTakenBeforeALostConnectionStayListedAsImported) {
    const std::pair<TQdDatabaseEngineType, bool> cases[] = {{deSqlDB, false}, {deZeos, false}, {deSqlDB, true}};
    for (const auto& [engine, applyEachRow] : cases) {
        const std::string table =
            "lost_aria_" + std::string(engine == deSqlDB ? "sqldb" : "zeos") + (applyEachRow ? "_each" : "_once");
        SCOPED_TRACE(table);
        const auto [imported, failed, committed, failure] =
            CopyCutOff(dtMySql, engine, applyEachRow, table, " ENGINE=Aria TRANSACTIONAL=1");
        ASSERT_FALSE(imported.empty());
        for (const std::string& row : imported) EXPECT_THAT(committed, testing::Contains(row));
        EXPECT_LE(committed.size(), imported.size() + 1);
        ASSERT_FALSE(failed.empty());
        if (!applyEachRow) EXPECT_THAT(failed[0], StartsWith("ERROR APPLY/COMMIT: "));
        EXPECT_EQ(failed.size() + imported.size(), 2000u + (applyEachRow ? 0 : 1));
    }
}

const ServerRun kLostConnectionRuns[] = {
    {"PostgresSqlDbEachRow", dtPostgreSql, deSqlDB, true},
    {"PostgresSqlDbOneTransaction", dtPostgreSql, deSqlDB, false},
    {"PostgresZeosOneTransaction", dtPostgreSql, deZeos, false},
    {"MariaDbSqlDbEachRow", dtMySql, deSqlDB, true},
    {"MariaDbSqlDbOneTransaction", dtMySql, deSqlDB, false},
    {"MariaDbZeosOneTransaction", dtMySql, deZeos, false},
};
INSTANTIATE_TEST_SUITE_P(Servers, ServerCopyLostConnection, ::testing::ValuesIn(kLostConnectionRuns),
                         [](const auto& info) { return std::string(info.param.name); });

class ServerCopySourceWindow : public ::testing::TestWithParam<ServerRun> {};

// The source rows pass through as the copy reads them: a hundred rows into a copy of
// far more rows than the connection can buffer, the source server is still sending
// them. (Read whole, its statement would be over before the first row is copied.)
TEST_P(ServerCopySourceWindow, TheSourceServerIsStillSendingWhileTheFirstRowsAreCopied) {
    const TQdDatabaseType kind = GetParam().kind;
    const std::string sql = kind == dtPostgreSql
                                ? "SELECT g AS id, repeat('x', 500) AS payload FROM generate_series(1, 200000) g"
                                : "SELECT seq AS id, REPEAT('x', 500) AS payload FROM seq_1_to_200000";
    const std::string activity = kind == dtPostgreSql
                                     ? "SELECT state FROM pg_stat_activity WHERE pid = "
                                     : "SELECT COMMAND FROM information_schema.PROCESSLIST WHERE ID = ";
    const std::string sending = kind == dtPostgreSql ? "active" : "Query";
    const auto source = Describe(kind, GetParam().engine);
    source->Open();
    const std::string connectionId = ServerConnectionId(*source);
    SqliteTestDatabase destinationFile;
    destinationFile.Run({"CREATE TABLE dst (id INTEGER, payload TEXT)"});
    const auto destination = destinationFile.Describe();

    ImportRun run(*source, "dst", *destination, "dst", sql);
    run.MapSame({"id", "payload"});
    struct Stop {};
    run.Importer().SetOnProgress([&](int32_t position, int32_t total) {
        EXPECT_EQ(total, 200000);
        EXPECT_THAT(ReadRows(Describe(kind), activity + connectionId), ElementsAre(sending)) << "at row " << position;
        throw Stop{};
    });
    EXPECT_THROW(run.Importer().Execute(GetParam().applyEachRow), Stop);
    EXPECT_EQ(run.ImportedRows().size(), ReadRows(destinationFile.Describe(), "SELECT id FROM dst").size());
}

const ServerRun kSourceWindowRuns[] = {
    {"PostgresSqlDbEachRow", dtPostgreSql, deSqlDB, true},
    {"PostgresZeosOneTransaction", dtPostgreSql, deZeos, false},
    {"MariaDbSqlDbOneTransaction", dtMySql, deSqlDB, false},
    {"MariaDbZeosEachRow", dtMySql, deZeos, true},
};
INSTANTIATE_TEST_SUITE_P(Servers, ServerCopySourceWindow, ::testing::ValuesIn(kSourceWindowRuns),
                         [](const auto& info) { return std::string(info.param.name); });

// A statement the server cannot count inside a FROM clause is read whole instead; on
// PostgreSQL the failed count must not take the source's transaction down with it.
TEST(ServerCopySource, AStatementTheServerCannotCountIsCopiedAllTheSame) {
    for (TQdDatabaseEngineType engine : {deSqlDB, deZeos}) {
        SCOPED_TRACE(engine == deSqlDB ? "SqlDb" : "Zeos");
        const auto source = Describe(dtPostgreSql, engine);
        SqliteTestDatabase destinationFile;
        destinationFile.Run({"CREATE TABLE dst (standard_conforming_strings TEXT)"});
        const auto destination = destinationFile.Describe();
        ImportRun run(*source, "dst", *destination, "dst", "SHOW standard_conforming_strings");
        run.MapSame({"standard_conforming_strings"});
        std::vector<int32_t> totals;
        run.Importer().SetOnProgress([&](int32_t, int32_t total) { totals.push_back(total); });
        run.Importer().Execute(false);
        EXPECT_THAT(totals, ElementsAre(1));
        EXPECT_THAT(run.ErrorRows(), IsEmpty());
        EXPECT_THAT(ReadRows(destinationFile.Describe(), "SELECT * FROM dst"), ElementsAre("on"));
    }
}

class ServerCopyCommit : public ::testing::TestWithParam<TQdDatabaseEngineType> {};

// A constraint checked only at COMMIT: committing each row refuses only the row that
// breaks it; a run in one transaction loses all its rows, and says so first.
TEST_P(ServerCopyCommit, ARefusedCommitIsReportedAndNoRowIsListedAsImportedThatIsNotThere) {
    const std::string suffix = GetParam() == deSqlDB ? "sqldb" : "zeos";
    SqliteTestDatabase sourceFile;
    sourceFile.Run({"CREATE TABLE src (id INTEGER)", "INSERT INTO src VALUES (1), (2), (2), (3)"});
    const auto source = sourceFile.Describe();
    const auto destination = Describe(dtPostgreSql, GetParam());

    for (bool applyEachRow : {true, false}) {
        SCOPED_TRACE(applyEachRow ? "each row" : "one transaction");
        const std::string table = "deferred_" + suffix + (applyEachRow ? "_each" : "_once");
        RunSql(dtPostgreSql, {"CREATE TABLE " + table + " (id INTEGER, CONSTRAINT " + table +
                              "_unique UNIQUE (id) DEFERRABLE INITIALLY DEFERRED)"});
        ImportRun run(*source, "src", *destination, table);
        run.Map("id", "id");
        run.Importer().Execute(applyEachRow);

        const std::string insert = "INSERT INTO " + table + "(id) VALUES ";
        if (applyEachRow) {
            EXPECT_THAT(run.ImportedRows(), ElementsAre(insert + "('1')", insert + "('2')", insert + "('3')"));
            EXPECT_THAT(run.ErrorRows(), ElementsAre(insert + "('2')"));
            EXPECT_EQ(CommittedRows(dtPostgreSql, table), 3u);
        } else {
            EXPECT_THAT(run.ImportedRows(), IsEmpty());
            ASSERT_EQ(run.ErrorRows().size(), 5u);
            EXPECT_THAT(run.ErrorRows()[0], StartsWith("ERROR APPLY/COMMIT: "));
            EXPECT_THAT(run.ErrorRows()[0], HasSubstr(table + "_unique"));
            EXPECT_EQ(run.ErrorRows()[3], insert + "('2')");
            EXPECT_EQ(CommittedRows(dtPostgreSql, table), 0u);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, ServerCopyCommit, ::testing::Values(deSqlDB, deZeos),
                         [](const auto& info) { return std::string(info.param == deSqlDB ? "SqlDb" : "Zeos"); });

}  // namespace
