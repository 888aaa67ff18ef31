// A path that names no database file fails to open and leaves no file behind; a
// refused value carries SQLite's own words.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "SqliteTestFiles.h"

namespace {

TEST(SqliteErrors, AMissingFileIsNotCreated) {
    const std::string inMissingFolder =
        (std::filesystem::temp_directory_path() / "tabulon-no-such-dir" / "missing.db").string();
    std::string absent;
    {
        // The inner scope destroys the TempDatabase and removes its file, so absent names a temp
        // path where no file exists.
        TempDatabase db;
        absent = db.Path() + ".absent";
    }
    for (const std::string& path : {inMissingFolder, absent}) {
        drivers::ConnectParams params;
        params.database = path;
        EXPECT_THROW(drivers::sqlite::CreateConnection()->Open(params), drivers::DriverError) << path;
        // A failed open must not leave a file behind as a side effect.
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}

TEST(SqliteErrors, AConstraintFailureNamesTheColumn) {
    TempDatabase db;
    auto connection = db.Connect();
    connection->Execute("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT NOT NULL)");
    // If the insert succeeds, ADD_FAILURE records it; otherwise the catch checks SQLite's message
    // and the extended code 1299.
    try {
        connection->Execute("INSERT INTO t (id, name) VALUES (1, NULL)");
        ADD_FAILURE() << "a NULL went into a NOT NULL column";
    } catch (const drivers::DriverError& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("NOT NULL constraint failed: t.name"));
        EXPECT_EQ(e.Code(), "1299");
    }
}

}  // namespace
