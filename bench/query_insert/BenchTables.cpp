#include "BenchTables.h"

#include "QdDbConnectionInfo.h"
#include "QdQuery.h"
#include "data/Field.h"

namespace {

// id, big_value, amount, ratio, name, notes, payload, born_on, changed_at, active
std::string ColumnsDdl(TQdDatabaseType kind) {
    const std::string numbers =
        "id INTEGER NOT NULL PRIMARY KEY, big_value BIGINT, amount DECIMAL(15,2), ratio DOUBLE PRECISION, "
        "name VARCHAR(100), ";
    switch (kind) {
    case dtPostgreSql:
        return numbers + "notes TEXT, payload BYTEA, born_on DATE, changed_at TIMESTAMP(6), active BOOLEAN";
    case dtMySql:
        return numbers + "notes TEXT, payload BLOB, born_on DATE, changed_at DATETIME(6), active BOOLEAN";
    case dtFirebirdd:
        return numbers +
               "notes BLOB SUB_TYPE TEXT, payload BLOB SUB_TYPE BINARY, born_on DATE, changed_at TIMESTAMP, "
               "active BOOLEAN";
    default:
        return numbers + "notes TEXT, payload BLOB, born_on DATE, changed_at TIMESTAMP, active BOOLEAN";
    }
}

}  // namespace

void DescribeTarget(TQdDbConnectionInfo& info, const BenchTarget& target, TQdDatabaseEngineType engine) {
    info.SetDbType(target.kind);
    info.SetDbEngineType(engine);
    info.SetServer(target.host);
    if (target.port > 0) info.SetPort(target.port);
    info.SetUsername(target.user);
    info.SetPassword(target.password);
    info.SetDatabase(target.database);
}

void CreateBenchTable(const BenchTarget& target, const std::string& table) {
    TQdDbConnectionInfo info(true);
    DescribeTarget(info, target, deSqlDB);
    info.Open();
    info.ExecuteDirect("CREATE TABLE " + QuoteIdentifier(target.kind, table) + " (" + ColumnsDdl(target.kind) + ")");
    info.Commit();
    info.Close();
}

int64_t CountRows(const BenchTarget& target, const std::string& table) {
    TQdDbConnectionInfo info(true);
    DescribeTarget(info, target, deSqlDB);
    int64_t count = 0;
    {
        TQdQuery query(info);
        query.Open("SELECT COUNT(*) FROM " + QuoteIdentifier(target.kind, table));
        count = query.Fields(0).AsLargeInt();
        query.Close();
    }
    info.Commit();
    info.Close();
    return count;
}
