/*
 * Reads durability settings and table sizes from the servers for the bench report, each by a query
 * or, for SQLite, by the file's size. Both functions catch any exception and turn it into text in
 * their result, so a report never stops on an unreadable setting.
 */
#include "ServerFacts.h"

#include <filesystem>
#include <stdexcept>
#include <vector>

#include "BenchSql.h"

namespace {

// Pairs names with values by position, and a missing value shows as ?. For example, names a and b
// with the values {"1"} give "a=1 b=?".
std::string Named(const std::vector<std::string>& names, const std::vector<std::string>& values) {
    std::string text;
    for (size_t i = 0; i < names.size(); ++i)
        text += (i ? " " : "") + names[i] + "=" + (i < values.size() ? values[i] : "?");
    return text;
}

std::string Literal(const std::string& text) { return "'" + text + "'"; }  // plain bench names only

}  // namespace

// Each server kind has its own query; kinds not listed give ?.
std::string DurabilitySettings(const BenchTarget& target) {
    try {
        switch (target.kind) {
            case dtPostgreSql:
                return Named({"fsync", "synchronous_commit", "full_page_writes"},
                             FirstRow(target, "SELECT current_setting('fsync'), current_setting('synchronous_commit'), "
                                              "current_setting('full_page_writes')"));
            case dtMySql:
                return Named({"innodb_flush_log_at_trx_commit", "innodb_doublewrite", "innodb_flush_method", "log_bin",
                              "local_infile"},
                             FirstRow(target, "SELECT @@innodb_flush_log_at_trx_commit, @@innodb_doublewrite, "
                                              "@@innodb_flush_method, @@log_bin, @@local_infile"));
            case dtFirebirdd:
                return Named({"forced_writes"}, FirstRow(target, "SELECT MON$FORCED_WRITES FROM MON$DATABASE"));
            case dtSQLite:
                return Named({"journal_mode"}, FirstRow(target, "PRAGMA journal_mode")) + " " +
                       Named({"synchronous"}, FirstRow(target, "PRAGMA synchronous")) + " (0 off, 1 normal, 2 full)";
            default: return "?";
        }
    } catch (const std::exception& error) {
        return std::string("(not readable: ") + error.what() + ")";
    }
}

// Leaves bytes at -1 and how empty for kinds not handled. On any error, bytes is -1 and how
// carries the reason.
TableSize ServerTableSize(const BenchTarget& target, const std::string& table) {
    TableSize size;
    try {
        switch (target.kind) {
            case dtPostgreSql:
                size.how = "pg_total_relation_size";
                // The quoted identifier is passed as a string literal, so the cast to a table name
                // keeps its exact case. at(0) throws on an empty row and stoll on text that is not
                // a number; both end in the catch below.
                size.bytes = std::stoll(FirstRow(target, "SELECT pg_total_relation_size(" +
                                                             Literal(QuoteIdentifier(dtPostgreSql, table)) + ")")
                                            .at(0));
                break;
            case dtMySql:
                // The statistics are estimates until the table has been analysed.
                FirstRow(target, "ANALYZE TABLE " + QuoteIdentifier(dtMySql, table));
                size.how = "information_schema data_length + index_length";
                // The sum of the table's data and index bytes, as information_schema reports them
                // for the current database.
                size.bytes =
                    std::stoll(FirstRow(target, "SELECT data_length + index_length FROM information_schema.tables "
                                                "WHERE table_schema = DATABASE() AND table_name = " +
                                                    Literal(table))
                                   .at(0));
                break;
            case dtSQLite:
                size.how = "database file";
                // Counts the whole file, with every table and index in it.
                size.bytes = static_cast<int64_t>(std::filesystem::file_size(target.database));
                break;
            default: break;
        }
    } catch (const std::exception& error) {
        size.bytes = -1;
        size.how = std::string("not readable: ") + error.what();
    }
    return size;
}
