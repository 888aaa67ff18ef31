// A path that names no database file fails to open and leaves no file behind.
#include <gtest/gtest.h>

#include <filesystem>

#include "SqliteTestFiles.h"

namespace {

TEST(SqliteErrors, AMissingFileIsNotCreated) {
    const std::string inMissingFolder =
        (std::filesystem::temp_directory_path() / "tabulon-no-such-dir" / "missing.db").string();
    std::string absent;
    {
        TempDatabase db;
        absent = db.Path() + ".absent";
    }
    for (const std::string& path : {inMissingFolder, absent}) {
        drivers::ConnectParams params;
        params.database = path;
        EXPECT_THROW(drivers::sqlite::CreateConnection()->Open(params), drivers::DriverError) << path;
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}

}  // namespace
