/*
 * Drives MariaDB through its C client directly for the bench, outside the product: one row at a
 * time through a prepared statement with autocommit on, or in bulk through LOAD DATA LOCAL INFILE
 * fed from memory. The client logs in when constructed and holds the connection until destroyed.
 * Both load paths take rows from CopyRowSource by index. The bulk path hands the library a
 * LineFeed through a set of callbacks, which turn rows into tab-separated lines on demand. Every
 * failure throws std::runtime_error carrying the client's own error text.
 */
#include <mysql.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "BulkRowText.h"
#include "CopyColumns.h"
#include "CopyRows.h"
#include "DirectClient.h"

namespace {

using Statement = std::unique_ptr<MYSQL_STMT, decltype(&mysql_stmt_close)>;

// Passed to CopyInsertSql as the placeholder writer; MariaDB uses a plain ? at every position, so
// the index is ignored.
std::string QuestionMarker(int) { return "?"; }

// Builds a MYSQL_TIME from either part or both. The struct is zeroed first, so a missing date or
// time reads as zeros. For example, a time of 12:30:05 with microsecond 250000 gives hour 12,
// minute 30, second 5 and second_part 250000. The given kind tells the server which parts count.
MYSQL_TIME ToMysqlTime(const TDate* date, const TTime* time, enum_mysql_timestamp_type kind) {
    MYSQL_TIME value;
    std::memset(&value, 0, sizeof value);
    if (date) {
        value.year = static_cast<unsigned>(date->year);
        value.month = static_cast<unsigned>(date->month);
        value.day = static_cast<unsigned>(date->day);
    }
    if (time) {
        value.hour = static_cast<unsigned>(time->hour);
        value.minute = static_cast<unsigned>(time->minute);
        value.second = static_cast<unsigned>(time->second);
        value.second_part = static_cast<unsigned long>(time->microsecond);
    }
    value.time_type = kind;
    return value;
}

// What LOAD DATA LOCAL INFILE reads: the rows' lines made as the server asks for more,
// so no file is written first.
struct LineFeed {
    CopyRowSource source;
    // Index of the next row to turn into a line; lines stop being made once it reaches rows.
    int64_t next = 0;
    int64_t rows = 0;
    // Holds the current batch of lines. The at field is how far into it the server has already
    // been given; at equal to pending.size() means the batch is used up.
    std::string pending;
    size_t at = 0;
};

// The file name from the statement is ignored. The LineFeed passed to
// mysql_set_local_infile_handler becomes the state that each later callback receives.
int FeedInit(void** state, const char*, void* feed) {
    *state = feed;
    return 0;
}

// Refills pending only when it is fully consumed, then copies as much as the server's buffer
// takes. Returning 0 tells the client the file has ended. That happens once every row is sent and
// the batch is empty, and at the first call when rows is 0.
int FeedRead(void* state, char* buffer, unsigned int length) {
    LineFeed& feed = *static_cast<LineFeed*>(state);
    if (feed.at == feed.pending.size()) {
        feed.pending.clear();
        feed.at = 0;
        // A batch can pass 64 KiB by up to one line, because the size is tested before each
        // append.
        while (feed.pending.size() < 64 * 1024 && feed.next < feed.rows)
            AppendBulkLine(feed.pending, feed.source.Row(feed.next++), BulkFormat::MariaDbLoadData);
    }
    // A line may be split across calls; the rest stays in pending for the next call.
    const size_t size = std::min<size_t>(length, feed.pending.size() - feed.at);
    std::memcpy(buffer, feed.pending.data() + feed.at, size);
    feed.at += size;
    return static_cast<int>(size);
}

// Nothing to release: the LineFeed lives on BulkLoad's stack.
void FeedEnd(void*) {}

// Writes a fixed message, cut to the given length, and returns a nonzero code when the client asks
// for the handler's error.
int FeedError(void*, char* message, unsigned int length) {
    std::snprintf(message, length, "the bench's row feed failed");
    return 1;
}

class MariaDbClient final : public DirectClient {
public:
    explicit MariaDbClient(const BenchTarget& target) {
        // conn_ is set by mysql_init in its member initializer before this body runs; a null there
        // means no handle could be made.
        if (!conn_) Fail("init");
        MYSQL* c = conn_.get();
        mysql_options(c, MYSQL_SET_CHARSET_NAME, "utf8mb4");
        // The bench's own bulk floor; the product's driver refuses LOCAL INFILE.
        const unsigned int localInfile = 1;
        // Set before mysql_real_connect, since BulkLoad's LOCAL load depends on it being enabled
        // for this connection.
        mysql_options(c, MYSQL_OPT_LOCAL_INFILE, &localInfile);
        if (!mysql_real_connect(c, target.host.c_str(), target.user.c_str(), target.password.c_str(),
                                target.database.c_str(), static_cast<unsigned>(target.port), nullptr, 0))
            Fail("connect");
        // With autocommit on, each executed insert is its own committed transaction, which
        // InsertEachCommitted relies on.
        if (mysql_autocommit(c, 1)) Fail("autocommit");
    }

    // Prepares the table's insert once, then for every row rebinds all 13 parameters and executes.
    // The bound scalars live outside the loop so their addresses stay fixed. String parameters
    // point straight into the row's strings, which must stay alive until execute returns.
    void InsertEachCommitted(const std::string& table, int64_t rows) override {
        Statement stmt(mysql_stmt_init(conn_.get()), &mysql_stmt_close);
        if (!stmt) Fail("statement");
        const std::string sql = CopyInsertSql(dtMySql, table, QuestionMarker);
        if (mysql_stmt_prepare(stmt.get(), sql.data(), sql.size())) FailStatement(stmt.get(), "prepare");

        constexpr int kParams = 13;
        MYSQL_BIND binds[kParams];
        // The binds point at these per-parameter lengths and null flags, so they must outlive each
        // execute.
        unsigned long lengths[kParams] = {};
        my_bool nulls[kParams] = {};
        int32_t id = 0, qty = 0;
        long long big = 0;
        double ratio = 0;
        MYSQL_TIME born{}, alarm{}, stamp{};
        signed char active = 0;
        // Binds a fixed-size value; its size follows from the type, so no length is set.
        auto scalar = [&](int i, enum_field_types type, void* buffer, bool present) {
            binds[i].buffer_type = type;
            binds[i].buffer = buffer;
            nulls[i] = !present;
            binds[i].is_null = &nulls[i];
        };
        // Binds text or bytes by pointer and length. A null pointer marks the parameter as SQL
        // NULL with a zero length.
        auto bytes = [&](int i, enum_field_types type, const std::string* value) {
            binds[i].buffer_type = type;
            binds[i].buffer = value ? const_cast<char*>(value->data()) : nullptr;
            binds[i].buffer_length = lengths[i] = value ? static_cast<unsigned long>(value->size()) : 0;
            binds[i].length = &lengths[i];
            nulls[i] = value == nullptr;
            binds[i].is_null = &nulls[i];
        };
        auto optional = [](const std::optional<std::string>& value) { return value ? &*value : nullptr; };
        CopyRowSource source;
        for (int64_t i = 0; i < rows; ++i) {
            const CopyRow& row = source.Row(i);
            // Clearing every bind for each row drops fields the lambdas do not set, such as
            // buffer_length and length for scalars, so nothing carries over from the previous row.
            std::memset(binds, 0, sizeof binds);
            id = row.id;
            // A missing qty still needs a buffer; 0 is written, but the null flag set below hides
            // it.
            qty = row.qty.value_or(0);
            big = row.big;
            ratio = row.ratio;
            born = ToMysqlTime(&row.born, nullptr, MYSQL_TIMESTAMP_DATE);
            alarm = ToMysqlTime(nullptr, &row.alarm, MYSQL_TIMESTAMP_TIME);
            // stamp is rebuilt only when present; when absent, its old contents stay but are bound
            // as NULL.
            if (row.stamp) stamp = ToMysqlTime(&row.stamp->date, &row.stamp->time, MYSQL_TIMESTAMP_DATETIME);
            active = row.active ? 1 : 0;
            // Positions 0 to 12 bind to the placeholders in order, so they must follow the column
            // order CopyInsertSql writes.
            scalar(0, MYSQL_TYPE_LONG, &id, true);
            scalar(1, MYSQL_TYPE_LONG, &qty, row.qty.has_value());
            scalar(2, MYSQL_TYPE_LONGLONG, &big, true);
            // Decimals go as their text, typed NEWDECIMAL, so the server parses the exact digits.
            bytes(3, MYSQL_TYPE_NEWDECIMAL, &row.price);
            bytes(4, MYSQL_TYPE_NEWDECIMAL, optional(row.fine));
            scalar(5, MYSQL_TYPE_DOUBLE, &ratio, true);
            bytes(6, MYSQL_TYPE_STRING, optional(row.name));
            bytes(7, MYSQL_TYPE_STRING, optional(row.notes));
            bytes(8, MYSQL_TYPE_BLOB, optional(row.data));
            scalar(9, MYSQL_TYPE_DATE, &born, true);
            scalar(10, MYSQL_TYPE_TIME, &alarm, true);
            scalar(11, MYSQL_TYPE_DATETIME, &stamp, row.stamp.has_value());
            scalar(12, MYSQL_TYPE_TINY, &active, true);
            // Binding again for each row is needed because the string pointers change with the
            // row.
            if (mysql_stmt_bind_param(stmt.get(), binds)) FailStatement(stmt.get(), "bind");
            if (mysql_stmt_execute(stmt.get())) FailStatement(stmt.get(), "insert");
        }
    }

    // Streams every row to the server through LineFeed without writing a file, then checks that
    // the load was complete. The data column is read into the user variable @data and stored as
    // UNHEX(@data), so each line must carry that field as hex text.
    void BulkLoad(const std::string& table, int64_t rows) override {
        MYSQL* c = conn_.get();
        LineFeed feed;
        feed.rows = rows;
        mysql_set_local_infile_handler(c, FeedInit, FeedRead, FeedEnd, FeedError, &feed);
        std::string columns;
        for (const std::string& name : CopyColumnNames())
            columns += (columns.empty() ? "" : ", ") + (name == "data" ? "@data" : QuoteIdentifier(dtMySql, name));
        const std::string sql = "LOAD DATA LOCAL INFILE 'copy-rows' INTO TABLE " + QuoteIdentifier(dtMySql, table) +
                                " CHARACTER SET utf8mb4 FIELDS TERMINATED BY '\\t' ESCAPED BY '\\\\'"
                                " LINES TERMINATED BY '\\n' (" +
                                columns + ") SET " + QuoteIdentifier(dtMySql, "data") + " = UNHEX(@data)";
        const int failed = mysql_query(c, sql.c_str());
        // The handlers point at the local feed, so the defaults are restored before it goes out of
        // scope, whether or not the query failed.
        mysql_set_local_infile_default(c);
        if (failed) Fail("LOAD DATA");
        // LOCAL turns refused values into warnings and goes on; a clean load has none.
        if (mysql_warning_count(c) > 0) Fail("LOAD DATA", "the server warned: " + FirstWarning());
        // A count short of rows means some lines were skipped without an error.
        if (static_cast<int64_t>(mysql_affected_rows(c)) != rows) Fail("LOAD DATA", "not every row was loaded");
    }

private:
    // Uses the connection's last error text.
    [[noreturn]] void Fail(const char* what) const { Fail(what, mysql_error(conn_.get())); }
    [[noreturn]] static void Fail(const char* what, const std::string& message) {
        throw std::runtime_error(std::string("MariaDB ") + what + ": " + message);
    }
    // Statement errors are kept on the statement, not the connection, hence a separate reader.
    [[noreturn]] static void FailStatement(MYSQL_STMT* stmt, const char* what) { Fail(what, mysql_stmt_error(stmt)); }

    // Returns the Message column, the third, of the first warning. It returns the query's own
    // error if SHOW WARNINGS fails, or a placeholder when no row comes back.
    std::string FirstWarning() const {
        if (mysql_query(conn_.get(), "SHOW WARNINGS LIMIT 1")) return mysql_error(conn_.get());
        std::unique_ptr<MYSQL_RES, decltype(&mysql_free_result)> result(mysql_store_result(conn_.get()),
                                                                        &mysql_free_result);
        MYSQL_ROW row = result ? mysql_fetch_row(result.get()) : nullptr;
        return row && row[2] ? row[2] : "(none listed)";
    }

    // mysql_init with a null argument makes the library allocate the handle; mysql_close frees it
    // on destruction.
    std::unique_ptr<MYSQL, decltype(&mysql_close)> conn_{mysql_init(nullptr), &mysql_close};
};

}  // namespace

// The constructor throws on any failure, so a returned client is already connected.
std::unique_ptr<DirectClient> ConnectDirectMariaDb(const BenchTarget& target) {
    return std::make_unique<MariaDbClient>(target);
}
