/*
 * Checks that a new FreeTDS connection reports SQL Server and numbers its parameter markers from
 * @P1, one-based.
 */
#include <gtest/gtest.h>

#include "FreeTdsDriver.h"

namespace drivers::freetds {
namespace {

TEST(TdsConnection, SpeaksForSqlServerWithItsOwnMarkers) {
    auto connection = CreateConnection();
    EXPECT_EQ(connection->Kind(), ServerKind::MsSql);
    EXPECT_EQ(connection->ParameterMarker(0), "@P1");
    EXPECT_EQ(connection->ParameterMarker(11), "@P12");
}

}  // namespace
}  // namespace drivers::freetds
