// Creating a missing database on PostgreSQL, MariaDB and Firebird servers.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "QdCatalog.h"
#include "QdDatabaseCloner.h"
#include "QdQuery.h"
#include "ServerCases.h"
#include "data/Field.h"
#include "data/StringList.h"
#include "zeos/Zeos.h"

namespace {

using clonertest::ServerCase;

// Reads the first field of the first row as text and drops trailing spaces, since fixed-width CHAR
// results such as Firebird's system columns come back padded, and a padded value would never equal
// the expected name.
std::string FirstValue(TQdDbConnectionInfo& info, const std::string& sql) {
    TQdQuery query(info);
    query.Open(sql);
    std::string value = query.Fields(0).AsString();
    while (!value.empty() && value.back() == ' ') value.pop_back();
    return value;
}

// Only the server kinds whose databases are named on the server; Firebird databases are files and
// are tested by the fixture further down.
const ServerCase kDatabaseServers[] = {{"PostgreSqlSqlDb", dtPostgreSql, deSqlDB},
                                       {"PostgreSqlZeos", dtPostgreSql, deZeos},
                                       {"MariaDbSqlDb", dtMySql, deSqlDB},
                                       {"MariaDbZeos", dtMySql, deZeos}};

class CreateDatabaseOnServer : public ::testing::TestWithParam<ServerCase> {};

// The new name differs from an existing one only where "_" stands ("m_de..." beside
// "made..."): a LIKE pattern would find the existing database and create nothing.
TEST_P(CreateDatabaseOnServer, CreatesAMissingDatabaseAndMovesTheDescriptionOntoIt) {
    const ServerCase& c = GetParam();
    const std::string existing = clonertest::NewDatabase(c.kind, "made");
    std::string created = existing;
    // Position 1 holds the "a" of the "made" prefix, so the new name keeps the rest of the unique
    // name and differs from the existing one in that single character.
    created[1] = '_';
    // The description starts out on the existing database, so the cloner can connect before it
    // creates the new one and moves the description onto it.
    const auto info = testsupport::DescribeServer(c.kind, clonertest::ServerOf(c.kind), existing, c.engine);

    TQdDatabaseCloner(*info, created).CreateDatabase();
    EXPECT_EQ(info->Database(), created);
    // The server itself reports which database the connection is now on, which shows a real switch
    // and not just a changed field.
    EXPECT_EQ(FirstValue(*info, c.kind == dtPostgreSql ? "SELECT current_database()" : "SELECT DATABASE()"), created);
    EXPECT_TRUE(DatabaseExists(*info, created));
    if (c.kind == dtMySql) {
        EXPECT_EQ(FirstValue(*info, "SELECT DEFAULT_CHARACTER_SET_NAME FROM information_schema.SCHEMATA WHERE "
                                    "SCHEMA_NAME = '" +
                                        created + "'"),
                  "utf8mb4");
    }
    if (c.engine == deZeos) {
        // After the create and switch, a Zeos connection is left with autocommit off.
        EXPECT_FALSE(info->ZeosConnection()->AutoCommit());
    }

    // A database that exists is left alone, and so is the description.
    info->SetDatabase(existing);
    // The created database now exists, so this call must neither create anything nor move the
    // description off the existing one.
    TQdDatabaseCloner(*info, created).CreateDatabase();
    EXPECT_EQ(info->Database(), existing);
}

// Each instance is named after the case's name field.
INSTANTIATE_TEST_SUITE_P(Servers, CreateDatabaseOnServer, ::testing::ValuesIn(kDatabaseServers),
                         [](const auto& info) { return std::string(info.param.name); });

class CreateFirebirdDatabase : public ::testing::TestWithParam<TQdDatabaseEngineType> {
protected:
    // A path the server may create a file at: beside a database it made.
    static std::string NewPath() {
        // Putting the new file in the directory of a file the server already made ensures the
        // server can write there, and the "created_" prefix gives a path with no file yet.
        const std::filesystem::path beside = testsupport::NewFirebirdDatabase("beside");
        return (beside.parent_path() / ("created_" + beside.filename().string())).string();
    }

    std::unique_ptr<TQdDbConnectionInfo> Describe(const std::string& path) const {
        return testsupport::DescribeServer(dtFirebirdd, testsupport::Firebird(), path, GetParam());
    }
};

TEST_P(CreateFirebirdDatabase, CreatesTheFileInUtf8AndKeepsNoCreateLine) {
    const std::string path = NewPath();
    const auto info = Describe(path);
    EXPECT_FALSE(DatabaseExists(*info, path));

    TQdDatabaseCloner(*info, path).CreateDatabase();
    EXPECT_TRUE(info->Connected());
    EXPECT_EQ(FirstValue(*info, "SELECT RDB$CHARACTER_SET_NAME FROM RDB$DATABASE"), "UTF8");
    // The list must keep no create option and no copy of the password once the file exists.
    for (const std::string& line : *info->Properties()) {
        EXPECT_EQ(line.find("CreateNewDatabase"), std::string::npos) << line;
        EXPECT_EQ(line.find(info->Password()), std::string::npos) << line;
    }
    // Connecting again attaches the file instead of trying to create it once more.
    info->Close();
    EXPECT_NO_THROW(info->Open());

    EXPECT_TRUE(DatabaseExists(*info, path));
    // Called on a file that already exists, CreateDatabase only attaches it and raises nothing.
    EXPECT_NO_THROW(TQdDatabaseCloner(*info, path).CreateDatabase());
}

TEST_P(CreateFirebirdDatabase, TellsAMissingFileFromAFailedLogin) {
    const std::string path = NewPath();
    const auto info = Describe(path);
    TQdDatabaseCloner(*info, path).CreateDatabase();

    const auto stranger = Describe(path);
    stranger->SetPassword("not the password");
    // A failed login must raise instead of reporting the file as missing, because a false answer
    // would lead the cloner to create over an existing file.
    EXPECT_ANY_THROW(DatabaseExists(*stranger, path));
    // With good credentials, a path with no file behind it is reported as absent.
    EXPECT_FALSE(DatabaseExists(*info, path + ".missing"));
}

INSTANTIATE_TEST_SUITE_P(BothEngines, CreateFirebirdDatabase, ::testing::Values(deSqlDB, deZeos));

}  // namespace
