/*
 * Parameterised tests of two text functions. StatementReturnsRows judges whether a statement gives
 * rows. WithoutOracleStatementEnds removes closing semicolons before a statement is sent to
 * Oracle. Each case pairs an input with the expected result, and a failure prints the input.
 */
#include <gtest/gtest.h>

#include "SqlStatementText.h"

namespace {

// One statement and whether it should be judged to return rows.
struct RowsCase {
    const char* sql;
    bool returnsRows;
};

class StatementReturnsRows : public ::testing::TestWithParam<RowsCase> {};

TEST_P(StatementReturnsRows, JudgesTheStatementNotTheLettersInIt) {
    // The SQL is streamed so a failing case names itself.
    EXPECT_EQ(sqltext::StatementReturnsRows(GetParam().sql), GetParam().returnsRows) << GetParam().sql;
}

// Leading whitespace and comments are skipped. SELECT counts only as the statement's own first
// word, not inside a name, literal, subquery or INSERT ... SELECT. A WITH list is judged by the
// statement after it. A top-level RETURNING gives rows, but not in a column name or a literal.
INSTANTIATE_TEST_SUITE_P(
    Cases, StatementReturnsRows,
    ::testing::Values(
        RowsCase{"select * from t", true}, RowsCase{"SeLeCt 1", true}, RowsCase{"  \r\n\tSELECT 1", true},
        RowsCase{"-- first a comment\nSELECT 1", true}, RowsCase{"/* select */ UPDATE t SET a = 1", false},
        RowsCase{"(SELECT 1) UNION (SELECT 2)", true}, RowsCase{"VALUES (1), (2)", true}, RowsCase{"TABLE t", true},
        RowsCase{"SHOW TABLES", true}, RowsCase{"PRAGMA table_info(t)", true}, RowsCase{"EXPLAIN SELECT 1", true},
        RowsCase{"DESCRIBE t", true}, RowsCase{"desc t", true},
        // "select" inside a name, a literal or a longer word does not make a query
        RowsCase{"UPDATE t SET selected = 1", false}, RowsCase{"UPDATE t SET note = 'select'", false},
        RowsCase{"UPDATE \"select\" SET a = 1", false}, RowsCase{"INSERT INTO t SELECT * FROM s", false},
        RowsCase{"DELETE FROM t WHERE id IN (SELECT id FROM s)", false},
        RowsCase{"CREATE TABLE selection (a int)", false}, RowsCase{"CREATE VIEW v AS SELECT 1", false},
        // the statement a WITH list leads to decides
        RowsCase{"WITH x AS (SELECT 1 AS a) SELECT a FROM x", true},
        RowsCase{"WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 3) SELECT n FROM r", true},
        RowsCase{"WITH x AS (SELECT 1 AS a) INSERT INTO t SELECT a FROM x", false},
        RowsCase{"WITH x AS (DELETE FROM t RETURNING *) SELECT count(*) FROM x", true},
        // a RETURNING clause of the statement itself gives rows
        RowsCase{"INSERT INTO t (a) VALUES (1) RETURNING id", true}, RowsCase{"UPDATE t SET returning_rows = 1", false},
        RowsCase{"UPDATE t SET a = (SELECT b FROM s WHERE c = 'RETURNING')", false},
        RowsCase{"DELETE FROM t RETURNING *", true}));

// The text as typed and exactly what should reach the server.
struct OracleCase {
    const char* typed;
    const char* sent;
};

class OracleStatementEnds : public ::testing::TestWithParam<OracleCase> {};

TEST_P(OracleStatementEnds, GoOnlyOutsideLiteralsAndComments) {
    EXPECT_EQ(sqltext::WithoutOracleStatementEnds(GetParam().typed), GetParam().sent);
}

// A semicolon is removed only outside literals, q-quotes, double-quoted names and comments, and
// the space around it stays: "dual ;  \n" becomes "dual   \n". An unclosed literal is left whole.
// PL/SQL blocks and CREATE PROCEDURE keep their semicolons, while CREATE TABLE loses its closing
// one.
INSTANTIATE_TEST_SUITE_P(
    Cases, OracleStatementEnds,
    ::testing::Values(OracleCase{"SELECT 1 FROM dual;", "SELECT 1 FROM dual"},
                      OracleCase{"SELECT 1 FROM dual ;  \n", "SELECT 1 FROM dual   \n"},
                      OracleCase{"UPDATE t SET a = 'x;y';", "UPDATE t SET a = 'x;y'"},
                      OracleCase{"UPDATE t SET a = 'it''s; fine';", "UPDATE t SET a = 'it''s; fine'"},
                      OracleCase{"UPDATE t SET a = q'[x;y]';", "UPDATE t SET a = q'[x;y]'"},
                      OracleCase{"UPDATE t SET a = nq'{x;y}';", "UPDATE t SET a = nq'{x;y}'"},
                      OracleCase{"SELECT \"a;b\" FROM t;", "SELECT \"a;b\" FROM t"},
                      OracleCase{"SELECT 1 FROM dual -- done;\n;", "SELECT 1 FROM dual -- done;\n"},
                      OracleCase{"SELECT 1 /* ; */ FROM dual;", "SELECT 1 /* ; */ FROM dual"},
                      OracleCase{"SELECT 'unclosed; FROM dual", "SELECT 'unclosed; FROM dual"},
                      // a PL/SQL block needs its semicolons
                      OracleCase{"BEGIN\n  DELETE FROM t;\nEND;", "BEGIN\n  DELETE FROM t;\nEND;"},
                      OracleCase{"declare n number; begin n := 1; end;", "declare n number; begin n := 1; end;"},
                      OracleCase{"CREATE OR REPLACE PROCEDURE p AS BEGIN NULL; END;",
                                 "CREATE OR REPLACE PROCEDURE p AS BEGIN NULL; END;"},
                      OracleCase{"CREATE TABLE t (a NUMBER);", "CREATE TABLE t (a NUMBER)"}));

}  // namespace
