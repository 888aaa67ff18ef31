// Failures carry SQLite's or the loader's own message, and leave the connection usable.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "SqliteTestFiles.h"
#include "sys/DynamicLibrary.h"

using ::testing::AllOf;
using ::testing::HasSubstr;

namespace {

drivers::ConnectParams ParamsFor(const std::string& database, const std::string& library = {}) {
    drivers::ConnectParams params;
    params.database = database;
    params.libraryPath = library;
    return params;
}

TEST(SqliteErrors, MissingFileIsNotCreated) {
    std::string missing = (std::filesystem::temp_directory_path() / "tabulon-no-such-dir" / "missing.db").string();
    std::string absent;
    {
        TempDatabase db;
        absent = db.Path() + ".absent";
    }
    for (const std::string& path : {missing, absent}) {
        auto connection = drivers::sqlite::CreateConnection();
        try {
            connection->Open(ParamsFor(path));
            FAIL() << "opened " << path;
        } catch (const drivers::DriverError& e) {
            EXPECT_THAT(e.what(), AllOf(HasSubstr(path), HasSubstr("unable to open database file")));
            EXPECT_FALSE(e.Code().empty());
        }
        EXPECT_FALSE(connection->IsOpen());
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}

TEST(SqliteErrors, FileThatIsNotADatabaseFailsAtOpen) {
    TempDatabase db;
    std::ofstream(db.Path()) << "just some text, long enough to be read as a database header............";
    auto connection = drivers::sqlite::CreateConnection();
    EXPECT_THROW(
        {
            try {
                connection->Open(ParamsFor(db.Path()));
            } catch (const drivers::DriverError& e) {
                EXPECT_THAT(e.what(), AllOf(HasSubstr(db.Path()), HasSubstr("not a database")));
                throw;
            }
        },
        drivers::DriverError);
}

TEST(SqliteErrors, MissingLibraryNamesSqliteAndTheLibrary) {
    TempDatabase db;
    const std::string library = "/nonexistent/dir/libsqlite3-missing.so";
    auto connection = drivers::sqlite::CreateConnection();
    try {
        connection->Open(ParamsFor(db.Path(), library));
        FAIL() << "loaded a missing library";
    } catch (const sys::LibraryLoadError& e) {
        EXPECT_THAT(e.what(), AllOf(HasSubstr("SQLite"), HasSubstr(library)));
    }
    EXPECT_FALSE(connection->IsOpen());
}

TEST(SqliteErrors, EmptyDatabaseNameIsRefused) {
    auto connection = drivers::sqlite::CreateConnection();
    EXPECT_THROW(connection->Open(ParamsFor("")), drivers::DriverError);
}

TEST(SqliteErrors, InvalidSqlRaisesAndTheConnectionGoesOn) {
    TempDatabase db;
    auto connection = db.Connect();
    connection->Execute("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT NOT NULL)");
    struct BadStatement {
        const char* sql;
        const char* message;
    } cases[] = {
        {"SELEC 1", "syntax error"},
        {"SELECT * FROM nowhere", "no such table: nowhere"},
        {"INSERT INTO t (id, name) VALUES (1, NULL)", "NOT NULL constraint failed: t.name"},
    };
    for (const BadStatement& c : cases) {
        try {
            connection->Execute(c.sql);
            ADD_FAILURE() << c.sql << " ran";
        } catch (const drivers::DriverError& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.message));
            EXPECT_FALSE(e.Code().empty());
        }
    }
    EXPECT_THROW(connection->Prepare("INSERT INTO nowhere VALUES (?)"), drivers::DriverError);
    connection->Execute("INSERT INTO t (id, name) VALUES (1, 'still works')");
    EXPECT_EQ(ScalarOf(*connection, "SELECT name FROM t"), TVariant("still works"));
}

}  // namespace
