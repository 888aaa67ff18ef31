/*
 * Checks what TQdSqliteMetadata reads from real SQLite files that SqliteTestDatabase creates and
 * fills: foreign keys, columns, primary keys, indexes, triggers, table names, schema and catalogue
 * names, and procedures. It also checks that building a reader switches its description to SQLite
 * and that a failing query throws instead of giving empty lists. The fixture gives each test its
 * own database file and builds the reader only on first use. This lets a test create tables, or
 * change the description, before the reader exists. The table-driven foreign key test makes a new
 * database for each case.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "QdDbConnectionInfo.h"
#include "QdSqliteMetadata.h"
#include "SqliteTestDatabase.h"
#include "data/Errors.h"
#include "sqldb/SqlDb.h"
#include "zeos/Zeos.h"

namespace {

using testsupport::SqliteTestDatabase;

// Members are destroyed in reverse order, so reader_ and info_ are gone before db_ deletes its
// folder.
class SqliteReader : public ::testing::Test {
protected:
    void SetUp() override { info_ = db_.Describe(); }

    // The reader is built lazily, after any statements a test has run and any change to info_, and
    // the same reader serves every later call in the test.
    TQdSqliteMetadata& Reader() {
        if (!reader_) reader_ = std::make_unique<TQdSqliteMetadata>(*info_);
        return *reader_;
    }

    SqliteTestDatabase db_{"shop.db"};
    std::unique_ptr<TQdDbConnectionInfo> info_;
    std::unique_ptr<TQdSqliteMetadata> reader_;
};

// "column -> table.column" per record.
std::vector<std::string> Pairs(const TQdForeignKeys& keys) {
    // Each key record gives one string, in the order returned, so comparing the vectors checks the
    // order as well as the contents.
    std::vector<std::string> pairs;
    for (const TQdForeignKey& key : keys)
        pairs.push_back(key.ColumnName + " -> " + key.ForeignTableName + "." + key.ForeignColumnName);
    return pairs;
}

// The trace label, the statements run after the shared parent tables, the table whose keys are
// read, and the expected pairs in order.
struct ForeignKeyCase {
    const char* what;
    std::vector<std::string> statements;
    std::string table;
    std::vector<std::string> pairs;
};

TEST_F(SqliteReader, ForeignKeysAreReadHoweverTheyAreWritten) {
    const std::vector<ForeignKeyCase> cases = {
        {"column-level REFERENCES",
         {"CREATE TABLE orders (id INTEGER PRIMARY KEY, cust_id INTEGER REFERENCES customer(id))"},
         "orders",
         {"cust_id -> customer.id"}},
        {"table clause ending in a comma",
         {"CREATE TABLE orders (cust_id INTEGER, note TEXT, FOREIGN KEY (cust_id) REFERENCES customer(id), "
          "UNIQUE (note))"},
         "orders",
         {"cust_id -> customer.id"}},
        {"lower-case SQL",
         {"create table orders (cust_id integer, foreign key (cust_id) references customer(id))"},
         "orders",
         {"cust_id -> customer.id"}},
        {"composite key, one record per column pair",
         {"CREATE TABLE lines (a, b, FOREIGN KEY (a, b) REFERENCES pair(x, y))"},
         "lines",
         {"a -> pair.x", "b -> pair.y"}},
        {"quoted names with blanks and quotes",
         {"CREATE TABLE [the customers] ([customer id] INTEGER PRIMARY KEY)",
          "CREATE TABLE \"order lines\" (\"cust \"\"no\"\"\" INTEGER, "
          "FOREIGN KEY (\"cust \"\"no\"\"\") REFERENCES [the customers]([customer id]))"},
         "order lines",
         {"cust \"no\" -> the customers.customer id"}},
        {"clause not closed by two parentheses",
         {"CREATE TABLE orders (cust_id INTEGER,\n  FOREIGN KEY (cust_id) REFERENCES customer (id) ON DELETE CASCADE\n)"},
         "orders",
         {"cust_id -> customer.id"}},
        {"names containing KEY",
         {"CREATE TABLE KEYSTORE (KEY_ID INTEGER PRIMARY KEY)",
          "CREATE TABLE KEYRING (MONKEY INTEGER, FOREIGN KEY (MONKEY) REFERENCES KEYSTORE(KEY_ID))"},
         "KEYRING",
         {"MONKEY -> KEYSTORE.KEY_ID"}},
        {"self-reference",
         {"CREATE TABLE node (id INTEGER PRIMARY KEY, parent_id INTEGER REFERENCES node(id))"},
         "node",
         {"parent_id -> node.id"}},
        {"parent named alone: its primary key columns",
         {"CREATE TABLE lines (a, b, c REFERENCES customer, FOREIGN KEY (a, b) REFERENCES pair)"},
         "lines",
         {"c -> customer.id", "a -> pair.x", "b -> pair.y"}},
        {"keys in the order they are declared",
         {"CREATE TABLE orders (cust_id, a, b, FOREIGN KEY (a, b) REFERENCES pair(x, y), "
          "FOREIGN KEY (cust_id) REFERENCES customer(id))"},
         "orders",
         {"a -> pair.x", "b -> pair.y", "cust_id -> customer.id"}},
        {"a table without keys", {"CREATE TABLE plain (a)"}, "plain", {}},
        {"a table that does not exist", {}, "missing", {}},
    };
    // Each case gets a new database, so tables such as orders or lines from one case never collide
    // with another case's definition.
    for (const ForeignKeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        SqliteTestDatabase db;
        // Every case can reference customer with key id and pair with key (x, y), so a bare
        // REFERENCES pair resolves to x and y, as in the case where the parent is named alone.
        std::vector<std::string> statements = {"CREATE TABLE customer (id INTEGER PRIMARY KEY, name TEXT)",
                                               "CREATE TABLE pair (x, y, PRIMARY KEY (x, y))"};
        statements.insert(statements.end(), c.statements.begin(), c.statements.end());
        db.Run(statements);
        const auto info = db.Describe();
        // The schema asked for is "main", and each record is expected to report main on both the
        // child and the parent side.
        const auto keys = TQdSqliteMetadata(*info).GetForeignKeys("main", c.table);
        EXPECT_EQ(Pairs(*keys), c.pairs);
        // For the two cases that expect no keys this loop checks nothing.
        for (const TQdForeignKey& key : *keys) {
            // SQLite stores no constraint names, so a non-empty name here must have been made up
            // by the reader.
            EXPECT_NE(key.ConstraintName, "");
            EXPECT_EQ(key.Schema, "main");
            EXPECT_EQ(key.TableName, c.table);
            EXPECT_EQ(key.ForeignSchema, "main");
        }
    }
}

// SQLite names no keys: the pairs of one key share a name of their own, so that a key
// of several columns is cloned as one key, also beside another key to the same table.
TEST_F(SqliteReader, PairsOfOneKeyShareANameNoOtherKeyHas) {
    SqliteTestDatabase db;
    // Two keys of the same shape point at the same parent, so a name derived only from the parent
    // table could not tell them apart.
    db.Run({"CREATE TABLE pair (x, y, PRIMARY KEY (x, y))",
            "CREATE TABLE lines (a, b, c, d, e, FOREIGN KEY (a, b) REFERENCES pair(x, y), "
            "FOREIGN KEY (c, d) REFERENCES pair(x, y), FOREIGN KEY (e) REFERENCES pair(x))"});
    const auto info = db.Describe();
    const auto keys = TQdSqliteMetadata(*info).GetForeignKeys("main", "lines");
    ASSERT_EQ(Pairs(*keys),
              (std::vector<std::string>{"a -> pair.x", "b -> pair.y", "c -> pair.x", "d -> pair.y", "e -> pair.x"}));
    // Index 0–1 is key (a, b), 2–3 is key (c, d) and 4 is the single-column key on e.
    const auto name = [&keys](int i) { return (*keys)[i].ConstraintName; };
    EXPECT_EQ(name(0), name(1));
    EXPECT_EQ(name(2), name(3));
    EXPECT_NE(name(0), name(2));
    EXPECT_NE(name(4), name(0));
    EXPECT_NE(name(4), name(2));
}

TEST_F(SqliteReader, ColumnsCarryTypeNameSizeAndNullability) {
    // The declarations cover spaces inside the parentheses, a quoted name with a blank, a
    // lower-case type, a column with no type and types of several words.
    db_.Run({"CREATE TABLE typed (c0 VARCHAR(50) NOT NULL, c1 VARCHAR (20), \"unit price\" DECIMAL(10,2), "
             "c3 numeric( 8 , 3 ), c4 INTEGER NOT NULL, c5, c6 DOUBLE PRECISION, "
             "c7 NATIONAL VARYING CHARACTER(255), c8 DECIMAL(12))"});
    struct Expected {
        const char* name;
        const char* type;
        int32_t maxLength;
        int32_t precision;
        int32_t scale;
        bool allowNull;
    };
    // VARCHAR(n) gives MaxLength n and DECIMAL(p,s) gives Precision p and Scale s. A single
    // number, as in DECIMAL(12), lands in MaxLength, not Precision. Types keep their written case,
    // and a column with no declared type gets an empty type.
    const std::vector<Expected> expected = {
        {"c0", "VARCHAR", 50, 0, 0, false},        {"c1", "VARCHAR", 20, 0, 0, true},
        {"unit price", "DECIMAL", 0, 10, 2, true}, {"c3", "numeric", 0, 8, 3, true},
        {"c4", "INTEGER", 0, 0, 0, false},         {"c5", "", 0, 0, 0, true},
        {"c6", "DOUBLE PRECISION", 0, 0, 0, true}, {"c7", "NATIONAL VARYING CHARACTER", 255, 0, 0, true},
        {"c8", "DECIMAL", 12, 0, 0, true},
    };
    const auto columns = Reader().GetColumns("", "typed");
    // ASSERT stops the test on a wrong count, so the indexed loop below never reads past the end.
    ASSERT_EQ(columns->Count(), static_cast<int>(expected.size()));
    for (int i = 0; i < columns->Count(); ++i) {
        const TQdColumn& column = (*columns)[i];
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(column.ColumnName, expected[i].name);
        EXPECT_EQ(column.DataType, expected[i].type);
        EXPECT_EQ(column.MaxLength, expected[i].maxLength);
        EXPECT_EQ(column.Precision, expected[i].precision);
        EXPECT_EQ(column.Scale, expected[i].scale);
        EXPECT_EQ(column.AllowNull, expected[i].allowNull);
    }
    // A table that does not exist gives an empty list rather than an exception.
    EXPECT_EQ(Reader().GetColumns("", "missing")->Count(), 0);
}

TEST_F(SqliteReader, PrimaryKeysComeInTheTablesColumnOrder) {
    // pair declares its key as (b, a), the reverse of its column order.
    db_.Run({"CREATE TABLE pair (a, b, c, PRIMARY KEY (b, a))", "CREATE TABLE items (id INTEGER PRIMARY KEY, name)",
             "CREATE TABLE plain (a)"});
    // The result a, b follows the table's column order, not the order in which the key was
    // declared.
    EXPECT_EQ(*Reader().GetPrimaryKeys("", "pair"), (TStringList{"a", "b"}));
    EXPECT_EQ(*Reader().GetPrimaryKeys("", "items"), (TStringList{"id"}));
    EXPECT_TRUE(Reader().GetPrimaryKeys("", "plain")->IsEmpty());
    EXPECT_TRUE(Reader().GetPrimaryKeys("", "missing")->IsEmpty());
}

// "index: column direction" per record.
std::vector<std::string> IndexColumns(const TQdIndexes& indexes) {
    std::vector<std::string> columns;
    for (const TQdIndex& index : indexes)
        columns.push_back(index.IndexName + ": " + index.ColumnName + " " + index.Descend);
    return columns;
}

TEST_F(SqliteReader, IndexesGiveOneRecordPerKeyColumnInKeyOrder) {
    db_.Run({"CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, a, b, code TEXT UNIQUE)",
             "create index ix_name on t (name desc)", "CREATE INDEX \"ix \"\"ab\"\"\" ON t (b, a DESC)",
             "CREATE INDEX ix_lower ON t (lower(name))", "CREATE TABLE pair (x, y, PRIMARY KEY (y, x))",
             "CREATE INDEX ix_other ON pair (x)"});
    // SQLite's own index for UNIQUE comes first: it was made with the table.
    EXPECT_EQ(IndexColumns(*Reader().GetIndexes("", "t")),
              (std::vector<std::string>{"sqlite_autoindex_t_1: code ASC", "ix_name: name DESC", "ix \"ab\": b ASC",
                                        "ix \"ab\": a DESC", "ix_lower:  ASC"}));
    // Unlike GetPrimaryKeys, the automatic index lists its columns in key order, y before x. The
    // expression index on t gives an empty column name, hence the two spaces in "ix_lower:  ASC".
    EXPECT_EQ(IndexColumns(*Reader().GetIndexes("", "pair")),
              (std::vector<std::string>{"sqlite_autoindex_pair_1: y ASC", "sqlite_autoindex_pair_1: x ASC",
                                        "ix_other: x ASC"}));
    EXPECT_TRUE(Reader().GetIndexes("", "missing")->IsEmpty());
}

TEST_F(SqliteReader, TriggersCarryTheirWholeText) {
    const std::string body = "CREATE TRIGGER log_insert AFTER INSERT ON items BEGIN\n"
                             "  INSERT INTO log VALUES (new.id);\nEND";
    // on_log belongs to another table, so only log_insert may be returned for items.
    db_.Run({"CREATE TABLE items (id INTEGER PRIMARY KEY)", "CREATE TABLE log (id)", body,
             "CREATE TRIGGER on_log AFTER INSERT ON log BEGIN SELECT 1; END"});
    const auto triggers = Reader().GetTriggers("", "items");
    ASSERT_EQ(triggers->Count(), 1);
    const TQdTrigger& trigger = (*triggers)[0];
    EXPECT_EQ(trigger.Name, "log_insert");
    // The body is the whole CREATE TRIGGER text, newlines included, compared character for
    // character.
    EXPECT_EQ(trigger.Body, body);
    // SQLite provides none of owner, event or status, so all three stay empty.
    EXPECT_EQ(trigger.Owner, "");
    EXPECT_EQ(trigger.Event, "");
    EXPECT_EQ(trigger.Status, "");
}

TEST_F(SqliteReader, ATableNameWithAQuoteIsFoundByEveryOperationInAnyCase) {
    // The table name holds a quote and its foreign key references the table itself.
    db_.Run({"CREATE TABLE [it's] (id INTEGER PRIMARY KEY, parent INTEGER REFERENCES [it's](id), name TEXT)",
             "CREATE INDEX ix_name ON [it's] (name)", "CREATE TRIGGER tr AFTER DELETE ON [it's] BEGIN SELECT 1; END"});
    // SQLite matches table names without regard to case, so the upper-case spelling must reach the
    // same table in every operation.
    for (const std::string table : {"it's", "IT'S"}) {
        SCOPED_TRACE(table);
        EXPECT_EQ(*Reader().GetPrimaryKeys("", table), (TStringList{"id"}));
        // The parent name is returned as declared, even when the table was asked for as IT'S.
        EXPECT_EQ(Pairs(*Reader().GetForeignKeys("", table)), (std::vector<std::string>{"parent -> it's.id"}));
        EXPECT_EQ(Reader().GetColumns("", table)->Count(), 3);
        EXPECT_EQ(IndexColumns(*Reader().GetIndexes("", table)), (std::vector<std::string>{"ix_name: name ASC"}));
        EXPECT_EQ(Reader().GetTriggers("", table)->Count(), 1);
    }
    EXPECT_EQ(*Reader().GetTablenames(""), (TStringList{"it's"}));
}

TEST_F(SqliteReader, TableNamesLeaveOutSqlitesOwnTables) {
    // AUTOINCREMENT with an insert and ANALYZE make SQLite's own tables. sqliteish only begins
    // like them and must stay, while the view and the index must not be listed.
    db_.Run({"CREATE TABLE zeta (id INTEGER PRIMARY KEY AUTOINCREMENT)", "INSERT INTO zeta DEFAULT VALUES",
             "CREATE TABLE alpha (a)", "CREATE INDEX ix_alpha ON alpha (a)", "INSERT INTO alpha VALUES (1)",
             "CREATE TABLE sqliteish (a)", "CREATE VIEW v AS SELECT 1", "ANALYZE"});
    // The tables were created as zeta, alpha, sqliteish but are expected in alphabetical order,
    // and the schema argument does not narrow the result.
    EXPECT_EQ(*Reader().GetTablenames("ignored"), (TStringList{"alpha", "sqliteish", "zeta"}));
}

TEST_F(SqliteReader, TheSchemaIsTheFilesBaseNameAndTheCatalogueTheFileItself) {
    struct Case {
        const char* database;
        const char* schema;
    };
    // No query is needed: a description without driver objects would fail one.
    for (const Case& c : std::vector<Case>{{"C:\\data\\shop.sqlite", "shop"},
                                           {"/var/db/archive.2024.db", "archive.2024"},
                                           {".db", ".db"},
                                           {"d:noext", "noext"},
                                           {"", ""}}) {
        TQdDbConnectionInfo plain;
        plain.SetDatabase(c.database);
        // The schema is the file name without its last extension: archive.2024.db gives
        // archive.2024, and a name that is only .db is kept whole. Backslashes and a drive prefix
        // are stripped as in C:\data\shop.sqlite and d:noext, and an empty path gives an empty
        // schema.
        EXPECT_EQ(*TQdSqliteMetadata(plain).GetSchemas(), (TStringList{c.schema})) << c.database;
    }

    db_.Run({"CREATE TABLE t (a)"});
    // The catalogue is the database file's full path.
    EXPECT_EQ(*Reader().GetCatalogNames(), (TStringList{db_.Path()}));
    // For a file that is absent the list is empty, and the final check shows that asking did not
    // create the file.
    TQdDbConnectionInfo missing;
    missing.SetDatabase(db_.PathOf("missing.db"));
    EXPECT_TRUE(TQdSqliteMetadata(missing).GetCatalogNames()->IsEmpty());
    EXPECT_FALSE(std::filesystem::exists(db_.PathOf("missing.db")));
}

TEST_F(SqliteReader, ProceduresAreNoneAndNeverTouchTheConnection) {
    TQdDbConnectionInfo plain;  // no driver objects: any query would fail
    plain.SetDatabase(db_.Path());
    // The reader is built on a description without driver objects, so any query it tried would
    // fail and break the test.
    TQdSqliteMetadata reader(plain);
    EXPECT_TRUE(reader.GetProcedureNames("main")->IsEmpty());
    EXPECT_EQ(reader.GetProcedureParams("proc")->Count(), 0);
    EXPECT_EQ(reader.GetProcedureText("proc"), "");
}

TEST_F(SqliteReader, MakingTheReaderSwitchesTheDescriptionToSqlite) {
    // The type is set to PostgreSQL before the reader exists; Reader() then builds the reader on
    // this description.
    info_->SetDbType(dtPostgreSql);
    Reader();
    // Building the reader resets the type, the SqlDB connector and the Zeos protocol to their
    // SQLite values.
    EXPECT_EQ(info_->DbType(), dtSQLite);
    EXPECT_EQ(info_->SqlConnection()->ConnectorType, "SQLite3");
    EXPECT_EQ(info_->ZeosConnection()->Protocol, "sqlite-3");
}

TEST_F(SqliteReader, AFailingQueryReachesTheCaller) {
    // The folder does not exist, so SQLite can neither open nor create the file.
    const auto info = testsupport::DescribeSqlite(db_.PathOf("no-such-folder/x.db"));
    TQdSqliteMetadata reader(*info);
    // Both calls throw std::runtime_error, unlike a missing table in an existing file, which gives
    // empty lists.
    EXPECT_THROW(reader.GetTablenames(""), std::runtime_error);
    EXPECT_THROW(reader.GetForeignKeys("", "t"), std::runtime_error);
}

}  // namespace
