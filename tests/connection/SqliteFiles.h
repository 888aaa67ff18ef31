#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "QdDbType.h"
#include "data/Field.h"

// SQLite databases in a private folder that lives as long as the test.
class SqliteFiles : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(test->test_suite_name()) + "-" + test->name();
        for (char& c : name)
            if (c == '/') c = '-';
        dir_ = std::filesystem::temp_directory_path() /
               ("tabulon-connection-" + std::to_string(std::random_device{}()) + "-" + name);
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    // After the deriving fixture's members (its connections) are gone: Windows cannot
    // remove a file that is still open.
    ~SqliteFiles() override {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    std::string PathOf(const std::string& fileName) const { return (dir_ / fileName).string(); }

    static std::unique_ptr<TQdDbConnectionInfo> Describe(const std::string& path, TQdDatabaseEngineType engine,
                                                         bool createConnections = true) {
        auto info = std::make_unique<TQdDbConnectionInfo>(createConnections);
        info->SetDbType(dtSQLite);
        info->SetDatabase(path);
        info->SetDbEngineType(engine);
        return info;
    }

    // A new database file (an empty file is one) holding a committed table `items`
    // (id INTEGER PRIMARY KEY, name TEXT) with `rows` rows.
    static void MakeItems(const std::string& path, int rows) {
        std::ofstream(std::filesystem::u8path(path), std::ios::binary).close();
        auto info = Describe(path, deSqlDB);
        info->Open();
        info->ExecuteDirect("CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT)");
        for (int i = 1; i <= rows; ++i)
            info->ExecuteDirect("INSERT INTO items VALUES (" + std::to_string(i) + ", 'item " + std::to_string(i) +
                                "')");
        info->Commit();
        info->Close();
    }

    // What another connection sees: only committed work.
    static int64_t CommittedCount(const std::string& path, const std::string& where = "1=1") {
        auto info = Describe(path, deSqlDB);
        TQdQuery query(*info);
        query.Open("SELECT COUNT(*) AS n FROM items WHERE " + where);
        return query.FieldByName("n").AsLargeInt();
    }

    std::filesystem::path dir_;
};
