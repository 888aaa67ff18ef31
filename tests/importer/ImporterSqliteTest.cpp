/*
 * Tests the row importer by copying between SQLite files, where each side is reached through
 * either the SQLdb or the Zeos engine. The SqliteCopy fixture owns a source file and a destination
 * file and keeps a connection description for each. Each test creates its tables with Run, builds
 * an ImportRun from the descriptions, maps columns and executes. It then checks the importer's
 * imported, error and dropped lists, and reads the destination back through a separate connection.
 * The parameterised fixtures below repeat some tests for each engine, and for commit-per-row
 * against one-transaction runs.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <regex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "ImportRun.h"
#include "QdDbType.h"
#include "QdImportConstants.h"
#include "SqliteTestDatabase.h"
#include "data/DataSet.h"
#include "data/Errors.h"
#include "data/Field.h"
#include "sqldb/SqlDb.h"
#include "zeos/Zeos.h"

namespace {

using importtest::ImportRun;
using importtest::ReadRows;
using testing::ElementsAre;
using testing::IsEmpty;
using testsupport::SqliteTestDatabase;

// One parameter set: the destination engine and the flag passed to Execute, which chooses between
// committing each row as it is posted and one transaction for the whole run.
struct RunCase {
    const char* name;
    TQdDatabaseEngineType engine;
    bool applyEachRow;
};
// gtest calls this overload to print a parameter, so failures show the case name instead of the
// struct's raw bytes.
void PrintTo(const RunCase& run, std::ostream* out) { *out << run.name; }

// Covers each of the four engine and commit-mode pairs; the names also become test-name suffixes
// through the generator in INSTANTIATE_TEST_SUITE_P.
const RunCase kRunCases[] = {{"SqlDbEachRow", deSqlDB, true},
                             {"SqlDbOneTransaction", deSqlDB, false},
                             {"ZeosEachRow", deZeos, true},
                             {"ZeosOneTransaction", deZeos, false}};

// A source file and a destination file; the destination is reached through the engine
// under test, and always read back through a connection of its own.
class SqliteCopy : public ::testing::Test {
protected:
    // Only the destination takes the engine under test; the source is always described with the
    // file's default. Calling this again replaces both descriptions, which is why some
    // parameterised tests reassign source_ after SetUp.
    void Describe(TQdDatabaseEngineType destinationEngine) {
        source_ = sourceFile_.Describe();
        destination_ = destinationFile_.Describe(destinationEngine);
    }
    // Non-parameterised tests use SQLdb on the destination side.
    void SetUp() override { Describe(deSqlDB); }

    // A fresh description of the destination file is made on every call. Rows still held in the
    // importer's open transaction are therefore invisible here, and CommittedRows counts only what
    // has been committed. Each row comes back as its columns joined by '|', with NULL written as
    // "NULL", as the expectations below show.
    std::vector<std::string> DestinationRows(const std::string& sql) const {
        return ReadRows(destinationFile_.Describe(), sql);
    }
    // SELECT 1 yields one result row per table row, so the vector's size is the row count.
    size_t CommittedRows(const std::string& table) const { return DestinationRows("SELECT 1 FROM " + table).size(); }

    SqliteTestDatabase sourceFile_{"source.db"};
    SqliteTestDatabase destinationFile_{"destination.db"};
    // Owned here; the importer only receives raw pointers through get(), so these must outlive
    // every importer built from them.
    std::unique_ptr<TQdDbConnectionInfo> source_;
    std::unique_ptr<TQdDbConnectionInfo> destination_;
};

// Each pass supplies the first `present` inputs in order (source, destination, source table,
// destination table) and expects the message for the first one missing. No mapping is ever added,
// so the fifth pass fails on mappings.
TEST_F(SqliteCopy, RefusesTheFirstMissingInputBeforeConnecting) {
    // A single table info serves as both the source and the destination table in this test.
    TQdTableInfos tables(nullptr, source_.get());
    TQdTableInfo& table = tables.Add();
    // Each case supplies the inputs before the one it lacks, and none after it.
    const char* const messages[] = {"Source server not set", "Destination server not set", "Source table not set",
                                    "Destionation table not set", "No mappings set"};
    // With present = 2 the importer has both servers but no table, so it must report "Source table
    // not set".
    for (int present = 0; present < 5; ++present) {
        SCOPED_TRACE(messages[present]);
        TQdDataImporter importer(present > 0 ? source_.get() : nullptr, present > 1 ? destination_.get() : nullptr, "");
        if (present > 2) importer.SetSourceTable(&table);
        if (present > 3) importer.SetDestinationTable(&table);
        try {
            importer.Execute(false);
            ADD_FAILURE() << "the run was not refused";
        } catch (const EDatabaseError& error) {
            EXPECT_STREQ(error.what(), messages[present]);
        }
        // Both connections stay closed after every refusal, which shows the checks run before any
        // connection is opened.
        EXPECT_FALSE(source_->Connected());
        EXPECT_FALSE(destination_->Connected());
    }
}

// The importer is never executed here; GetInsertSql renders whatever row the query is on, naming
// each of its columns and quoting each value as text. A 3-byte blob becomes 0x-prefixed hex. A
// 16-byte blob becomes GUID text with its first three groups byte-reversed: bytes 00112233 4455
// 6677 read as 33221100-5544-7766, and the last two groups keep their order.
TEST_F(SqliteCopy, InsertTextListsEveryColumnOfTheRowWithBlobsAsText) {
    destinationFile_.Run({"CREATE TABLE Customers (Id INTEGER, Name VARCHAR(20), Photo BLOB)",
                          "INSERT INTO Customers VALUES (7, 'O''Neil', NULL), (8, 'Ann', x'00FF10'),"
                          " (9, 'Guid', x'00112233445566778899AABBCCDDEEFF')"});
    ImportRun run(*source_, "Customers", *destination_, "Customers");
    // The query reads the destination table that the SQL just filled, so each rendered line names
    // the destination's columns.
    TQdQuery query(*destination_);
    query.Open("SELECT * FROM Customers ORDER BY Id");
    std::vector<std::string> lines;
    for (; !query.Eof(); query.Next()) lines.push_back(run.Importer().GetInsertSql(query));
    EXPECT_THAT(lines, ElementsAre("INSERT INTO Customers(Id,Name,Photo) VALUES ('7','O'Neil',NULL)",
                                   "INSERT INTO Customers(Id,Name,Photo) VALUES ('8','Ann','0x00FF10')",
                                   "INSERT INTO Customers(Id,Name,Photo) VALUES "
                                   "('9','Guid','33221100-5544-7766-8899-AABBCCDDEEFF')"));
}

// The cases fix the reporting step against the row count: 0 rows give no call, 50 rows a call at
// every row, 51 rows a call every 10th row, and 1001 rows a call every 100th row. The last one is
// at 1000, so the final row is not reported separately.
TEST_F(SqliteCopy, ReportsProgressAtAStepThatGrowsWithTheRowCountBeforeEachPost) {
    struct Case {
        int rows;
        std::vector<int> positions;
    };
    std::vector<int> everyRow;
    for (int row = 1; row <= 50; ++row) everyRow.push_back(row);
    const Case cases[] = {{0, {}},
                          {50, everyRow},
                          {51, {10, 20, 30, 40, 50}},
                          {1001, {100, 200, 300, 400, 500, 600, 700, 800, 900, 1000}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        // One table per case, because both files persist across the loop.
        const std::string table = "rows" + std::to_string(c.rows);
        // The recursive CTE's anchor always yields 1, so the outer WHERE x <= rows is what leaves
        // the 0-row table empty.
        sourceFile_.Run({"CREATE TABLE " + table + " (id INTEGER)",
                         "INSERT INTO " + table +
                             " WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n"
                             " WHERE x < " +
                             std::to_string(c.rows) + ") SELECT x FROM n WHERE x <= " + std::to_string(c.rows)});
        destinationFile_.Run({"CREATE TABLE " + table + " (id INTEGER PRIMARY KEY)"});
        ImportRun run(*source_, table, *destination_, table);
        run.MapSame({"id"});
        std::vector<int> positions;
        // Every call must report the full count as total. When it fires at position p, at most p -
        // 1 rows may already be listed as imported, so the call comes before row p is posted.
        run.Importer().SetOnProgress([&](int32_t position, int32_t total) {
            EXPECT_EQ(total, c.rows);
            // rows are listed once their batch has gone, never before
            EXPECT_LE(run.Importer().ImportedRows().Count(), position - 1) << "called after the post";
            positions.push_back(position);
        });
        run.Importer().Execute(false);
        EXPECT_EQ(positions, c.positions);
        EXPECT_EQ(run.Importer().ImportedRows().Count(), c.rows);
        EXPECT_THAT(run.ErrorRows(), IsEmpty());
        EXPECT_EQ(CommittedRows(table), static_cast<size_t>(c.rows));
    }
}

// Whatever the source statement, the progress knows the number of its rows: the server
// counts them first, and a statement that it cannot count so is read whole instead.
TEST_F(SqliteCopy, ProgressKnowsTheRowCountOfAnySourceStatement) {
    sourceFile_.Run(
        {"CREATE TABLE src (id INTEGER, name TEXT)", "INSERT INTO src VALUES (1, 'a'), (2, 'b'), (3, 'c')"});
    struct Case {
        const char* sql;
        std::vector<std::string> names;
    };
    const Case cases[] = {{"SELECT name FROM src ORDER BY id;", {"a", "b", "c"}},
                          {"SELECT name FROM src ORDER BY id -- every row", {"a", "b", "c"}},
                          {"PRAGMA table_info(src)", {"id", "name"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        // dst is rebuilt for each case so the read-back sees only that case's rows.
        destinationFile_.Run({"DROP TABLE IF EXISTS dst", "CREATE TABLE dst (name TEXT)"});
        ImportRun run(*source_, "src", *destination_, "dst", c.sql);
        run.MapSame({"name"});
        std::vector<int32_t> totals;
        run.Importer().SetOnProgress([&](int32_t, int32_t total) { totals.push_back(total); });
        run.Importer().Execute(false);
        // With three rows or fewer, progress fires on every row, so the expected totals are one
        // entry per row, each equal to the row count.
        EXPECT_EQ(totals, std::vector<int32_t>(c.names.size(), static_cast<int32_t>(c.names.size())));
        EXPECT_EQ(DestinationRows("SELECT name FROM dst ORDER BY rowid"), c.names);
    }
}

TEST_F(SqliteCopy, ConstantsAreWorkedOutForEveryRowUnlessASourceColumnHasTheName) {
    sourceFile_.Run({"CREATE TABLE src (id INTEGER)", "INSERT INTO src VALUES (1), (2)",
                     "CREATE TABLE named (id INTEGER, [NewId()] VARCHAR(10))", "INSERT INTO named VALUES (3, 'col')"});
    destinationFile_.Run({"CREATE TABLE dst (id INTEGER, stamp VARCHAR(30), guid VARCHAR(36), literal VARCHAR(20))"});
    ImportRun run(*source_, "src", *destination_, "dst");
    // "GETDATE()" and "NewId()" are treated as constants and produce a date and a GUID for every
    // row. " getdate()", with its leading space, is not treated as one and is written as the
    // literal text.
    run.MapSame({"id"}).Map("GETDATE()", "stamp").Map("NewId()", "guid").Map(" getdate()", "literal");
    run.Importer().Execute(true);
    // After the run, the mapping still holds the source name as it was given, not the value
    // computed for it.
    EXPECT_EQ(run.Importer().Mappings()[1]->SourceField, "GETDATE()");
    // Names are compared without regard to case, so the column wins over the constant.
    ImportRun named(*source_, "named", *destination_, "dst");
    named.MapSame({"id"}).Map("newid()", "guid");
    named.Importer().Execute(true);

    const auto rows = DestinationRows("SELECT stamp, guid, literal FROM dst ORDER BY id");
    ASSERT_EQ(rows.size(), 3u);
    // The date may omit its time, following DateTimeText's midnight rule. The GUID must be
    // uppercase version 4 with a variant digit of 8, 9, A or B.
    const std::regex expected(
        R"(\d{4}-\d\d-\d\d( \d\d:\d\d:\d\d)?\|[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\| getdate\(\))");
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(std::regex_match(rows[i], expected)) << rows[i];
    // Takes the 36 characters after the first '|', which is the guid column.
    const auto guidOf = [](const std::string& row) { return row.substr(row.find('|') + 1, 36); };
    EXPECT_NE(guidOf(rows[0]), guidOf(rows[1])) << "one GUID per row";
    // Row 3 came from the second run, which mapped only id and guid, so stamp and literal stay
    // NULL.
    EXPECT_EQ(rows[2], "NULL|col|NULL");
}

TEST(ImportConstants, DateTimeTextLeavesOutTheTimeOnlyAtExactlyMidnight) {
    // All four time parts must be zero for the time to be dropped. At 500000 in the fourth part
    // the time is kept, yet that fraction is not printed. Years are zero-padded to four digits, so
    // 999 becomes "0999".
    EXPECT_EQ(DateTimeText({{2024, 2, 29}, {0, 0, 0, 0}}), "2024-02-29");
    EXPECT_EQ(DateTimeText({{2024, 2, 29}, {0, 0, 0, 500000}}), "2024-02-29 00:00:00");
    EXPECT_EQ(DateTimeText({{999, 12, 1}, {13, 5, 9, 0}}), "0999-12-01 13:05:09");
}

TEST_F(SqliteCopy, NeverWritesAReadOnlyDestinationColumn) {
    sourceFile_.Run({"CREATE TABLE src (id INTEGER, name VARCHAR(10))", "INSERT INTO src VALUES (1, 'ann')"});
    destinationFile_.Run({"CREATE TABLE dst (id INTEGER, name VARCHAR(10), "
                          "shout VARCHAR(10) GENERATED ALWAYS AS (upper(name)) VIRTUAL)"});
    ImportRun run(*source_, "src", *destination_, "dst");
    // shout is a generated column. The mapping into it is skipped rather than failing the row, and
    // SQLite computes "ANN" from name.
    run.MapSame({"id", "name"}).Map("name", "shout");
    run.Importer().Execute(true);
    EXPECT_THAT(run.ErrorRows(), IsEmpty());
    EXPECT_THAT(DestinationRows("SELECT * FROM dst"), ElementsAre("1|ann|ANN"));
}

TEST_F(SqliteCopy, ReadsACustomSelectInsteadOfTheSourceTable) {
    sourceFile_.Run({"CREATE TABLE people (id INTEGER, name VARCHAR(10))",
                     "INSERT INTO people VALUES (1, 'ann'), (2, 'bob'), (3, 'cy')"});
    destinationFile_.Run({"CREATE TABLE dst (id INTEGER, name VARCHAR(10))"});
    // The source table name does not exist, so a successful run proves the table is never read
    // when a statement is given.
    ImportRun run(*source_, "no_such_table", *destination_, "dst",
                  " \n SELECT id, upper(name) AS label FROM people WHERE id > 1\t\r\n");
    // Surrounding spaces, tabs, carriage returns and newlines are trimmed from the statement.
    EXPECT_EQ(run.Importer().SourceSql(), "SELECT id, upper(name) AS label FROM people WHERE id > 1");
    // "LABEL" matches the alias "label", which shows source column names are matched without
    // regard to case.
    run.MapSame({"id"}).Map("LABEL", "name");
    run.Importer().Execute(false);
    EXPECT_THAT(DestinationRows("SELECT * FROM dst ORDER BY id"), ElementsAre("2|BOB", "3|CY"));
}

TEST_F(SqliteCopy, CopiesBlobBytesUnchangedAndKeepsANullBlobNull) {
    sourceFile_.Run({"CREATE TABLE src (id INTEGER, photo BLOB)",
                     "INSERT INTO src VALUES (1, x'00FF000A0D'), (2, NULL), (3, x'')"});
    destinationFile_.Run({"CREATE TABLE dst (id INTEGER, photo BLOB)"});
    ImportRun run(*source_, "src", *destination_, "dst");
    run.MapSame({"id", "photo"});
    run.Importer().Execute(true);
    // The bytes 00, 0A and 0D survive unchanged. A NULL blob stays typeof null, and a zero-length
    // blob stays a blob rather than becoming NULL or text.
    EXPECT_THAT(DestinationRows("SELECT id, hex(photo), typeof(photo) FROM dst ORDER BY id"),
                ElementsAre("1|00FF000A0D|blob", "2||null", "3||blob"));
}

TEST_F(SqliteCopy, AMissingDestinationColumnEndsTheRunOnTheFirstRow) {
    sourceFile_.Run({"CREATE TABLE src (id INTEGER)", "INSERT INTO src VALUES (1), (2)"});
    destinationFile_.Run({"CREATE TABLE dst (id INTEGER)"});
    ImportRun run(*source_, "src", *destination_, "dst");
    // The second mapping names a column dst lacks. The run throws on the first row, and even with
    // one transaction nothing is left committed.
    run.MapSame({"id"}).Map("id", "nope");
    try {
        run.Importer().Execute(false);
        ADD_FAILURE() << "the run went on";
    } catch (const EDatabaseError& error) {
        EXPECT_STREQ(error.what(), "Field not found: nope");
    }
    EXPECT_EQ(CommittedRows("dst"), 0u);
}

TEST_F(SqliteCopy, AWebServiceSideThatCannotBeReadOrWrittenEndsTheRunWithNothingReported) {
    destinationFile_.Run({"CREATE TABLE dst (id INTEGER)"});
    // The service is only given its type here, so there is nothing to reach as a source and
    // nothing to write to as a destination.
    TQdDbConnectionInfo service(true);
    service.SetDbType(dtWebService);
    {
        ImportRun run(service, "items", *destination_, "dst");
        run.MapSame({"id"});
        // The source rows are fetched from the service (tests/webservice-query); a
        // service that cannot be reached ends the run instead of an empty success.
        EXPECT_THROW(run.Importer().Execute(false), EDatabaseError);
        EXPECT_THAT(run.ImportedRows(), IsEmpty());
    }
    sourceFile_.Run({"CREATE TABLE src (id INTEGER)", "INSERT INTO src VALUES (1)"});
    ImportRun run(*source_, "src", service, "items");
    run.MapSame({"id"});
    try {
        run.Importer().Execute(true);
        ADD_FAILURE() << "the run was not refused";
    } catch (const EDatabaseError& error) {
        EXPECT_STREQ(error.what(),
                     "Rows cannot be copied into a web-service destination: it has no way to receive them");
    }
}

TEST_F(SqliteCopy, OneImporterCopiesTableAfterTableWithListsOfTheLastRunOnly) {
    sourceFile_.Run({"CREATE TABLE a (id INTEGER)", "INSERT INTO a VALUES (1), (1)", "CREATE TABLE b (code INTEGER)",
                     "INSERT INTO b VALUES (5)"});
    destinationFile_.Run({"CREATE TABLE a (id INTEGER PRIMARY KEY)", "CREATE TABLE b (code INTEGER)"});
    // dst's primary key takes the first id 1 and refuses the second, giving one imported row and
    // one error row.
    ImportRun run(*source_, "a", *destination_, "a");
    run.MapSame({"id"});
    run.Importer().Execute(true);
    EXPECT_EQ(run.ImportedRows().size(), 1u);
    EXPECT_EQ(run.ErrorRows().size(), 1u);

    // A run that fails before it copies a row lists none, never the previous table's.
    run.SourceTable().SetTablename("missing");
    EXPECT_ANY_THROW(run.Importer().Execute(true));
    EXPECT_THAT(run.ImportedRows(), IsEmpty());
    EXPECT_THAT(run.ErrorRows(), IsEmpty());
    run.SourceTable().SetTablename("a");
    // id 1 is already in dst from the first run, so both source rows now fail, giving two error
    // rows.
    run.Importer().Execute(false);
    EXPECT_EQ(run.ErrorRows().size(), 2u);
    run.Importer().ClearMappings();
    // With no mappings the run is refused, as in the first test, and again both lists are emptied.
    EXPECT_THROW(run.Importer().Execute(true), EDatabaseError);
    EXPECT_THAT(run.ImportedRows(), IsEmpty());
    EXPECT_THAT(run.ErrorRows(), IsEmpty());

    run.SourceTable().SetTablename("b");
    run.DestinationTable().SetTablename("b");
    // Clearing an already empty mapping list is allowed and leaves the count at 0.
    run.Importer().ClearMappings();
    EXPECT_EQ(run.Importer().MappingCount(), 0);
    run.MapSame({"code"});
    run.Importer().Execute(true);
    EXPECT_THAT(run.ImportedRows(), ElementsAre("INSERT INTO b(code) VALUES ('5')"));
    EXPECT_THAT(run.ErrorRows(), IsEmpty());
}

// A column the source's description could not hold (its probe fails) is not copied:
// the run says so, naming it, each time it runs, while its other columns arrive.
TEST_F(SqliteCopy, ARunNamesEveryColumnLeftOutOfADescription) {
    sourceFile_.Run({"CREATE TABLE t (id INTEGER, code TEXT)", "INSERT INTO t VALUES (1, 'x')",
                     "CREATE VIEW broken AS SELECT id, abs(-9223372036854775807 - 1) AS bad, code FROM t"});
    destinationFile_.Run({"CREATE TABLE broken (id INTEGER, bad INTEGER, code VARCHAR(10))"});
    // Reading the view's rows would fail on the bad column as its probe did.
    ImportRun run(*source_, "broken", *destination_, "broken", "SELECT id, code FROM broken");
    TQdTableInfos described(nullptr, source_.get());
    // Describing the view probes each column, which leaves bad out of the description. The
    // importer then takes its source from this description instead of ImportRun's own.
    TQdTableInfo& view = described.AddTable(source_->Schema(), "broken", false);
    run.Importer().SetSourceTable(&view);
    run.MapSame({"id", "code"});
    // Each of the two runs reports exactly one dropped column, so the report is rebuilt per run
    // rather than accumulated.
    for (int time = 0; time < 2; ++time) {
        run.Importer().Execute(true);
        ASSERT_EQ(run.Importer().DroppedColumns().size(), 1u);
        EXPECT_THAT(
            run.Importer().DroppedColumns()[0],
            testing::StartsWith("Column \"bad\" of table \"broken\" was left out, it could not be described: "));
    }
    // The insert text still names bad, as NULL, because it lists every destination column of the
    // row.
    EXPECT_THAT(run.ImportedRows(), ElementsAre("INSERT INTO broken(id,bad,code) VALUES ('1',NULL,'x')"));

    // Once the description no longer lists a dropped column, the next run reports none, so the
    // report is taken from the source table's description at each run.
    view.DroppedColumns.clear();
    run.Importer().Execute(true);
    EXPECT_THAT(run.Importer().DroppedColumns(), IsEmpty());
}

class SqliteCopyRun : public SqliteCopy, public ::testing::WithParamInterface<RunCase> {
protected:
    // Only the destination uses the parameter's engine; tests that need it on the source reassign
    // source_.
    void SetUp() override { Describe(GetParam().engine); }
    void Execute(ImportRun& run) { run.Importer().Execute(GetParam().applyEachRow); }
};

// Every listed row is in the destination and no failed one is, while the run goes on
// (each row committed as it is posted) or only at its end (one transaction).
TEST_P(SqliteCopyRun, RecordsRefusedRowsAndCopiesTheOthers) {
    sourceFile_.Run({"CREATE TABLE people (id INTEGER, name VARCHAR(10), age INTEGER)",
                     "INSERT INTO people VALUES (1, 'ann', 30), (2, 'bob', NULL), (1, 'dup', 40),"
                     " (3, NULL, 50), (4, 'eve', 60)"});
    destinationFile_.Run({"CREATE TABLE people (id INTEGER PRIMARY KEY, name VARCHAR(10) NOT NULL, age INTEGER)"});
    ImportRun run(*source_, "people", *destination_, "people");
    run.MapSame({"id", "name", "age"});
    // With one row per commit, the committed count must match the rows listed so far. With one
    // transaction, nothing is visible until the run ends.
    run.Importer().SetOnProgress([&](int32_t, int32_t) {
        const size_t committed = GetParam().applyEachRow ? run.ImportedRows().size() : 0;
        EXPECT_EQ(CommittedRows("people"), committed);
    });
    Execute(run);

    EXPECT_THAT(run.ImportedRows(), ElementsAre("INSERT INTO people(id,name,age) VALUES ('1','ann','30')",
                                                "INSERT INTO people(id,name,age) VALUES ('2','bob',NULL)",
                                                "INSERT INTO people(id,name,age) VALUES ('4','eve','60')"));
    // The NULL name stays NULL: the server refuses the row instead of receiving made-up data.
    EXPECT_THAT(run.ErrorRows(), ElementsAre("INSERT INTO people(id,name,age) VALUES ('1','dup','40')",
                                             "INSERT INTO people(id,name,age) VALUES ('3',NULL,'50')"));
    EXPECT_THAT(DestinationRows("SELECT * FROM people ORDER BY id"), ElementsAre("1|ann|30", "2|bob|NULL", "4|eve|60"));
}

TEST_P(SqliteCopyRun, ARunEndedByAnErrorLeavesTheRowsListedAsImportedInTheDestination) {
    // Position 4 is the fourth row. Before it, '1' is imported, the second '1' fails and '2' is
    // imported, so the run stops with two imported rows and one error row.
    sourceFile_.Run({"CREATE TABLE src (id TEXT)", "INSERT INTO src VALUES ('1'), ('1'), ('2'), ('3'), ('4')"});
    destinationFile_.Run({"CREATE TABLE dst (id INTEGER PRIMARY KEY)"});
    ImportRun run(*source_, "src", *destination_, "dst");
    run.MapSame({"id"});
    run.Importer().SetOnProgress([](int32_t position, int32_t) {
        if (position == 4) throw std::runtime_error("stopped by the caller");
    });
    // The callback's own exception leaves Execute as that same type.
    EXPECT_THROW(Execute(run), std::runtime_error);
    EXPECT_EQ(run.ImportedRows().size(), 2u);
    EXPECT_EQ(run.ErrorRows().size(), 1u);
    // Rows posted before the stop stay committed even in one-transaction mode rather than being
    // rolled back.
    EXPECT_THAT(DestinationRows("SELECT id FROM dst ORDER BY id"), ElementsAre("1", "2"));
}

// A value that its destination column cannot hold fails its row alone, with the reason,
// and is never sent; the rows around it arrive.
TEST_P(SqliteCopyRun, AValueTheColumnCannotHoldFailsOnlyItsRow) {
    sourceFile_.Run(
        {"CREATE TABLE src (id TEXT, name TEXT)", "INSERT INTO src VALUES ('1', 'ann'), ('x', 'bob'), ('2', 'eve')"});
    destinationFile_.Run({"CREATE TABLE dst (id INTEGER, name VARCHAR(10))"});
    ImportRun run(*source_, "src", *destination_, "dst");
    run.MapSame({"id", "name"});
    Execute(run);
    // 'x' is checked against the integer column before sending. The error line carries the insert
    // text, with NULL in place of the value, and then " -- " and the reason.
    EXPECT_THAT(run.ErrorRows(), ElementsAre("INSERT INTO dst(id,name) VALUES (NULL,'bob') -- Invalid value for field "
                                             "\"id\": 'x' is not a valid integer value"));
    EXPECT_EQ(run.ImportedRows().size(), 2u);
    EXPECT_THAT(DestinationRows("SELECT id, name FROM dst ORDER BY id"), ElementsAre("1|ann", "2|eve"));
}

// The source is read as the copy goes: a source row that cannot be read ends the run
// with the reason and the last row read, and every row before it is listed and arrived,
// however the rows are committed.
TEST_P(SqliteCopyRun, ASourceRowThatCannotBeReadEndsTheRunWithTheRowsBeforeItCopied) {
    // Here the source also uses the engine under test, so the streamed read goes through that
    // engine.
    source_ = sourceFile_.Describe(GetParam().engine);
    sourceFile_.Run({"CREATE TABLE src (id INTEGER)",
                     "INSERT INTO src WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 400)"
                     " SELECT x FROM n"});
    destinationFile_.Run({"CREATE TABLE dst (id INTEGER PRIMARY KEY)"});
    // abs() of the smallest integer overflows when the statement reaches row 300, past
    // the first batch of rows sent (unsorted: sorting would work out every row first)
    ImportRun run(*source_, "src", *destination_, "dst",
                  "SELECT CASE WHEN id = 300 THEN abs(-9223372036854775807 - 1) ELSE id END AS id FROM src");
    run.MapSame({"id"});
    std::vector<int32_t> totals;
    run.Importer().SetOnProgress([&](int32_t, int32_t total) { totals.push_back(total); });
    try {
        Execute(run);
        ADD_FAILURE() << "the run ended as if every row had been read";
    } catch (const EDatabaseError& error) {
        // The error names the last row that was read and carries SQLite's overflow reason.
        EXPECT_THAT(error.what(), testing::HasSubstr("past row 299"));
        EXPECT_THAT(error.what(), testing::HasSubstr("integer overflow"));
    }
    // The total of 400 is known before reading starts, so counting the rows does not evaluate
    // abs() for row 300.
    EXPECT_THAT(totals, testing::Each(400));
    // All 299 rows read before the failure are listed and committed in both modes, and none is
    // listed as an error.
    ASSERT_EQ(run.ImportedRows().size(), 299u);
    EXPECT_EQ(run.ImportedRows().back(), "INSERT INTO dst(id) VALUES ('299')");
    EXPECT_THAT(run.ErrorRows(), IsEmpty());
    EXPECT_EQ(CommittedRows("dst"), 299u);
}

// Between two tables of one file, through a connection on each side: the source's rows
// are still being read while the destination's connection writes and commits.
TEST_P(SqliteCopyRun, CopiesBetweenTwoTablesOfOneFile) {
    // Both descriptions point at the destination file, so one file is read and written through two
    // connections at once.
    source_ = destinationFile_.Describe(GetParam().engine);
    destinationFile_.Run({"CREATE TABLE src (id INTEGER)",
                          "INSERT INTO src WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 60)"
                          " SELECT x FROM n",
                          "CREATE TABLE dst (id INTEGER PRIMARY KEY)"});
    ImportRun run(*source_, "src", *destination_, "dst");
    run.MapSame({"id"});
    Execute(run);
    // All 60 rows are listed and committed, even though the source's rows are still being read
    // while the destination writes.
    EXPECT_EQ(run.ImportedRows().size(), 60u);
    EXPECT_THAT(run.ErrorRows(), IsEmpty());
    EXPECT_EQ(CommittedRows("dst"), 60u);
}

INSTANTIATE_TEST_SUITE_P(Runs, SqliteCopyRun, ::testing::ValuesIn(kRunCases),
                         [](const auto& info) { return std::string(info.param.name); });

class SqliteCopyEngine : public SqliteCopy, public ::testing::WithParamInterface<TQdDatabaseEngineType> {
protected:
    void SetUp() override { Describe(GetParam()); }
};

// The run holds the destination in one transaction only while it lasts: afterwards the
// query's posts commit at once again, and a connection that commits every statement on
// its own (SQLdb's implicit transactions, Zeos AutoCommit) does so again, having been
// held in the run's transaction too.
TEST_P(SqliteCopyEngine, ARunInOneTransactionGivesBackTheWayRowsAreCommitted) {
    sourceFile_.Run({"CREATE TABLE src (id INTEGER)", "INSERT INTO src VALUES (1), (2), (2), (3)"});
    destinationFile_.Run({"CREATE TABLE dst (id INTEGER PRIMARY KEY)", "CREATE TABLE dst2 (id INTEGER PRIMARY KEY)"});
    ImportRun run(*source_, "src", *destination_, "dst");
    run.MapSame({"id"});
    run.Importer().Execute(false);
    EXPECT_EQ(CommittedRows("dst"), 3u);
    // A post made directly on the importer's destination query after the run commits at once,
    // raising the count from 3 to 4.
    TQdQuery& query = *run.Importer().DestinationQuery();
    query.Insert();
    query.FieldByName("id").SetAsInteger(9);
    query.Post();
    EXPECT_EQ(CommittedRows("dst"), 4u);

    // Switching the destination to commit each statement on its own, so the next run must override
    // that behaviour and then restore it.
    if (GetParam() == deSqlDB)
        destination_->SqlConnection()->Transaction().Options.insert(stoUseImplicit);
    else
        destination_->ZeosConnection()->SetAutoCommit(true);
    run.DestinationTable().SetTablename("dst2");
    // Nothing in dst2 may be visible during the run, even with commit-per-statement switched on.
    run.Importer().SetOnProgress([&](int32_t, int32_t) { EXPECT_EQ(CommittedRows("dst2"), 0u); });
    run.Importer().Execute(false);
    // Source rows 2 and 2 collide on dst2's key, so one fails and three arrive.
    EXPECT_EQ(run.ErrorRows().size(), 1u);
    EXPECT_EQ(CommittedRows("dst2"), 3u);
    if (GetParam() == deSqlDB)
        EXPECT_TRUE(destination_->SqlConnection()->Transaction().Options.contains(stoUseImplicit));
    else
        EXPECT_TRUE(destination_->ZeosConnection()->AutoCommit());
}

INSTANTIATE_TEST_SUITE_P(Engines, SqliteCopyEngine, ::testing::Values(deSqlDB, deZeos),
                         [](const auto& info) { return std::string(info.param == deSqlDB ? "SqlDb" : "Zeos"); });

}  // namespace
