// A copy with decimals through the program's start-up under a comma-decimal locale:
// adopting the user's locale must not change how the library reads and writes numbers.
#include <gtest/gtest.h>

#include <langinfo.h>
#include <locale.h>
#include <QApplication>
#include <clocale>

#include "ImportRun.h"
#include "ServerDescriptions.h"
#include "SqliteTestDatabase.h"
#include "Startup.h"

namespace {

// The environment's own numeric convention, as the application object would adopt it.
std::string EnvironmentDecimalPoint() {
    // Builds a locale with only the numeric category, taken from the environment (""). A null
    // result becomes a marker text so the assertion message shows it.
    const locale_t environment = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    if (environment == static_cast<locale_t>(nullptr)) return "(no such locale)";
    // The string is copied before freelocale, because the text nl_langinfo_l returns belongs to
    // that locale.
    std::string point = nl_langinfo_l(RADIXCHAR, environment);
    freelocale(environment);
    return point;
}

TEST(CommaDecimalLocale, ACopyStartedByTheProgramKeepsItsDecimals) {
    ASSERT_EQ(EnvironmentDecimalPoint(), ",") << "the test runs under a comma-decimal locale (LC_ALL)";
    // Static, because QApplication keeps references to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "app_locale_test";
    static char* argv[] = {name, nullptr};
    const std::unique_ptr<QApplication> application = StartApplication(argc, argv);
    // Even with the environment using ',', the C library must still use '.' once start-up is done.
    EXPECT_STREQ(std::localeconv()->decimal_point, ".");

    const testsupport::SqliteTestDatabase source("source.db");
    // Fractional values in a REAL column and a NUMERIC(12,4) column, positive and negative, so a
    // wrong decimal separator would change the values or reject the rows.
    source.Run({"CREATE TABLE measures (id INTEGER PRIMARY KEY, reading REAL, amount NUMERIC(12,4))",
                "INSERT INTO measures VALUES (1, 1234.5678, 0.25), (2, -0.5, 98765.4321)"});
    const std::string database = testsupport::NewPostgreSqlDatabase("locale");
    testsupport::RunOnServer(dtPostgreSql, testsupport::PostgreSql(), database,
                             {"CREATE TABLE measures (id INTEGER PRIMARY KEY, reading DOUBLE PRECISION, "
                              "amount NUMERIC(12,4))"});
    const auto from = source.Describe();
    const auto to = testsupport::DescribeServer(dtPostgreSql, testsupport::PostgreSql(), database);
    importtest::ImportRun run(*from, "measures", *to, "measures");
    run.MapSame({"id", "reading", "amount"});
    run.Importer().Execute(true);
    EXPECT_TRUE(run.ErrorRows().empty());

    const auto rows =
        importtest::ReadRows(testsupport::DescribeServer(dtPostgreSql, testsupport::PostgreSql(), database),
                             "SELECT id, reading::text, amount::text FROM measures ORDER BY id");
    EXPECT_EQ(rows, (std::vector<std::string>{"1|1234.5678|0.2500", "2|-0.5|98765.4321"}));
}

}  // namespace
