/*
 * Small helpers that each open their own connection: one runs statements, one reads a query's
 * first row as strings, and one counts a table's rows through that first row.
 */
#include "BenchSql.h"

#include "QdDbConnectionInfo.h"
#include "QdQuery.h"
#include "data/Field.h"

void RunStatements(const BenchTarget& target, const std::vector<std::string>& statements) {
    TQdDbConnectionInfo info(true);
    DescribeTarget(info, target, deSqlDB);
    info.Open();
    // Statements run in order and are committed once, together, after the last one.
    for (const std::string& statement : statements) info.ExecuteDirect(statement);
    info.Commit();
    info.Close();
}

std::vector<std::string> FirstRow(const BenchTarget& target, const std::string& sql) {
    TQdDbConnectionInfo info(true);
    DescribeTarget(info, target, deSqlDB);
    std::vector<std::string> row;
    {
        TQdQuery query(info);
        query.Open(sql);
        if (!query.Eof())
            for (int i = 0; i < query.FieldCount(); ++i)
                row.push_back(query.Fields(i).IsNull() ? "NULL" : query.Fields(i).AsString());
        query.Close();
    }
    info.Commit();
    info.Close();
    return row;
}

int64_t CountRows(const BenchTarget& target, const std::string& table) {
    const std::vector<std::string> row =
        FirstRow(target, "SELECT COUNT(*) FROM " + QuoteIdentifier(target.kind, table));
    // An empty row counts as zero rows.
    return row.empty() ? 0 : std::stoll(row[0]);
}
