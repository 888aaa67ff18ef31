/*
 * Times a MariaDB insert loop on the C client. It connects with utf8mb4, sets auto-commit to match
 * the mode, and prepares the INSERT once. For each row it rebinds all ten parameters from the pool
 * row and executes, calling mysql_commit only in TransactionPerRow mode. The connection and
 * statement are closed by their unique_ptr deleters, and every failure throws through Fail.
 */
#include <mysql.h>

#include <cstring>
#include <memory>
#include <stdexcept>

#include "BenchRows.h"
#include "DirectLoops.h"
#include "Stopwatch.h"

namespace {

using Connection = std::unique_ptr<MYSQL, decltype(&mysql_close)>;
using Statement = std::unique_ptr<MYSQL_STMT, decltype(&mysql_stmt_close)>;

// Marked noreturn, so a failing check never falls through to the next call.
[[noreturn]] void Fail(const char* what, const char* message) {
    throw std::runtime_error(std::string("MariaDB ") + what + ": " + message);
}

std::string QuestionMarker(int) { return "?"; }

MYSQL_TIME ToMysqlTime(const TDate& date, const TTime* time, enum_mysql_timestamp_type kind) {
    MYSQL_TIME value;
    // Zeroing clears the fields not set below, such as the sign and, for a DATE, the whole time
    // part.
    std::memset(&value, 0, sizeof value);
    value.year = static_cast<unsigned>(date.year);
    value.month = static_cast<unsigned>(date.month);
    value.day = static_cast<unsigned>(date.day);
    if (time) {
        value.hour = static_cast<unsigned>(time->hour);
        value.minute = static_cast<unsigned>(time->minute);
        value.second = static_cast<unsigned>(time->second);
        value.second_part = static_cast<unsigned long>(time->microsecond);
    }
    value.time_type = kind;
    return value;
}

}  // namespace

LoopTiming RunDirectMariaDb(const BenchTarget& target, const std::string& table, int64_t rows, DirectCommit mode) {
    Connection conn(mysql_init(nullptr), &mysql_close);
    if (!conn) Fail("init", "out of memory");
    MYSQL* c = conn.get();
    // The character set must be set before connecting to take effect for the session.
    mysql_options(c, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    if (!mysql_real_connect(c, target.host.c_str(), target.user.c_str(), target.password.c_str(),
                            target.database.c_str(), static_cast<unsigned>(target.port), nullptr, 0))
        Fail("connect", mysql_error(c));
    // Auto-commit is off in TransactionPerRow mode. The server then opens a transaction on the
    // insert, and mysql_commit ends it.
    if (mysql_autocommit(c, mode == DirectCommit::AutoCommit)) Fail("autocommit", mysql_error(c));

    BenchRowSource source;
    const Stopwatch stopwatch;
    Statement stmt(mysql_stmt_init(c), &mysql_stmt_close);
    if (!stmt) Fail("statement", mysql_error(c));
    const std::string sql = DirectInsertSql(table, QuestionMarker);
    if (mysql_stmt_prepare(stmt.get(), sql.data(), sql.size())) Fail("prepare", mysql_stmt_error(stmt.get()));

    constexpr int kParams = 10;
    // The binds point at these locals, so they are declared outside the loop and stay alive until
    // each execute.
    MYSQL_BIND binds[kParams];
    unsigned long lengths[kParams] = {};
    int32_t id = 0;
    long long big = 0;
    double ratio = 0;
    MYSQL_TIME bornOn, changedAt;
    signed char active = 0;
    auto bindScalar = [&](int i, enum_field_types type, void* buffer) {
        binds[i].buffer_type = type;
        binds[i].buffer = buffer;
    };
    auto bindBytes = [&](int i, enum_field_types type, const std::string& bytes) {
        binds[i].buffer_type = type;
        binds[i].buffer = const_cast<char*>(bytes.data());
        // Variable-length parameters need a length pointer. Both buffer_length and the pointed-to
        // length are set to the byte count.
        binds[i].buffer_length = lengths[i] = static_cast<unsigned long>(bytes.size());
        binds[i].length = &lengths[i];
    };
    for (int64_t i = 0; i < rows; ++i) {
        const BenchRow& row = source.Row(i);
        // Clearing each row removes the previous lengths and flags, so scalar binds carry no stale
        // length.
        std::memset(binds, 0, sizeof binds);
        id = row.id;
        big = row.bigValue;
        ratio = row.ratio;
        bornOn = ToMysqlTime(row.bornOn, nullptr, MYSQL_TIMESTAMP_DATE);
        changedAt = ToMysqlTime(row.changedAt.date, &row.changedAt.time, MYSQL_TIMESTAMP_DATETIME);
        active = row.active ? 1 : 0;
        bindScalar(0, MYSQL_TYPE_LONG, &id);
        bindScalar(1, MYSQL_TYPE_LONGLONG, &big);
        // The decimal is sent as its text form, for example "-1234567.89".
        bindBytes(2, MYSQL_TYPE_NEWDECIMAL, row.amountText);
        bindScalar(3, MYSQL_TYPE_DOUBLE, &ratio);
        bindBytes(4, MYSQL_TYPE_STRING, row.name);
        bindBytes(5, MYSQL_TYPE_STRING, row.notes);
        bindBytes(6, MYSQL_TYPE_BLOB, row.payload);
        bindScalar(7, MYSQL_TYPE_DATE, &bornOn);
        bindScalar(8, MYSQL_TYPE_DATETIME, &changedAt);
        bindScalar(9, MYSQL_TYPE_TINY, &active);

        // Rebinding happens for every row because the text and blob binds point into the current
        // pool row, which changes from row to row.
        if (mysql_stmt_bind_param(stmt.get(), binds)) Fail("bind", mysql_stmt_error(stmt.get()));
        if (mysql_stmt_execute(stmt.get())) Fail("insert", mysql_stmt_error(stmt.get()));
        if (mode == DirectCommit::TransactionPerRow && mysql_commit(c)) Fail("commit", mysql_error(c));
    }
    return stopwatch.Elapsed();
}
