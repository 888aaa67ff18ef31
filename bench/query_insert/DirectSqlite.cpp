/*
 * Times a SQLite insert loop on an existing database file. It opens the file read-write with a
 * busy timeout and prepares the INSERT once. For each row it binds all ten parameters without
 * copying, steps, then resets the statement and clears its bindings. In TransactionPerRow mode it
 * wraps each row in BEGIN and COMMIT.
 */
#include <sqlite3.h>

#include <memory>
#include <stdexcept>

#include "BenchRows.h"
#include "DirectLoops.h"
#include "Stopwatch.h"

namespace {

using Database = std::unique_ptr<sqlite3, decltype(&sqlite3_close_v2)>;
using Statement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

// SQLITE_DONE is accepted because sqlite3_step returns it for a completed insert.
void Check(sqlite3* db, int rc, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE)
        throw std::runtime_error(std::string("SQLite ") + what + ": " + sqlite3_errmsg(db));
}

std::string QuestionMarker(int) { return "?"; }

}  // namespace

LoopTiming RunDirectSqlite(const BenchTarget& target, const std::string& table, int64_t rows, DirectCommit mode) {
    sqlite3* raw = nullptr;
    // There is no create flag, so the file must already exist, made by CreateBenchTable.
    const int opened = sqlite3_open_v2(target.database.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    Database db(raw, &sqlite3_close_v2);
    // sqlite3_open_v2 may return a handle even on failure. Database takes it first, so it is
    // closed when Check throws.
    Check(raw, opened, "open");
    // A locked database is retried for up to 5000 ms before the step fails.
    sqlite3_busy_timeout(raw, 5000);

    BenchRowSource source;
    const Stopwatch stopwatch;
    sqlite3_stmt* prepared = nullptr;
    Check(raw, sqlite3_prepare_v2(raw, DirectInsertSql(table, QuestionMarker).c_str(), -1, &prepared, nullptr),
          "prepare");
    Statement stmt(prepared, &sqlite3_finalize);

    // SQLITE_STATIC means SQLite reads these bytes in place. The strings change only after the
    // reset and clear_bindings below, so they stay valid until the step.
    std::string bornOn, changedAt;
    for (int64_t i = 0; i < rows; ++i) {
        const BenchRow& row = source.Row(i);
        bornOn = FormatIsoDate(row.bornOn);
        changedAt = FormatIsoDateTime(row.changedAt);
        sqlite3_bind_int64(prepared, 1, row.id);
        sqlite3_bind_int64(prepared, 2, row.bigValue);
        sqlite3_bind_text64(prepared, 3, row.amountText.data(), row.amountText.size(), SQLITE_STATIC, SQLITE_UTF8);
        sqlite3_bind_double(prepared, 4, row.ratio);
        sqlite3_bind_text64(prepared, 5, row.name.data(), row.name.size(), SQLITE_STATIC, SQLITE_UTF8);
        sqlite3_bind_text64(prepared, 6, row.notes.data(), row.notes.size(), SQLITE_STATIC, SQLITE_UTF8);
        sqlite3_bind_blob64(prepared, 7, row.payload.data(), row.payload.size(), SQLITE_STATIC);
        sqlite3_bind_text64(prepared, 8, bornOn.data(), bornOn.size(), SQLITE_STATIC, SQLITE_UTF8);
        sqlite3_bind_text64(prepared, 9, changedAt.data(), changedAt.size(), SQLITE_STATIC, SQLITE_UTF8);
        sqlite3_bind_int64(prepared, 10, row.active ? 1 : 0);

        if (mode == DirectCommit::TransactionPerRow)
            Check(raw, sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr), "BEGIN");
        Check(raw, sqlite3_step(prepared), "insert");
        // Resetting readies the statement for its next step. Clearing drops the pointers into this
        // row's strings before they are reassigned.
        sqlite3_reset(prepared);
        sqlite3_clear_bindings(prepared);
        if (mode == DirectCommit::TransactionPerRow)
            Check(raw, sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr), "COMMIT");
    }
    return stopwatch.Elapsed();
}
