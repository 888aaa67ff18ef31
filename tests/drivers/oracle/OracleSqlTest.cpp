/*
 * Tests the Oracle driver's text helpers directly, with no server. They build the connect string
 * from host, port and database, drop a trailing semicolon except from PL/SQL blocks, count :n
 * markers outside literals and comments, and build savepoint statements from checked names.
 */
#include <gtest/gtest.h>

#include "OracleSql.h"

namespace drivers::oracle {
namespace {

// Fills only host, port and database; the other ConnectParams fields keep their defaults.
ConnectParams Params(const std::string& host, int port, const std::string& database) {
    ConnectParams params;
    params.host = host;
    params.port = port;
    params.database = database;
    return params;
}

TEST(OracleSql, ConnectStringsTakeTheFormTheDescriptionGives) {
    const std::string descriptor =
        "(DESCRIPTION = (ADDRESS_LIST = (ADDRESS = (PROTOCOL = TCP)(HOST = db)(PORT = 1521))) "
        "(CONNECT_DATA = (SERVER = DEDICATED)(SERVICE_NAME = ORCL)))";
    // A database starting with a parenthesis is a full descriptor and wins over host and port.
    EXPECT_EQ(ConnectString(Params("db", 1521, descriptor)), descriptor) << "used as it stands, host or not";
    // Leading spaces are trimmed before the descriptor is returned.
    EXPECT_EQ(ConnectString(Params("", 0, "  " + descriptor)), descriptor);
    EXPECT_EQ(ConnectString(Params("db.example", 1522, "ORCLPDB1")), "//db.example:1522/ORCLPDB1");
    // Port 0 falls back to 1521.
    EXPECT_EQ(ConnectString(Params("db.example", 0, "ORCLPDB1")), "//db.example:1521/ORCLPDB1");
    // An IPv6 host is bracketed so its colons are not read as the port separator.
    EXPECT_EQ(ConnectString(Params("::1", 1521, "XE")), "//[::1]:1521/XE");
    // With no host, the database text is passed on alone.
    EXPECT_EQ(ConnectString(Params("", 0, "PROD_TNS")), "PROD_TNS") << "a TNS alias";
}

TEST(OracleSql, APlainStatementLosesItsTerminatorAPlSqlBlockKeepsIt) {
    struct Case {
        const char* given;
        const char* sent;
    };
    // The semicolon goes along with the whitespace after it, but the space before it stays, as the
    // DELETE case shows. A semicolon inside quotes is kept. So is the end of a block that starts
    // with BEGIN or DECLARE, or that creates a procedure or trigger. A leading comment does not
    // turn CREATE TABLE into a block.
    const Case cases[] = {
        {"SELECT COUNT(*) FROM V$DATABASE WHERE NAME = 'X';", "SELECT COUNT(*) FROM V$DATABASE WHERE NAME = 'X'"},
        {"DELETE FROM t ;  \n", "DELETE FROM t "},
        {"SELECT ';' FROM dual", "SELECT ';' FROM dual"},
        {"BEGIN NULL; END;", "BEGIN NULL; END;"},
        {"declare x number; begin x := 1; end;", "declare x number; begin x := 1; end;"},
        {"CREATE OR REPLACE PROCEDURE p AS BEGIN NULL; END;", "CREATE OR REPLACE PROCEDURE p AS BEGIN NULL; END;"},
        {"CREATE OR REPLACE EDITIONABLE TRIGGER tr BEFORE INSERT ON t BEGIN NULL; END;",
         "CREATE OR REPLACE EDITIONABLE TRIGGER tr BEFORE INSERT ON t BEGIN NULL; END;"},
        {"-- note\nCREATE TABLE t (a NUMBER);", "-- note\nCREATE TABLE t (a NUMBER)"},
    };
    for (const Case& c : cases) EXPECT_EQ(WithoutStatementTerminator(c.given), c.sent) << c.given;
}

TEST(OracleSql, ParameterMarkersAreCountedOnlyInStatementText) {
    struct Case {
        const char* sql;
        int count;
    };
    // The count is the highest marker number, not the number of markers: :2 twice and :1 give 2,
    // and :10 alone gives 10. Markers inside quotes, q-quotes, quoted identifiers or comments are
    // not counted, and neither are the colons of a time format.
    const Case cases[] = {
        {"INSERT INTO t VALUES (:1, :2, :3)", 3},
        {"SELECT * FROM t WHERE a = :2 OR b = :1 OR c = :2", 2},
        {"SELECT ':9', q'[:8]', q'{it's :7}', \"A:6\" FROM t WHERE x = :1", 1},
        {"SELECT 1 FROM dual -- :5\n WHERE 1 = :1 /* :4 */", 1},
        {"BEGIN x := :1; END;", 1},
        {"SELECT TO_CHAR(d, 'HH24:MI:SS') FROM t", 0},
        {"SELECT :10 FROM dual", 10},
    };
    for (const Case& c : cases) EXPECT_EQ(ParameterCount(c.sql), c.count) << c.sql;
}

TEST(OracleSql, SavepointsTakePlainNamesOnly) {
    EXPECT_EQ(SavepointSql("before_row"), "SAVEPOINT before_row");
    EXPECT_EQ(RollbackToSavepointSql("before_row"), "ROLLBACK TO SAVEPOINT before_row");
    // Names that are empty, begin with an underscore, or hold spaces, semicolons or quotes are
    // refused, so no other text can be spliced into the statement.
    for (const char* bad : {"", "_x", "a b", "x; DROP TABLE t", "\"x\""}) {
        EXPECT_THROW(SavepointSql(bad), DriverError) << bad;
        EXPECT_THROW(RollbackToSavepointSql(bad), DriverError) << bad;
    }
}

}  // namespace
}  // namespace drivers::oracle
