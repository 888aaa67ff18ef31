// Connection descriptions and queries on every server kind that runs here, over both
// access engines: values travel exactly, bad input raises the server's own message,
// a failing statement commits nothing, and a broken connection is rebuilt by Rollback.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <thread>

#include "QdDbType.h"
#include "TestServers.h"
#include "data/Field.h"
#include "sqldb/SqlDb.h"
#include "zeos/Zeos.h"

namespace {

struct Target {
    const char* name;
    TQdDatabaseType kind;
    TQdDatabaseEngineType engine;
};

// gtest finds PrintTo by argument-dependent lookup and uses it to print a parameter in failure
// messages, so a failure names the target instead of dumping its bytes.
void PrintTo(const Target& target, std::ostream* out) { *out << target.name; }

// Four server kinds times two engines; each entry becomes one instantiation of every TEST_P below.
const Target kTargets[] = {
    {"PostgreSqlSqlDb", dtPostgreSql, deSqlDB}, {"PostgreSqlZeos", dtPostgreSql, deZeos},
    {"MariaDbSqlDb", dtMySql, deSqlDB},         {"MariaDbZeos", dtMySql, deZeos},
    {"FirebirdSqlDb", dtFirebirdd, deSqlDB},    {"FirebirdZeos", dtFirebirdd, deZeos},
    {"SqliteSqlDb", dtSQLite, deSqlDB},         {"SqliteZeos", dtSQLite, deZeos},
};

// Any kind other than PostgreSQL and MySQL gets the Firebird settings. Callers therefore skip
// SQLite before calling: Describe checks IsSqlite, and the two server-only tests skip SQLite
// first.
const testsupport::ServerSettings& ServerOf(TQdDatabaseType kind) {
    switch (kind) {
        case dtPostgreSql: return testsupport::PostgreSql();
        case dtMySql: return testsupport::MariaDb();
        default: return testsupport::Firebird();
    }
}

std::filesystem::path& SqliteFolder() {
    // Function-local static, so the folder name is drawn once per process. The random suffix keeps
    // separate runs from sharing a folder.
    static std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                          ("tabulon-connection-servers-" + std::to_string(std::random_device{}()));
    return folder;
}

// One database per server kind for the whole run; tests use tables of their own.
const std::string& DatabaseOf(TQdDatabaseType kind) {
    // The first call for a kind creates its database, and later calls return the cached name.
    // References into a std::map stay valid when other kinds are added later, so returned
    // references remain usable.
    static std::map<TQdDatabaseType, std::string> databases;
    auto found = databases.find(kind);
    if (found != databases.end()) return found->second;
    std::string database;
    switch (kind) {
        case dtPostgreSql: database = testsupport::NewPostgreSqlDatabase("conn"); break;
        case dtMySql: database = testsupport::NewMariaDbDatabase("conn"); break;
        case dtFirebirdd: database = testsupport::NewFirebirdDatabase("conn"); break;
        default:
            // SQLite gets an empty file in the run's folder, since an empty file already counts as
            // a database.
            std::filesystem::create_directories(SqliteFolder());
            database = (SqliteFolder() / "conn.db").string();
            std::ofstream(database, std::ios::binary).close();
            break;
    }
    return databases.emplace(kind, database).first->second;
}

class ServerConnection : public ::testing::TestWithParam<Target> {
protected:
    // Runs once after every test of the suite, removing the folder and with it the SQLite database
    // file.
    static void TearDownTestSuite() { std::filesystem::remove_all(SqliteFolder()); }

    TQdDatabaseType Kind() const { return GetParam().kind; }
    bool IsSqlite() const { return Kind() == dtSQLite; }

    // Builds a fresh, unopened description on each call. Every test of a kind points at the same
    // database from DatabaseOf, and only server kinds get host, port and credentials.
    std::unique_ptr<TQdDbConnectionInfo> Describe() const {
        auto info = std::make_unique<TQdDbConnectionInfo>(true);
        info->SetDbType(Kind());
        info->SetDbEngineType(GetParam().engine);
        if (!IsSqlite()) {
            const testsupport::ServerSettings& server = ServerOf(Kind());
            info->SetServer(server.host);
            info->SetPort(server.port);
            info->SetUsername(server.user);
            info->SetPassword(server.password);
        }
        info->SetDatabase(DatabaseOf(Kind()));
        return info;
    }

    // A table name no other test of this run uses.
    std::string NewTable() const {
        // The static counter is shared by all targets, so no two tables ever share a number. The
        // third call made on MariaDbZeos gives "t3_MariaDbZeos".
        static int counter = 0;
        return std::string("t") + std::to_string(++counter) + "_" + GetParam().name;
    }

    // Runs on a connection of its own and commits, so the created table or row is visible to every
    // other connection before the test goes on.
    void Execute(const std::string& sql) const {
        auto info = Describe();
        info->Open();
        info->ExecuteDirect(sql);
        info->Commit();
    }

    // Reads the first field of the first row as a 64-bit integer; used for counts and server
    // connection ids.
    int64_t Scalar(TQdDbConnectionInfo& info, const std::string& sql) const {
        TQdQuery query(info);
        query.Open(sql);
        return query.Fields(0).AsLargeInt();
    }

    // Committed rows, as a connection of its own sees them.
    int64_t CommittedCount(const std::string& table) const {
        auto info = Describe();
        return Scalar(*info, "SELECT COUNT(*) FROM " + table);
    }

    std::string ItemsDdl(const std::string& table) const {
        // Two columns, shared by the three tests that only need keys and a name.
        return "CREATE TABLE " + table + " (id INTEGER NOT NULL PRIMARY KEY, name VARCHAR(20))";
    }

    std::string ValuesDdl(const std::string& table) const {
        const std::string common = "CREATE TABLE " + table +
                                   " (id INTEGER NOT NULL PRIMARY KEY, txt VARCHAR(50), num DECIMAL(18,4), "
                                   "big BIGINT, ";
        // The shared columns stay the same and only the binary and time types differ per kind.
        // PostgreSQL and MariaDB ask for six fractional digits; Firebird and SQLite use their
        // plain TIME and TIMESTAMP.
        switch (Kind()) {
            case dtPostgreSql: return common + "bin BYTEA, dt DATE, tm TIME(6), ts TIMESTAMP(6), u VARCHAR(20))";
            case dtMySql: return common + "bin LONGBLOB, dt DATE, tm TIME(6), ts DATETIME(6), u VARCHAR(20))";
            case dtFirebirdd: return common + "bin BLOB SUB_TYPE 0, dt DATE, tm TIME, ts TIMESTAMP, u VARCHAR(20))";
            default: return common + "bin BLOB, dt DATE, tm TIME, ts TIMESTAMP, u VARCHAR(20))";
        }
    }
};

// Returns what() of any std::exception the action raises, or the fixed text when nothing is
// raised. The tests compare against that text to require an exception while still printing its
// message.
std::string Message(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(nothing was raised)";
}

TEST_P(ServerConnection, ValuesTravelExactly) {
    const std::string table = NewTable();
    Execute(ValuesDdl(table));

    // Firebird keeps fractions of a second to 1/10000, so every fraction here fits it.
    struct Row {
        int id;
        TVariant txt, num, big, bin, dt, tm, ts, u;
    };
    // Row 1 takes each column to an edge: an empty but non-NULL text, 15 significant digits within
    // DECIMAL(18,4), the largest int64, bytes with a zero inside, a leap day, and fractions that
    // are multiples of 100 microseconds. Row 2 is NULL everywhere except the smallest step of the
    // decimal and the smallest int64.
    const Row rows[] = {
        {1, TVariant(""), TVariant(TDecimal{"-12345678901.2345"}), TVariant(std::numeric_limits<int64_t>::max()),
         TVariant(TBytes{std::string("a\0b\xFF", 4)}), TVariant(TDate{2024, 2, 29}), TVariant(TTime{13, 45, 7, 123400}),
         TVariant(TDateTime{{1999, 12, 31}, {23, 59, 59, 999900}}), TVariant("\xF0\x9F\x98\x80 \xC3\xBC")},
        {2, TVariant(), TVariant(TDecimal{"0.0001"}), TVariant(std::numeric_limits<int64_t>::min()), TVariant(),
         TVariant(), TVariant(), TVariant(), TVariant()},
    };
    // The order must match valuesOf, since one index i pairs a column name with its value.
    const char* const columns[] = {"txt", "num", "big", "bin", "dt", "tm", "ts", "u"};
    const auto valuesOf = [](const Row& row) {
        return std::vector<const TVariant*>{&row.txt, &row.num, &row.big, &row.bin, &row.dt, &row.tm, &row.ts, &row.u};
    };

    {
        // The writer and its query end with this block. No Commit is called, so the reader finds
        // the rows only if each Post committed its row.
        auto writer = Describe();
        TQdQuery query(*writer);
        query.Open("SELECT * FROM " + table);
        for (const Row& row : rows) {
            query.Insert();
            query.FieldByName("id").SetAsInteger(row.id);
            const std::vector<const TVariant*> values = valuesOf(row);
            for (std::size_t i = 0; i < values.size(); ++i) query.FieldByName(columns[i]).SetValue(*values[i]);
            query.Post();
        }
    }

    // A description of its own, so it sees only committed rows.
    auto reader = Describe();
    TQdQuery query(*reader);
    query.Open("SELECT * FROM " + table + " ORDER BY id");
    // ASSERT rather than EXPECT: the loop below steps through exactly two rows with Next.
    ASSERT_EQ(query.RecordCount(), 2);
    for (const Row& row : rows) {
        const std::vector<const TVariant*> values = valuesOf(row);
        for (std::size_t i = 0; i < values.size(); ++i)
            EXPECT_EQ(query.FieldByName(columns[i]).Value(), *values[i]) << "row " << row.id << ", " << columns[i];
        query.Next();
    }
}

TEST_P(ServerConnection, FailingStatementCommitsNothingAndRaisesTheServersMessage) {
    const std::string table = NewTable();
    Execute(ItemsDdl(table));
    // One committed row, the baseline the later counts are measured against.
    Execute("INSERT INTO " + table + " VALUES (1, 'one')");

    auto info = Describe();
    info->Open();
    TQdQuery query(*info);
    // The misspelled keyword makes each server reject the statement while parsing. The map holds a
    // piece of each server's own wording.
    query.SQL()->SetText("SELEC 1");
    const std::map<TQdDatabaseType, std::string> syntaxError = {
        {dtPostgreSql, "syntax error"},
        {dtMySql, "error in your SQL syntax"},
        {dtFirebirdd, "Token unknown"},
        {dtSQLite, "syntax error"},
    };
    const std::string message = Message([&] { query.ExecSQL(); });
    EXPECT_NE(message.find(syntaxError.at(Kind())), std::string::npos) << message;
    // Clears the failed transaction before the next statement is sent.
    info->Rollback();

    // Row 2 goes in uncommitted, in the same transaction that the failing statement then runs in.
    info->ExecuteDirect("INSERT INTO " + table + " VALUES (2, 'pending')");
    // The second row repeats a key: the statement fails after its first row went in.
    query.SQL()->SetText("INSERT INTO " + table + " SELECT id + 10, name FROM " + table +
                         " UNION ALL SELECT 1, 'duplicate' FROM " + table + " WHERE id = 1");
    EXPECT_NE(Message([&] { query.ExecSQL(); }), "(nothing was raised)");
    info->Rollback();
    // Only the row from Execute: pending row 2 and the partly inserted rows 11 and 12 are all
    // gone.
    EXPECT_EQ(CommittedCount(table), 1);
    // The description goes on working after the failures.
    query.SQL()->SetText("INSERT INTO " + table + " VALUES (3, 'three')");
    // Same query object after two failures, and no Commit follows. The count of 2 shows that
    // ExecSQL itself committed row 3.
    query.ExecSQL();
    EXPECT_EQ(query.RowsAffected(), 1);
    EXPECT_EQ(CommittedCount(table), 2);
}

// A posted row goes to the server together with its commit; that must not commit
// anything when the server refuses the row, nor when a handler of the query's user has
// taken the place of the query's own.
TEST_P(ServerConnection, PostCommitsItsRowButARefusedOneCommitsNothing) {
    const std::string table = NewTable();
    Execute(ItemsDdl(table));
    auto info = Describe();
    info->Open();
    TQdQuery query(*info);
    const std::string oneRow = "SELECT id, name FROM " + table;
    auto post = [&](int id) {
        query.Insert();
        query.FieldByName("id").SetAsInteger(id);
        query.FieldByName("name").SetAsString("row " + std::to_string(id));
        query.Post();
    };

    query.Open(oneRow);
    // Each Post commits, so a separate connection already counts both rows.
    post(1);
    post(2);
    EXPECT_EQ(CommittedCount(table), 2);

    // Row 3 is pending when post(1) repeats an existing key. The count staying at 2 shows that the
    // refused post did not commit, and so did not carry row 3 along with it.
    info->ExecuteDirect("INSERT INTO " + table + " VALUES (3, 'pending')");
    EXPECT_NE(Message([&] { post(1); }), "(nothing was raised)");
    info->Rollback();
    EXPECT_EQ(CommittedCount(table), 2);

    // Reopens the query so the failed insert's state is not carried into the next post.
    query.Open(oneRow);
    // Replaces the query's own after-post handler with one that does nothing. The count staying at
    // 2 after Rollback shows that row 4 was never committed.
    query.GetDataset()->AfterPost = [](TDataSet&) {};
    post(4);
    info->Rollback();
    EXPECT_EQ(CommittedCount(table), 2);
}

TEST_P(ServerConnection, BadConnectionSettingsRaiseTheServersMessageAndCanBeCorrected) {
    if (IsSqlite()) GTEST_SKIP() << "a file database has no server settings";
    const testsupport::ServerSettings& server = ServerOf(Kind());
    // Each case names the fault, spoils one setting of a fresh description, and gives the piece of
    // text each server kind puts in its message.
    struct Case {
        const char* what;
        std::function<void(TQdDbConnectionInfo&)> spoil;
        std::map<TQdDatabaseType, std::string> fragment;
    };
    const Case cases[] = {
        {"refused port",
         [](TQdDbConnectionInfo& info) { info.SetPort(1); },
         {{dtPostgreSql, "refused"}, {dtMySql, "Can't connect"}, {dtFirebirdd, "network request"}}},
        {"wrong password",
         [](TQdDbConnectionInfo& info) { info.SetPassword("wrong"); },
         {{dtPostgreSql, "password authentication failed"},
          {dtMySql, "Access denied"},
          {dtFirebirdd, "user name and password are not defined"}}},
        {"missing database",
         [this](TQdDbConnectionInfo& info) {
             // Firebird opens a database by file path; the others take a database name.
             info.SetDatabase(Kind() == dtFirebirdd ? "/nonexistent/missing.fdb" : "no_such_database");
         },
         {{dtPostgreSql, "does not exist"}, {dtMySql, "Unknown database"}, {dtFirebirdd, "missing.fdb"}}},
    };
    for (const Case& c : cases) {
        auto info = Describe();
        c.spoil(*info);
        const std::string message = Message([&] { info->Open(); });
        EXPECT_NE(message.find(c.fragment.at(Kind())), std::string::npos) << c.what << ": " << message;
        // A failed Open must leave the description disconnected.
        EXPECT_FALSE(info->Connected()) << c.what;

        // All three settings are restored, whichever one was spoiled. The same object must then
        // open, so a failed Open leaves the description reusable.
        info->SetPort(server.port);
        info->SetPassword(server.password);
        info->SetDatabase(DatabaseOf(Kind()));
        info->Open();
        EXPECT_TRUE(info->Connected()) << c.what;
    }
}

TEST_P(ServerConnection, RollbackOfADroppedConnectionRebuildsAndReconnects) {
    if (IsSqlite()) GTEST_SKIP() << "a file database cannot be dropped from outside";
    // Three SQL templates per kind, each with one '%' for the server's connection id: read the
    // connection's own id, end a connection by id, and count whether that id is still listed.
    struct Kill {
        std::string ownId, kill, stillThere;
    };
    const std::map<TQdDatabaseType, Kill> kills = {
        {dtPostgreSql,
         {"SELECT pg_backend_pid()", "SELECT pg_terminate_backend(%)",
          "SELECT COUNT(*) FROM pg_stat_activity WHERE pid = %"}},
        {dtMySql,
         {"SELECT CONNECTION_ID()", "KILL %", "SELECT COUNT(*) FROM information_schema.processlist WHERE id = %"}},
        {dtFirebirdd,
         {"SELECT CURRENT_CONNECTION FROM RDB$DATABASE", "DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = %",
          "SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = %"}},
    };
    const Kill& kill = kills.at(Kind());
    // Replaces only the first '%'. With id 42, "KILL %" becomes "KILL 42".
    const auto withId = [](std::string sql, int64_t id) { return sql.replace(sql.find('%'), 1, std::to_string(id)); };

    const std::string table = NewTable();
    Execute(ItemsDdl(table));
    auto info = Describe();
    // The killer is a second connection that ends info's connection from the server side.
    auto killer = Describe();
    killer->Open();
    // Ends the server side of `info`'s connection in the middle of a transaction.
    const auto dropFromServer = [&] {
        // Leaves an uncommitted row, so the connection is dropped in the middle of a transaction.
        info->ExecuteDirect("INSERT INTO " + table + " VALUES (1, 'lost')");
        const int64_t id = Scalar(*info, kill.ownId);
        killer->Commit();  // monitoring tables are read as of the transaction's start
        killer->ExecuteDirect(withId(kill.kill, id));
        killer->Commit();
        // Polls at most 100 times, 20 ms apart, so about two seconds, until the id is no longer
        // listed. Each commit starts a new snapshot, because the monitoring tables are read as of
        // the transaction's start.
        for (int i = 0; i < 100 && Scalar(*killer, withId(kill.stillThere, id)) > 0; ++i) {
            killer->Commit();  // a new snapshot of the monitoring tables
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    };

    info->Open();
    TQdQuery query(*info);
    query.Open("SELECT * FROM " + table);
    dropFromServer();
    // Weak pointers watch the driver objects without keeping them alive. An empty pointer also
    // counts as expired.
    const std::weak_ptr<TSQLConnector> oldConnector = info->SqlConnection();
    const std::weak_ptr<TZConnection> oldZeos = info->ZeosConnection();
    // Rollback must not raise even though the server side of the connection is gone.
    EXPECT_NO_THROW(info->Rollback());
    EXPECT_TRUE(oldConnector.expired());
    EXPECT_TRUE(oldZeos.expired());
    EXPECT_TRUE(info->Connected());

    // The same query works on the new driver objects.
    query.Open("SELECT * FROM " + table);
    // The 'lost' row was never committed, so the rebuilt connection finds none.
    EXPECT_EQ(query.RecordCount(), 0);
    query.Insert();
    query.FieldByName("id").SetAsInteger(2);
    query.FieldByName("name").SetAsString("after");
    query.Post();
    EXPECT_EQ(CommittedCount(table), 1);

    // A reconnection that fails is reported, and leaves new driver objects to open later.
    dropFromServer();
    // With the password changed, the reconnect inside Rollback is refused.
    info->SetPassword("changed meanwhile");
    const std::weak_ptr<TSQLConnector> brokenConnector = info->SqlConnection();
    EXPECT_NE(Message([&] { info->Rollback(); }), "(nothing was raised)");
    EXPECT_TRUE(brokenConnector.expired());
    // New driver objects must exist though unconnected. ASSERT, since reopening below relies on
    // them.
    ASSERT_TRUE(info->HasConnections());
    EXPECT_FALSE(info->Connected());
    info->SetPassword(ServerOf(Kind()).password);
    // With the password restored, opening the query connects the new objects. The one row is
    // 'after'.
    query.Open("SELECT * FROM " + table);
    EXPECT_EQ(query.RecordCount(), 1);
}

// Test names come from the target names, which use only letters as gtest requires.
INSTANTIATE_TEST_SUITE_P(EveryKindBothEngines, ServerConnection, ::testing::ValuesIn(kTargets),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
