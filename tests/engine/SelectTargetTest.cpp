/*
 * Checks SingleTableOfSelect, which finds the one table a SELECT reads from. It returns the name
 * exactly as written, keeping its quotes, brackets, backticks and schema prefix. It returns an
 * empty string whenever the statement has no single such table.
 */
#include <gtest/gtest.h>

#include "engine/SelectTarget.h"

namespace {

// A closing quote character inside a quoted name is doubled. Comments, line breaks, subqueries,
// EXTRACT(... FROM ...) and a FROM inside a string literal must not be taken for the outer FROM.
TEST(SelectTarget, FindsTheOneTableWrittenAsInTheStatement) {
    struct {
        const char* sql;
        const char* target;
    } cases[] = {
        {"SELECT * FROM Customers LIMIT 1", "Customers"},
        {"SELECT FIRST 1 * FROM \"ORDERS\"", "\"ORDERS\""},
        {"SELECT TOP 1 * FROM [dbo].[Order Lines]", "[dbo].[Order Lines]"},
        {"SELECT * FROM \"scott\".\"EMP\" WHERE ROWNUM <= 1", "\"scott\".\"EMP\""},
        {"SELECT * FROM `shop`.`a``b` LIMIT 1", "`shop`.`a``b`"},
        {"SELECT * FROM [we]]ird].[t]]x] LIMIT 1", "[we]]ird].[t]]x]"},
        {"select \"a\" from public.\"My \"\"Table\"\"\" limit 1;", "public.\"My \"\"Table\"\"\""},
        {"SELECT TOP 1 [Name] FROM [].[t]", "[].[t]"},
        {"  -- probe\nSELECT /* all */ * FROM t\r\n", "t"},
        {"SELECT a, (SELECT max(b) FROM u) FROM t WHERE x IN (SELECT y FROM v)", "t"},
        {"SELECT EXTRACT(YEAR FROM d) FROM t", "t"},
        {"SELECT 'FROM x' FROM t", "t"},
        // Not one table: no inserts.
        {"SELECT * FROM a, b", ""},
        {"SELECT * FROM a JOIN b ON a.id = b.id", ""},
        {"SELECT * FROM a UNION SELECT * FROM b", ""},
        {"SELECT * FROM (SELECT 1) x", ""},
        {"SELECT * FROM db.dbo.t", ""},
        {"SELECT 1", ""},
        {"SELECT * FROM t; DELETE FROM t", ""},
        {"UPDATE t SET a = 1", ""},
        {"", ""},
    };
    // An empty result covers joins, comma lists, unions, derived tables, three-part names, a
    // second statement, non-SELECT text and empty input. The SQL is streamed into each failure
    // message so the failing case can be identified.
    for (const auto& c : cases) EXPECT_EQ(engine::SingleTableOfSelect(c.sql), c.target) << c.sql;
}

}  // namespace
