// Names and property lines as the engines pass them on.
#include <gtest/gtest.h>

#include "drivers/registry/DriverRegistry.h"
#include "engine/ConnectionProperties.h"

namespace {

using drivers::ServerKind;

// Each server kind's dialect supplies its quote characters, and a closing quote inside a name is
// doubled. PostgreSQL, Firebird and Oracle use double quotes, MySQL uses backticks, and SQLite and
// MS SQL use square brackets. With brackets only the closing one is doubled, so [a] becomes
// [[a]]].
TEST(SqlText, EachDriverQuotesNamesInItsServersWay) {
    struct {
        ServerKind kind;
        const char* name;
        const char* quoted;
    } cases[] = {
        {ServerKind::PostgreSql, "Order \"Id\"", "\"Order \"\"Id\"\"\""},
        {ServerKind::Firebird, "NAME", "\"NAME\""},
        {ServerKind::Oracle, "a\"", "\"a\"\"\""},
        {ServerKind::MySql, "we`ird", "`we``ird`"},
        {ServerKind::SQLite, "x]y", "[x]]y]"},
        {ServerKind::MsSql, "[a]", "[[a]]]"},
        {ServerKind::MsSql, "", "[]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(textscan::Quoted(c.name, drivers::DialectOf(c.kind).names), c.quoted) << c.name;
}

// Each line splits at its first '=', so later '=' signs stay in the value. The key is trimmed but
// the value keeps its leading space. Blank lines are dropped, and a line without '=' gives an
// empty value.
TEST(SqlText, PropertyLinesSplitAtTheFirstEquals) {
    TStringList lines;
    lines.SetText(
        "CreateNewDatabase=CREATE DATABASE '/data/a=b.fdb' USER 'SYSDBA' PASSWORD 'p=w''d' PAGE_SIZE 4096 DEFAULT "
        "CHARACTER SET UTF8\n"
        "\n"
        " timeout = 30\n"
        "flag\n");
    engine::PropertyList expected = {
        {"CreateNewDatabase",
         "CREATE DATABASE '/data/a=b.fdb' USER 'SYSDBA' PASSWORD 'p=w''d' PAGE_SIZE 4096 DEFAULT CHARACTER SET UTF8"},
        {"timeout", " 30"},
        {"flag", ""},
    };
    EXPECT_EQ(engine::ParsePropertyLines(lines), expected);
}

}  // namespace
