/*
 * Checks two PostgreSQL behaviours: connection properties reach the server, and an unknown key
 * does not stop Open. COPY to or from the client is refused with an error instead of waiting for
 * data.
 */
#include "PgTestSupport.h"

namespace {

using pgtest::PgTest;

TEST(PgOpen, LibpqPropertiesArePassedThrough) {
    drivers::ConnectParams params = pgtest::Params(testsupport::PostgreSql().database);
    // NotALibpqKeyword must not make Open fail; only application_name is checked on the server.
    params.properties = {{"application_name", "tabulon-test"}, {"NotALibpqKeyword", "ignored"}};
    auto connection = drivers::postgresql::CreateConnection();
    connection->Open(params);
    EXPECT_EQ(pgtest::Scalar(*connection, "SHOW application_name"), TVariant("tabulon-test"));
    // The client encoding is UTF8 although no property asked for it.
    EXPECT_EQ(pgtest::Scalar(*connection, "SHOW client_encoding"), TVariant("UTF8"));
}

TEST_F(PgTest, CopyFromClientIsRefusedWithoutHanging) {
    db->Execute("CREATE TABLE copied (v int)");
    EXPECT_THROW(db->Execute("COPY copied FROM STDIN"), drivers::DriverError);
    EXPECT_THROW(db->Execute("COPY copied TO STDOUT"), drivers::DriverError);
    // The refused COPY left the table empty, and the connection still runs statements.
    EXPECT_EQ(pgtest::Scalar(*db, "SELECT count(*) FROM copied"), TVariant(int64_t{0}));
}

}  // namespace
