/*
 * Checks session-level behaviour of a MariaDB connection: the character set it negotiates, the
 * SQLSTATE carried in error text, and that LOAD DATA LOCAL INFILE fails instead of loading a
 * client file.
 */
#include "MyTestSupport.h"

namespace {

using mytest::MyTest;

TEST(MyOpen, SessionSpeaksUtf8mb4) {
    auto connection = mytest::Open("");
    EXPECT_EQ(mytest::Scalar(*connection, "SELECT @@character_set_client"), TVariant("utf8mb4"));
    EXPECT_EQ(mytest::Scalar(*connection, "SELECT @@character_set_results"), TVariant("utf8mb4"));
}

TEST_F(MyTest, AnErrorNamesItsSqlState) {
    try {
        db->Execute("SELEC 1");
        FAIL() << "invalid SQL ran";
    } catch (const drivers::DriverError& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("SQLSTATE 42000"));
    }
}

TEST_F(MyTest, LocalFilesAreNotOfferedToTheServer) {
    db->Execute("CREATE TABLE loaded (v text)");
    // Besides throwing, the statement must store nothing; a count of 0 shows no row reached the
    // table.
    EXPECT_THROW(db->Execute("LOAD DATA LOCAL INFILE '/etc/hostname' INTO TABLE loaded"), drivers::DriverError);
    EXPECT_EQ(mytest::Scalar(*db, "SELECT count(*) FROM loaded"), TVariant(int64_t{0}));
}

}  // namespace
