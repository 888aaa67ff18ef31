/*
 * Drives SQLite through its C API directly for the bench, binding every row of CopyRowSource to
 * one prepared INSERT. InsertEachCommitted runs the statements in autocommit, so each row is its
 * own transaction. BulkLoad wraps the same loop in one BEGIN and COMMIT. Errors throw
 * std::runtime_error with SQLite's message.
 */
#include <sqlite3.h>

#include <stdexcept>

#include "CopyColumns.h"
#include "CopyRows.h"
#include "DirectClient.h"

namespace {

using Statement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

// SQLite numbers ? placeholders by position, so the index is ignored.
std::string QuestionMarker(int) { return "?"; }

class SqliteClient final : public DirectClient {
public:
    explicit SqliteClient(const BenchTarget& target) {
        sqlite3* raw = nullptr;
        // Without SQLITE_OPEN_CREATE, the database file must already exist.
        const int opened = sqlite3_open_v2(target.database.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
        // The handle is kept even when opening fails, so Check can read its message and the
        // destructor closes it.
        db_.reset(raw);
        Check(opened, "open");
        // Waits up to 5000 ms on a locked database before a statement reports busy.
        sqlite3_busy_timeout(raw, 5000);
    }

    void InsertEachCommitted(const std::string& table, int64_t rows) override { InsertRows(table, rows); }

    void BulkLoad(const std::string& table, int64_t rows) override {
        Check(sqlite3_exec(db_.get(), "BEGIN", nullptr, nullptr, nullptr), "BEGIN");
        InsertRows(table, rows);
        Check(sqlite3_exec(db_.get(), "COMMIT", nullptr, nullptr, nullptr), "COMMIT");
    }

private:
    // Prepares once, then for each row binds all 13 parameters (indexes start at 1), steps and
    // resets. Every index is bound again before the next step, so no value from the previous row
    // is reused.
    void InsertRows(const std::string& table, int64_t rows) {
        sqlite3_stmt* prepared = nullptr;
        Check(sqlite3_prepare_v2(db_.get(), CopyInsertSql(dtSQLite, table, QuestionMarker).c_str(), -1, &prepared,
                                 nullptr),
              "prepare");
        const Statement stmt(prepared, &sqlite3_finalize);
        auto text = [&](int i, const std::string& value) {
            // SQLITE_STATIC means SQLite does not copy the text. The row's strings must live until
            // the step, and they do, since each row is bound and stepped before the next is
            // fetched.
            sqlite3_bind_text64(prepared, i, value.data(), value.size(), SQLITE_STATIC, SQLITE_UTF8);
        };
        auto optionalText = [&](int i, const std::optional<std::string>& value) {
            value ? text(i, *value) : void(sqlite3_bind_null(prepared, i));
        };
        CopyRowSource source;
        for (int64_t i = 0; i < rows; ++i) {
            const CopyRow& row = source.Row(i);
            sqlite3_bind_int64(prepared, 1, row.id);
            row.qty ? void(sqlite3_bind_int64(prepared, 2, *row.qty)) : void(sqlite3_bind_null(prepared, 2));
            sqlite3_bind_int64(prepared, 3, row.big);
            text(4, row.price);
            optionalText(5, row.fine);
            sqlite3_bind_double(prepared, 6, row.ratio);
            optionalText(7, row.name);
            optionalText(8, row.notes);
            if (row.data)
                sqlite3_bind_blob64(prepared, 9, row.data->data(), row.data->size(), SQLITE_STATIC);
            else
                sqlite3_bind_null(prepared, 9);
            text(10, row.bornText);
            text(11, row.alarmText);
            row.stamp ? text(12, row.stampText) : void(sqlite3_bind_null(prepared, 12));
            sqlite3_bind_int64(prepared, 13, row.active ? 1 : 0);
            // An insert's step returns SQLITE_DONE, which Check accepts alongside SQLITE_OK.
            Check(sqlite3_step(prepared), "insert");
            sqlite3_reset(prepared);
        }
    }

    // With no handle, it falls back to the generic text for the code.
    void Check(int rc, const char* what) const {
        if (rc != SQLITE_OK && rc != SQLITE_DONE)
            throw std::runtime_error(std::string("SQLite ") + what + ": " +
                                     (db_ ? sqlite3_errmsg(db_.get()) : sqlite3_errstr(rc)));
    }

    std::unique_ptr<sqlite3, decltype(&sqlite3_close_v2)> db_{nullptr, &sqlite3_close_v2};
};

}  // namespace

std::unique_ptr<DirectClient> ConnectDirectSqlite(const BenchTarget& target) {
    return std::make_unique<SqliteClient>(target);
}
