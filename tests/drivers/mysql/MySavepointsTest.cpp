// The driver sends a savepoint's release along with the next statement inside a
// transaction; outside one the release goes at once, so the server's refusal is its own.
#include <algorithm>

#include "../contract/DriverContract.h"
#include "MyTransactionsFixture.h"

namespace {

using mytest::MyTransactions;

TEST_F(MyTransactions, AReleaseOutsideATransactionIsRefusedByTheServerAtOnce) {
    db->SetAutoCommit(false);
    Insert(1);
    db->Savepoint("row");
    db->ReleaseSavepoint("row");
    db->Commit();
    try {
        db->ReleaseSavepoint("row");
        ADD_FAILURE() << "released a savepoint outside a transaction";
    } catch (const drivers::DriverError& e) {
        EXPECT_EQ(e.Code(), "1305") << e.what();
    }
    EXPECT_EQ(CountSeenByOthers(), 1);
}

// A statement refused for a row's own values is undone by the server alone, so a rollback
// to a savepoint with nothing else since need not be sent; anything taken since, before or
// after such refusals, must still be undone, and a released savepoint stays gone. Steps:
// 'S' savepoint, 't' a prepared insert taken, 'q' a text insert taken, 'r' a prepared
// insert refused, 'e' and 'f' a row taken and a row refused in a savepoint of their own
// (whose statement stands for it), 'B' rollback to the savepoint, 'R' its release, 'X' a
// rollback the server refuses as the savepoint is gone.
TEST_F(MyTransactions, ARollbackUndoesWhatWasTakenSinceTheSavepointAroundRefusals) {
    const std::pair<const char*, int64_t> cases[] = {
        {"StrB", 1},   {"SrtrB", 1},  {"SqrB", 1},   {"SrBtB", 1},  {"SrBRStrB", 1}, {"StBtrB", 1},
        {"StRSrB", 2}, {"SrBRX", 1},  {"SrBtRX", 2}, {"SBrBqB", 1}, {"SeB", 1},      {"SfB", 1},
        {"SfeB", 1},   {"eSfB", 2},   {"SeRX", 2},   {"SfBeB", 1},  {"SefteB", 1},   {"SeRSfB", 2},
        {"tSeB", 2},   {"tSRfeX", 3}, {"tStReX", 4}, {"tefX", 3},   {"tfeSfB", 3},
    };
    db->SetAutoCommit(false);
    auto insert = db->Prepare("INSERT INTO " + table + " VALUES (?)");
    for (const auto& [steps, kept] : cases) {
        SCOPED_TRACE(steps);
        db->Execute("DELETE FROM " + table);
        Insert(0);
        db->Commit();
        int64_t key = 0;
        for (const char* step = steps; *step; ++step) {
            switch (*step) {
                case 'S': db->Savepoint("row"); break;
                case 't': insert->Execute({++key}); break;
                case 'q': Insert(static_cast<int>(++key)); break;
                case 'r': EXPECT_THROW(insert->Execute({int64_t{0}}), drivers::DriverError); break;
                case 'e':
                case 'f': {
                    const std::vector<TVariant> row{*step == 'e' ? ++key : int64_t{0}};
                    const auto outcomes = db->ExecuteEachInSavepoint(*insert, {&row}, "each");
                    EXPECT_EQ(outcomes[0] == nullptr, *step == 'e');
                    break;
                }
                case 'B': db->RollbackToSavepoint("row"); break;
                case 'R': db->ReleaseSavepoint("row"); break;
                case 'X':
                    try {
                        db->RollbackToSavepoint("row");
                        ADD_FAILURE() << "rolled back to a released savepoint";
                    } catch (const drivers::DriverError& e) {
                        EXPECT_EQ(e.Code(), "1305") << e.what();
                    }
                    break;
            }
        }
        db->Commit();
        EXPECT_EQ(CountSeenByOthers(), kept);
    }
}

// Where rows sent in bulk are refused, the row put down for it (by the server's
// diagnostics, or on servers without them by the value a duplicate key's message quotes)
// is only a guess: a key of two columns is quoted as "1-2", which may be the text of
// another row, of two rows, or of the refused row itself; every row still ends as when
// sent one at a time.
TEST(MyBulkRefusals, AWrongGuessAtTheRefusedRowEndsAsRowsSentOneAtATime) {
    using Row = std::vector<TVariant>;
    auto row = [](int64_t a, int64_t b, const char* note) { return Row{a, b, std::string(note)}; };
    const std::vector<std::pair<const char*, std::vector<Row>>> cases = {
        {"quoted as another row's text", {row(5, 5, "1-2"), row(1, 2, "refused"), row(6, 6, "taken")}},
        {"quoted as the text of two rows", {row(7, 7, "1-2"), row(8, 8, "1-2"), row(1, 2, "refused")}},
        {"quoted as the refused row's own text", {row(3, 3, "taken"), row(1, 2, "1-2"), row(4, 4, "taken")}},
    };
    for (const auto& [name, refusing] : cases) {
        SCOPED_TRACE(name);
        std::vector<Row> values;
        for (int64_t i = 10; i < 20; ++i) values.push_back(row(i, i, "before"));
        values.insert(values.end(), refusing.begin(), refusing.end());
        for (int64_t i = 20; i < 30; ++i) values.push_back(row(i, i, "after"));
        drivercontract::SentRows sent[2];
        for (int bulk = 0; bulk < 2; ++bulk) {
            auto db = mytest::Open(mytest::Server::NewDatabase());
            db->Execute("CREATE TABLE t (a INTEGER, b INTEGER, note VARCHAR(10), PRIMARY KEY (a, b)) ENGINE=InnoDB");
            db->Execute("INSERT INTO t VALUES (1, 2, 'held')");
            sent[bulk] = drivercontract::SendRows(*db, {"t", {"a", "b", "note"}}, values, bulk, "a, b");
        }
        EXPECT_EQ(sent[1].outcomes, sent[0].outcomes);
        EXPECT_EQ(sent[1].contents, sent[0].contents);
        EXPECT_EQ(std::count(sent[0].outcomes.begin(), sent[0].outcomes.end(), "taken"),
                  static_cast<std::ptrdiff_t>(values.size()) - 1);
    }
}

}  // namespace

// A table without transactions keeps the rows a multi-row INSERT wrote before the row it
// was refused at, whatever the savepoint: those rows must never be sent again, and a NULL
// for a NOT NULL column, refused alone, would be stored as the column's default in a
// statement of several rows. A savepoint undoes nothing there, and after a write to an
// Aria table of TRANSACTIONAL=1 the server refuses any savepoint until the transaction
// ends, also for the InnoDB tables written after it. Into such tables, and into any table
// after them in one transaction, every row taken arrives once and every refused row is
// listed alone with its own refusal, sent in bulk or one at a time, also where the table's
// name carries its database and the connection's own database holds a table of that name
// with transactions.
TEST(MyBulkRefusals, IntoATableWithoutTransactionsEveryRowEndsAsSentAlone) {
    struct Case {
        const char* engine;
        bool inOtherDatabase;
        const char* writtenBefore;  // the engine of a table filled first in the same transaction
    };
    const Case cases[] = {
        {"MyISAM", false, nullptr},
        {"MEMORY", false, nullptr},
        {"MyISAM", true, nullptr},
        {"Aria TRANSACTIONAL=1", false, nullptr},
        {"Aria TRANSACTIONAL=0", false, nullptr},
        {"InnoDB", false, "Aria TRANSACTIONAL=1"},
        {"Aria TRANSACTIONAL=1", false, "InnoDB"},
        {"InnoDB", false, "MyISAM"},
    };
    // refusals first, side by side, spread, at the edge of a call of 256 rows and last: a
    // duplicate key ('t') or a NULL for a NOT NULL column ('n')
    std::string kinds(600, '.');
    for (size_t at : {0, 40, 41, 42, 157, 255, 256, 257, 380, 511, 599}) kinds[at] = at % 2 == 0 ? 't' : 'n';
    using Row = std::vector<TVariant>;
    std::vector<Row> values;
    std::vector<std::string> expectedOutcomes;
    drivercontract::Rows expectedContents{{int64_t{0}, int64_t{0}}};
    for (size_t i = 0; i < kinds.size(); ++i) {
        const int64_t key = kinds[i] == 't' ? 0 : static_cast<int64_t>(i) + 1;
        values.push_back({key, kinds[i] == 'n' ? TVariant() : TVariant(int64_t{7})});
        expectedOutcomes.push_back(kinds[i] == 't'   ? "Duplicate entry '0' for key 'PRIMARY' (SQLSTATE 23000) [1062]"
                                   : kinds[i] == 'n' ? "Column 'v' cannot be null (SQLSTATE 23000) [1048]"
                                                     : "taken");
        if (kinds[i] == '.') expectedContents.push_back({key, int64_t{7}});
    }
    const std::string columns = " (k INTEGER NOT NULL PRIMARY KEY, v INTEGER NOT NULL) ENGINE=";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.engine) + (c.inOtherDatabase ? " in another database" : "") +
                     (c.writtenBefore ? std::string(" after ") + c.writtenBefore : ""));
        for (int bulk = 0; bulk < 2; ++bulk) {
            SCOPED_TRACE(bulk ? "in bulk" : "one at a time");
            auto db = mytest::Open(mytest::Server::NewDatabase());
            std::string table = "t";
            if (c.inOtherDatabase) {
                db->Execute("CREATE TABLE t" + columns + "InnoDB");
                table = "`" + mytest::Server::NewDatabase() + "`.`t`";
            }
            db->Execute("CREATE TABLE " + table + columns + c.engine);
            db->Execute("INSERT INTO " + table + " VALUES (0, 0)");
            if (c.writtenBefore) {
                db->Execute(std::string("CREATE TABLE before_t") + columns + c.writtenBefore);
                db->SetAutoCommit(false);
                const auto insert = db->Prepare("INSERT INTO before_t (k, v) VALUES (?, ?)");
                const Row row{int64_t{1}, int64_t{1}};
                EXPECT_EQ(db->InsertEachInSavepoint({"before_t", {"k", "v"}}, *insert, {&row, &row}, "row")[0],
                          nullptr);
            }
            const drivercontract::SentRows sent = drivercontract::SendRows(*db, {table, {"k", "v"}}, values, bulk, "k");
            EXPECT_EQ(sent.outcomes, expectedOutcomes);
            EXPECT_EQ(sent.contents, expectedContents);
            if (c.writtenBefore) EXPECT_EQ(drivertest::Scalar(*db, "SELECT COUNT(*) FROM before_t").GetInteger(), 1);
        }
    }
}
