/*
 * Times inserting rows one at a time through a TQdQuery that is opened on a one-row SELECT of the
 * table. It records the loop's timing, how many records the query still holds, and how much
 * resident memory grew while the query stayed open. The query is closed only after every
 * measurement is taken.
 */
#include "QueryLoop.h"

#include "BenchRows.h"
#include "ProcessUsage.h"
#include "QdDbConnectionInfo.h"
#include "QdQuery.h"
#include "data/Field.h"

QueryLoopResult RunQueryLoop(const BenchTarget& target, TQdDatabaseEngineType engine, const std::string& table,
                             int64_t rows) {
    QueryLoopResult result;
    // Freed memory is handed back before the baseline is read, so growth from earlier work is not
    // counted against this loop.
    ReturnFreedMemory();
    const int64_t residentBefore = ResidentBytes();

    TQdDbConnectionInfo info(true);
    DescribeTarget(info, target, engine);
    info.Open();
    {
        // The query lives in its own scope so that it is destroyed before the connection is
        // closed.
        TQdQuery query(info);
        // Opening on a SELECT limited to one row gives the query its fields for Insert without
        // fetching the table.
        query.Open(GetLimitedSelect(target.kind, info.Schema(), table, 1));

        const std::vector<std::string>& columns = BenchColumnNames();
        BenchRowSource source;
        const Stopwatch stopwatch;
        // Field positions 0 to 9 must follow the order of BenchColumnNames, and each must match
        // the BenchRow member set into it.
        for (int64_t i = 0; i < rows; ++i) {
            const BenchRow& row = source.Row(i);
            query.Insert();
            query.FieldByName(columns[0]).SetValue(TVariant(row.id));
            query.FieldByName(columns[1]).SetValue(TVariant(row.bigValue));
            query.FieldByName(columns[2]).SetValue(TVariant(TDecimal{row.amountText}));
            query.FieldByName(columns[3]).SetValue(TVariant(row.ratio));
            query.FieldByName(columns[4]).SetValue(TVariant(row.name));
            query.FieldByName(columns[5]).SetValue(TVariant(row.notes));
            query.FieldByName(columns[6]).SetValue(TVariant(TBytes{row.payload}));
            query.FieldByName(columns[7]).SetValue(TVariant(row.bornOn));
            query.FieldByName(columns[8]).SetValue(TVariant(row.changedAt));
            query.FieldByName(columns[9]).SetValue(TVariant(row.active));
            query.Post();
        }
        // Timing stops before Close, so closing the query is not part of the measured loop.
        result.timing = stopwatch.Elapsed();
        result.heldRecords = query.RecordCount();
        // Growth is read while the query is still open, so the records it holds are included.
        result.residentGrowth = ResidentBytes() - residentBefore;
        query.Close();
    }
    info.Close();
    return result;
}
