/*
 * Times a Firebird insert loop written on the classic ISC API. It attaches with a UTF8 character
 * set, allocates and prepares the INSERT, and has Parameters describe the ten parameters into
 * buffers it owns. For each row it starts a transaction if none is open, writes the two blobs,
 * encodes the date and timestamp, fills all parameters, executes and commits. Session holds the
 * three handles. However the run ends, its destructor drops the statement, rolls back an open
 * transaction and detaches.
 */
#include <ibase.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <stdexcept>
#include <vector>

#include "BenchRows.h"
#include "DirectLoops.h"
#include "Stopwatch.h"

namespace {

struct Status {
    ISC_STATUS_ARRAY vector = {};
    // An error status has 1 in slot 0 and a nonzero error code in slot 1.
    bool Failed() const { return vector[0] == 1 && vector[1] != 0; }
};

void Check(Status& status, const char* what) {
    if (!status.Failed()) return;
    std::string message = std::string("Firebird ") + what + ":";
    const ISC_STATUS* cursor = status.vector;
    char buffer[512];
    while (fb_interpret(buffer, sizeof buffer, &cursor) > 0) message += std::string(" ") + buffer;
    throw std::runtime_error(message);
}

// The transaction is writable and read committed with record versions, and it waits on lock
// conflicts instead of failing at once.
const char kTpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_wait};

// The attachment, the statement and the open transaction, released however the run ends.
struct Session {
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    isc_stmt_handle stmt = 0;
    // The statement goes first, then the transaction, then the attachment. Errors are ignored
    // because this can run while an exception unwinds and must not throw.
    ~Session() {
        Status ignored;
        if (stmt) isc_dsql_free_statement(ignored.vector, &stmt, DSQL_drop);
        if (tr) isc_rollback_transaction(ignored.vector, &tr);
        if (db) isc_detach_database(ignored.vector, &db);
    }
    void Start() {
        Status status;
        isc_start_transaction(status.vector, &tr, 1, &db, static_cast<unsigned short>(sizeof kTpb), kTpb);
        Check(status, "start transaction");
    }
};

// The block starts with a version byte, then one item code, a one-byte length and the bytes per
// value. Each value must therefore fit in 255 bytes.
std::vector<char> AttachParameters(const BenchTarget& target) {
    std::vector<char> dpb = {isc_dpb_version1};
    auto text = [&](char item, const std::string& value) {
        dpb.push_back(item);
        dpb.push_back(static_cast<char>(value.size()));
        dpb.insert(dpb.end(), value.begin(), value.end());
    };
    if (!target.user.empty()) text(isc_dpb_user_name, target.user);
    if (!target.password.empty()) text(isc_dpb_password, target.password);
    text(isc_dpb_lc_ctype, "UTF8");
    return dpb;
}

// The position is unused, since Firebird takes plain "?" markers. The signature matches the marker
// pointer of DirectInsertSql.
std::string QuestionMarker(int) { return "?"; }

void WriteBlob(Session& session, const std::string& bytes, ISC_QUAD& id) {
    Status status;
    isc_blob_handle blob = 0;
    // The blob belongs to the session's open transaction, so Start must have run first. The loop
    // ensures this before each row.
    isc_create_blob2(status.vector, &session.db, &session.tr, &blob, &id, 0, nullptr);
    Check(status, "create blob");
    // Segments are at most 32768 bytes, since isc_put_segment takes an unsigned short length. A
    // 300-byte payload goes in one segment.
    for (size_t at = 0; at < bytes.size(); at += 32768) {
        const size_t size = std::min<size_t>(32768, bytes.size() - at);
        isc_put_segment(status.vector, &blob, static_cast<unsigned short>(size), bytes.data() + at);
        Check(status, "write blob");
    }
    isc_close_blob(status.vector, &blob);
    Check(status, "close blob");
}

// Only whole seconds go into tm. The caller adds the microseconds to the encoded timestamp
// separately.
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

// Every parameter the statement describes, with room for its value and NULL flag.
class Parameters {
public:
    // The block is sized for ten variables by XSQLDA_LENGTH and released with free.
    explicit Parameters(Session& session)
        : sqlda_(static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(kCount))), &std::free) {
        if (!sqlda_) throw std::bad_alloc();
        sqlda_->version = SQLDA_VERSION1;
        sqlda_->sqln = kCount;
        Status status;
        isc_dsql_describe_bind(status.vector, &session.stmt, SQL_DIALECT_V6, sqlda_.get());
        Check(status, "describe parameters");
        // The checks below index sqlvar 0..9, so exactly ten parameters are required.
        if (sqlda_->sqld != kCount) throw std::runtime_error("Firebird: the INSERT does not take 10 parameters");
        buffers_.resize(kCount);
        for (int i = 0; i < kCount; ++i) {
            XSQLVAR& var = sqlda_->sqlvar[i];
            // Each buffer holds sqllen bytes plus a short. That is room for a VARYING value's
            // two-byte length prefix followed by its text.
            buffers_[i].assign(static_cast<size_t>(var.sqllen) + sizeof(short), '\0');
            var.sqldata = buffers_[i].data();
            // All parameters share the single indicator notNull_, which stays 0, so no parameter
            // is ever sent as NULL.
            var.sqlind = &notNull_;
        }
    }
    XSQLDA* Sqlda() { return sqlda_.get(); }
    template <typename T>
    void Set(int i, T value, short expectedType) {
        Expect(i, expectedType);
        std::memcpy(sqlda_->sqlvar[i].sqldata, &value, sizeof value);
    }
    void SetVarying(int i, const std::string& text) {
        Expect(i, SQL_VARYING);
        // sqllen is the column's byte length, so longer text is refused rather than cut.
        if (text.size() > static_cast<size_t>(sqlda_->sqlvar[i].sqllen))
            throw std::runtime_error("Firebird: text longer than its column");
        const short length = static_cast<short>(text.size());
        std::memcpy(sqlda_->sqlvar[i].sqldata, &length, sizeof length);
        std::memcpy(sqlda_->sqlvar[i].sqldata + sizeof length, text.data(), text.size());
    }

private:
    static constexpr int kCount = 10;
    void Expect(int i, short type) const {
        // The low bit of sqltype marks a nullable parameter. Clearing it compares only the type.
        if ((sqlda_->sqlvar[i].sqltype & ~1) != type)
            throw std::runtime_error("Firebird: parameter " + std::to_string(i + 1) + " has type " +
                                     std::to_string(sqlda_->sqlvar[i].sqltype & ~1) + ", not " + std::to_string(type));
    }

    std::unique_ptr<XSQLDA, decltype(&std::free)> sqlda_;
    std::vector<std::vector<char>> buffers_;
    short notNull_ = 0;
};

}  // namespace

LoopTiming RunDirectFirebird(const BenchTarget& target, const std::string& table, int64_t rows) {
    Session session;
    Status status;
    // With a host the path becomes "host/port:database". With no host the database path is used as
    // it stands, as for the embedded kind.
    const std::string path =
        target.host.empty() ? target.database : target.host + "/" + std::to_string(target.port) + ":" + target.database;
    const std::vector<char> dpb = AttachParameters(target);
    isc_attach_database(status.vector, 0, path.c_str(), &session.db, static_cast<short>(dpb.size()), dpb.data());
    Check(status, "attach");

    BenchRowSource source;
    // The clock starts before the first transaction and the prepare, so both count in the timing.
    const Stopwatch stopwatch;
    session.Start();
    isc_dsql_allocate_statement(status.vector, &session.db, &session.stmt);
    Check(status, "allocate statement");
    isc_dsql_prepare(status.vector, &session.tr, &session.stmt, 0, DirectInsertSql(table, QuestionMarker).c_str(),
                     SQL_DIALECT_V6, nullptr);
    Check(status, "prepare");
    Parameters params(session);

    for (int64_t i = 0; i < rows; ++i) {
        const BenchRow& row = source.Row(i);
        // Committing resets the transaction handle to 0, so each row begins a new transaction.
        if (!session.tr) session.Start();
        ISC_QUAD notes{}, payload{};
        WriteBlob(session, row.notes, notes);
        WriteBlob(session, row.payload, payload);
        std::tm bornOn = CalendarOf(row.bornOn, TTime{});
        std::tm changedAt = CalendarOf(row.changedAt.date, row.changedAt.time);
        ISC_DATE date;
        isc_encode_sql_date(&bornOn, &date);
        ISC_TIMESTAMP stamp;
        isc_encode_timestamp(&changedAt, &stamp);
        // isc_encode_timestamp keeps whole seconds, and timestamp_time counts ten-thousandths of a
        // second. For example, 123400 µs adds 1234.
        stamp.timestamp_time += static_cast<ISC_TIME>(row.changedAt.time.microsecond / 100);

        params.Set<ISC_LONG>(0, row.id, SQL_LONG);
        params.Set<ISC_INT64>(1, row.bigValue, SQL_INT64);
        // The DECIMAL(15,2) parameter is expected to be described as INT64, so the scaled cents go
        // in unchanged.
        params.Set<ISC_INT64>(2, row.amountCents, SQL_INT64);
        params.Set<double>(3, row.ratio, SQL_DOUBLE);
        params.SetVarying(4, row.name);
        params.Set<ISC_QUAD>(5, notes, SQL_BLOB);
        params.Set<ISC_QUAD>(6, payload, SQL_BLOB);
        params.Set<ISC_DATE>(7, date, SQL_TYPE_DATE);
        params.Set<ISC_TIMESTAMP>(8, stamp, SQL_TIMESTAMP);
        params.Set<FB_BOOLEAN>(9, row.active ? FB_TRUE : FB_FALSE, SQL_BOOLEAN);

        isc_dsql_execute(status.vector, &session.tr, &session.stmt, SQL_DIALECT_V6, params.Sqlda());
        Check(status, "insert");
        isc_commit_transaction(status.vector, &session.tr);
        Check(status, "commit");
    }
    return stopwatch.Elapsed();
}
