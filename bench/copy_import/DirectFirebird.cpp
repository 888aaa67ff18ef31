/*
 * Loads rows into Firebird through the ISC C API. The constructor attaches with a parameter buffer
 * carrying user, password and the UTF8 character set. Both loading paths run InsertRows, which
 * starts a transaction, prepares the INSERT and fills a Parameters descriptor from CopyRowSource
 * for each row. InsertEachCommitted commits after every row and starts the next transaction lazily
 * at the top of the loop, while BulkLoad keeps one transaction open and commits once. The
 * destructor drops the statement, rolls back any open transaction and detaches, ignoring errors.
 */
#include <ibase.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <vector>

#include "CopyColumns.h"
#include "CopyRows.h"
#include "DirectClient.h"

namespace {

struct Status {
    ISC_STATUS_ARRAY vector = {};
};

void Check(const Status& status, const char* what) {
    // An error vector starts with 1 and a nonzero code; anything else counts as success.
    // fb_interpret then advances the cursor one message at a time.
    if (status.vector[0] != 1 || status.vector[1] == 0) return;
    std::string message = std::string("Firebird ") + what + ":";
    const ISC_STATUS* cursor = status.vector;
    char buffer[512];
    while (fb_interpret(buffer, sizeof buffer, &cursor) > 0) message += std::string(" ") + buffer;
    throw std::runtime_error(message);
}

// Read-committed with record versions and wait, so a write waits on a lock conflict instead of
// failing at once.
const char kTpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_wait};

// Ignores the column index: every placeholder is a plain ?.
std::string QuestionMarker(int) { return "?"; }

// The tm fields are offset, e.g. 1975-03-10 gives tm_year 75 and tm_mon 2. Callers pass an empty
// date or time for the half the encoder does not read.
std::tm CalendarOf(const TDate& date, const TTime& time) {
    std::tm value{};
    value.tm_year = date.year - 1900;
    value.tm_mon = date.month - 1;
    value.tm_mday = date.day;
    value.tm_hour = time.hour;
    value.tm_min = time.minute;
    value.tm_sec = time.second;
    return value;
}

// The statement's parameters as it describes them, each with room for its value and
// its own NULL flag; a value is written only into a parameter of the type it expects.
class Parameters {
public:
    // calloc zero-fills the descriptor, and std::free releases it. describe_bind then fills each
    // variable's type and length, and the count must match what the server reports.
    Parameters(isc_stmt_handle& stmt, int count)
        : sqlda_(static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(count))), &std::free), nulls_(count) {
        if (!sqlda_) throw std::bad_alloc();
        sqlda_->version = SQLDA_VERSION1;
        sqlda_->sqln = static_cast<short>(count);
        Status status;
        isc_dsql_describe_bind(status.vector, &stmt, SQL_DIALECT_V6, sqlda_.get());
        Check(status, "describe parameters");
        if (sqlda_->sqld != count) throw std::runtime_error("Firebird: the INSERT takes an unexpected parameter count");
        buffers_.resize(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            XSQLVAR& var = sqlda_->sqlvar[i];
            // The extra short gives a VARYING value room for its 2-byte length prefix ahead of
            // sqllen bytes.
            buffers_[static_cast<size_t>(i)].assign(static_cast<size_t>(var.sqllen) + sizeof(short), '\0');
            var.sqldata = buffers_[static_cast<size_t>(i)].data();
            // Each indicator starts at 0 (not NULL) because nulls_ is value-initialised.
            var.sqlind = &nulls_[static_cast<size_t>(i)];
        }
    }
    XSQLDA* Sqlda() { return sqlda_.get(); }

    template <typename T>
    void Set(int i, const T& value, short type) {
        XSQLVAR& var = Expect(i, type);
        std::memcpy(var.sqldata, &value, sizeof value);
        nulls_[static_cast<size_t>(i)] = 0;
    }
    void SetVarying(int i, const std::string& text) {
        XSQLVAR& var = Expect(i, SQL_VARYING);
        if (text.size() > static_cast<size_t>(var.sqllen))
            throw std::runtime_error("Firebird: text longer than its column");
        const short length = static_cast<short>(text.size());
        std::memcpy(var.sqldata, &length, sizeof length);
        std::memcpy(var.sqldata + sizeof length, text.data(), text.size());
        nulls_[static_cast<size_t>(i)] = 0;
    }
    // Marks the parameter NULL without checking its type.
    void SetNull(int i) { nulls_[static_cast<size_t>(i)] = -1; }

private:
    XSQLVAR& Expect(int i, short type) {
        XSQLVAR& var = sqlda_->sqlvar[i];
        // The low bit of sqltype only flags a nullable column, so it is masked before comparing.
        if ((var.sqltype & ~1) != type)
            throw std::runtime_error("Firebird: parameter " + std::to_string(i + 1) + " has type " +
                                     std::to_string(var.sqltype & ~1) + ", not " + std::to_string(type));
        return var;
    }

    std::unique_ptr<XSQLDA, decltype(&std::free)> sqlda_;
    std::vector<std::vector<char>> buffers_;
    std::vector<short> nulls_;
};

class FirebirdClient final : public DirectClient {
public:
    explicit FirebirdClient(const BenchTarget& target) {
        // Each item is a tag, a one-byte length, then the value.
        std::vector<char> dpb = {isc_dpb_version1};
        auto add = [&](char item, const std::string& value) {
            dpb.push_back(item);
            dpb.push_back(static_cast<char>(value.size()));
            dpb.insert(dpb.end(), value.begin(), value.end());
        };
        if (!target.user.empty()) add(isc_dpb_user_name, target.user);
        if (!target.password.empty()) add(isc_dpb_password, target.password);
        add(isc_dpb_lc_ctype, "UTF8");
        // An empty host attaches to a local path; otherwise the path becomes host/port:database.
        const std::string path = target.host.empty()
                                     ? target.database
                                     : target.host + "/" + std::to_string(target.port) + ":" + target.database;
        Status status;
        isc_attach_database(status.vector, 0, path.c_str(), &db_, static_cast<short>(dpb.size()), dpb.data());
        Check(status, "attach");
    }

    // Zero handles mean nothing is open. A transaction is still open here only if a load stopped
    // partway.
    ~FirebirdClient() override {
        Status ignored;
        if (stmt_) isc_dsql_free_statement(ignored.vector, &stmt_, DSQL_drop);
        if (tr_) isc_rollback_transaction(ignored.vector, &tr_);
        if (db_) isc_detach_database(ignored.vector, &db_);
    }

    void InsertEachCommitted(const std::string& table, int64_t rows) override { InsertRows(table, rows, true); }

    // One prepared INSERT for every row in one transaction, committed at the end; each
    // blob written as the API offers it: created, its segments put, closed.
    void BulkLoad(const std::string& table, int64_t rows) override {
        InsertRows(table, rows, false);
        Status status;
        isc_commit_transaction(status.vector, &tr_);
        Check(status, "commit");
    }

private:
    // Without `commitEach` the transaction is left open for the caller to commit.
    void InsertRows(const std::string& table, int64_t rows, bool commitEach) {
        Status status;
        // The transaction must exist before prepare, which takes it, and it also serves the first
        // row.
        Start();
        isc_dsql_allocate_statement(status.vector, &db_, &stmt_);
        Check(status, "allocate statement");
        isc_dsql_prepare(status.vector, &tr_, &stmt_, 0, CopyInsertSql(dtFirebirdd, table, QuestionMarker).c_str(),
                         SQL_DIALECT_V6, nullptr);
        Check(status, "prepare");
        Parameters params(stmt_, static_cast<int>(CopyColumnNames().size()));
        CopyRowSource source;
        for (int64_t i = 0; i < rows; ++i) {
            const CopyRow& row = source.Row(i);
            // After a per-row commit the handle is zero, so the next row starts a fresh
            // transaction before any blob is written into it.
            if (!tr_) Start();
            params.Set<ISC_LONG>(0, row.id, SQL_LONG);
            row.qty ? params.Set<ISC_LONG>(1, *row.qty, SQL_LONG) : params.SetNull(1);
            params.Set<ISC_INT64>(2, row.big, SQL_INT64);
            // Scaled columns take the integer they store: -123456789 stands for -1234567.89 in a
            // two-decimal column.
            params.Set<ISC_INT64>(3, row.priceCents, SQL_INT64);
            row.fine ? params.Set<ISC_INT64>(4, row.fineScaled, SQL_INT64) : params.SetNull(4);
            params.Set<double>(5, row.ratio, SQL_DOUBLE);
            row.name ? params.SetVarying(6, *row.name) : params.SetNull(6);
            // Blobs are created inside the current transaction first; the INSERT then carries only
            // their ids.
            row.notes ? params.Set<ISC_QUAD>(7, WriteBlob(*row.notes), SQL_BLOB) : params.SetNull(7);
            row.data ? params.Set<ISC_QUAD>(8, WriteBlob(*row.data), SQL_BLOB) : params.SetNull(8);
            std::tm born = CalendarOf(row.born, TTime{});
            ISC_DATE date;
            isc_encode_sql_date(&born, &date);
            params.Set<ISC_DATE>(9, date, SQL_TYPE_DATE);
            std::tm alarm = CalendarOf(TDate{}, row.alarm);
            ISC_TIME time;
            isc_encode_sql_time(&alarm, &time);
            params.Set<ISC_TIME>(10, time, SQL_TYPE_TIME);
            if (row.stamp) {
                std::tm calendar = CalendarOf(row.stamp->date, row.stamp->time);
                ISC_TIMESTAMP stamp;
                isc_encode_timestamp(&calendar, &stamp);
                // isc_encode_timestamp drops fractions, and ISC_TIME counts 1/10000 s, so 123400
                // microseconds adds 1234.
                stamp.timestamp_time += static_cast<ISC_TIME>(row.stamp->time.microsecond / 100);
                params.Set<ISC_TIMESTAMP>(11, stamp, SQL_TIMESTAMP);
            } else {
                params.SetNull(11);
            }
            params.Set<FB_BOOLEAN>(12, row.active ? FB_TRUE : FB_FALSE, SQL_BOOLEAN);
            isc_dsql_execute(status.vector, &tr_, &stmt_, SQL_DIALECT_V6, params.Sqlda());
            Check(status, "insert");
            // Without commitEach the transaction stays open for BulkLoad's final commit.
            if (commitEach) {
                isc_commit_transaction(status.vector, &tr_);
                Check(status, "commit");
            }
        }
    }

    void Start() {
        Status status;
        isc_start_transaction(status.vector, &tr_, 1, &db_, static_cast<unsigned short>(sizeof kTpb), kTpb);
        Check(status, "start transaction");
    }

    ISC_QUAD WriteBlob(const std::string& bytes) {
        Status status;
        isc_blob_handle blob = 0;
        ISC_QUAD id{};
        isc_create_blob2(status.vector, &db_, &tr_, &blob, &id, 0, nullptr);
        Check(status, "create blob");
        // Segment lengths are unsigned short, so bytes go in slices of at most 32768. Empty bytes
        // give an empty blob with no segments.
        for (size_t at = 0; at < bytes.size(); at += 32768) {
            const size_t size = std::min<size_t>(32768, bytes.size() - at);
            isc_put_segment(status.vector, &blob, static_cast<unsigned short>(size), bytes.data() + at);
            Check(status, "write blob");
        }
        isc_close_blob(status.vector, &blob);
        Check(status, "close blob");
        return id;
    }

    isc_db_handle db_ = 0;
    isc_tr_handle tr_ = 0;
    isc_stmt_handle stmt_ = 0;
};

}  // namespace

std::unique_ptr<DirectClient> ConnectDirectFirebird(const BenchTarget& target) {
    return std::make_unique<FirebirdClient>(target);
}
